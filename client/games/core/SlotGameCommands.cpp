// The commands the kinds share: the bet buttons, the money warnings, the marquee and the exits.
#include <climits>
#include <cstdio>
#include <cstring>

#include "games/core/PanelEnable.h"
#include "games/core/SlotGame.h"
#include "games/pieces/Turntable.h"
#include "net/ClientGlobals.h"
#include "net/NetTask.h"

namespace {
constexpr UINT_PTR kTimerMarqueeRestore = 1210;
constexpr UINT kMarqueeRestoreMs = 1500;
constexpr UINT_PTR kTimerNoMoneyExit = 1211;
constexpr UINT kNoMoneyExitMs = 8000;

constexpr int kMaxBet = 3;
constexpr int kMaxAutoPlay = 9999;

void SetHoldButtons(CSlotGame& game, int on) {
  char name[8];
  for (int i = 1; i <= 5; ++i) {
    std::snprintf(name, sizeof(name), "HOLD%d", i);
    EnablePanel(game.FindPanel(name), on);
  }
}

long long Units(int count, int unit) { return static_cast<long long>(count) * unit; }

int ClampCredits(long long v) { return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v); }

// The auto-play step of a held button: bigger the longer it is held, nothing after 150 repeats.
int AutoPlayStep(const CZqUIPanel* panel) {
  const DWORD repeats = panel ? panel->GetPressCount() : 0;
  if (repeats <= 10) return 1;
  if (repeats <= 19) return 10;
  if (repeats <= 28) return 100;
  if (repeats <= 150) return 1000;
  return 0;
}
}  // namespace

// Sets the spin latch before choosing what to do for the kind. Only some paths shown here clear
// it: PlaceBet when even the repeated bet is not covered, BetMaxAndSpin's shortfall, OnBetRefused
// and OnReelsStopped. Until one of them does, a second Spin returns at once.
void CSlotGame::Spin() {
  if (g_bSpinLocked) return;
  g_bSpinLocked = 1;
  switch (g_nGameType) {
    case 0:
      if (m_nTurntableState == 0) PlaceBet();
      break;
    case 1:
      if (m_nCardState == 0) {
        EnableInfoButton(0);
        EnableSpinButtons(0, 0, 0, 0);
        SetHoldButtons(*this, 0);
        PlaceBet();
      } else if (m_nCardState == 4) {
        EnableInfoButton(0);
        EnableSpinButtons(0, 0, 0, 0);
        SetHoldButtons(*this, 0);
        // The hold marks say which cards stay: "1 " for a shown mark, "0 " otherwise.
        char holds[16] = "";
        char name[8];
        for (int i = 1; i <= 5; ++i) {
          std::snprintf(name, sizeof(name), "HINT%d", i);
          CZqUIPanel* hint = FindPanel(name);
          std::strcat(holds, hint && hint->IsVisible() ? "1 " : "0 ");
        }
        g_NetTask.SendDraw(holds);
        m_bDrawPending = 1;
        m_bSpinHover = 0;
      }
      break;
    case 2:
      if (m_nMahjongState == 0) PlaceMahjongBet();
      break;
    default:
      break;
  }
}

// A bet already staked (m_nBet > 0) is sent as it stands, because CycleBet has already taken its
// credits. Otherwise the last multiple is charged again, or else one unit. With credits 500, unit
// 100 and last bet 3, the cost is 300, so credits drop to 200 and 3 is sent.
void CSlotGame::PlaceBet() {
  // Refuses a second bet while one still waits for OnBetReply or OnBetRefused.
  if (m_bBetPending) return;
  int multiple = 0;
  if (m_nBet > 0) {
    multiple = m_nBet;
  } else if (m_nLastBet > 0) {
    const long long cost = Units(m_nLastBet, m_nBetUnit);
    if (cost > m_nCredits) {
      ShowNotEnough();
      // Re-enabling all four buttons and releasing the latch lets the player pick a smaller bet
      // instead.
      EnableSpinButtons(1, 1, 1, 1);
      g_bSpinLocked = 0;
      m_bSpinHover = 0;
      return;
    }
    m_nCredits = ClampCredits(m_nCredits - cost);
    SetPlayerChips(m_nCredits);
    SetBet(m_nLastBet);
    multiple = m_nLastBet;
  } else if (m_nBet == 0) {
    if (static_cast<long long>(m_nCredits) - m_nBetUnit < 0) {
      // Not even one unit: only the exit is left, and the latch stays set.
      ShowNotEnough();
      EnableSpinButtons(0, 0, 0, 1);
      return;
    }
    m_nCredits -= m_nBetUnit;
    SetPlayerChips(m_nCredits);
    SetBet(1);
    multiple = 1;
  }
  // Only a positive multiple reaches the server. m_bBetPending then makes AwaitsBetReply accept
  // the answer.
  if (multiple > 0) {
    g_NetTask.SendBet(multiple);
    m_bBetPending = 1;
    RestoreMarquee();
  }
  m_bSpinHover = 0;
}

// The stake already held for m_nBet is counted back before three units are charged. With unit 100,
// credits 250 and bet 1, the total is 350, which covers 300, so credits become 50 and the bet
// becomes 3. With credits 150 the total is 250, which is short, so the not_enough warning shows.
void CSlotGame::BetMaxAndSpin() {
  if (g_bSpinLocked || m_bBetPending) return;
  switch (g_nGameType) {
    case 0:
      if (m_nTurntableState != 0 || m_nCredits <= 0) return;
      break;
    case 1:
      if (m_nCardState != 0) return;
      EnableSpinButtons(0, 0, 0, 0);
      SetHoldButtons(*this, 0);
      EnableInfoButton(0);
      break;
    case 2:
      if (m_nCredits <= 0 || m_bFreeGames) return;
      break;
    default:
      break;
  }
  // At the maximum the three units are already staked, so nothing more is charged.
  if (m_nBet == kMaxBet) {
    g_NetTask.SendBet(kMaxBet);
    m_bBetPending = 1;
    return;
  }
  const long long refunded = m_nCredits + Units(m_nBet, m_nBetUnit);
  if (refunded < Units(kMaxBet, m_nBetUnit)) {
    EnableSpinButtons(1, 1, 1, 1);
    g_bSpinLocked = 0;
    ShowNotEnough();
    return;
  }
  m_nLastBet = 0;
  m_nCredits = ClampCredits(refunded - Units(kMaxBet, m_nBetUnit));
  SetPlayerChips(m_nCredits);
  SetBet(kMaxBet);
  g_NetTask.SendBet(kMaxBet);
  m_bBetPending = 1;
  m_bSpinHover = 0;
}

// The bet steps 0 → 1 → 2 → 3 → 1, and the credits move by the difference in units. With unit 100,
// credits 50 and bet 2, the step to 3 leaves −50. The bet then wraps to 1 and two units come back,
// giving 150. Any other negative result restores the old bet and credits.
void CSlotGame::CycleBet() {
  if (m_nTurntableState != 0 || m_bBetPending) return;
  if (g_nGameType == 2 && m_bFreeGames) return;
  const int before = m_nBet;
  const int before_credits = m_nCredits;
  const int bet = before > 2 ? 1 : before + 1;
  long long credits = m_nCredits + Units(before - bet, m_nBetUnit);
  // The mahjong pay table page is chosen from the proposed bet, before the credit check.
  if (g_nGameType == 2) SwitchPayTablePage(bet > 2);
  m_nBet = bet;
  if (credits < 0) {
    if (bet == kMaxBet) {
      m_nBet = 1;
      credits += Units(2, m_nBetUnit);
    } else {
      credits = before_credits;
      m_nBet = before;
      ShowNotEnough();
    }
  }
  m_nCredits = ClampCredits(credits);
  SetPlayerChips(m_nCredits);
  SetBet(m_nBet);
  // Clearing the last bet makes a later PlaceBet use m_nBet, and makes CheckCredits compare
  // against zero.
  m_nLastBet = 0;
  if (g_nGameType == 2) ShowBetOnPayTable(m_nBet);
}

void CSlotGame::DoubleBet() {
  if (m_nTurntableState != 0 || m_nCredits <= 0 || m_bBetPending) return;
  // The server decides whether the double bet is covered: nothing is taken here.
  g_NetTask.SendBet(2);
  m_bBetPending = 1;
  m_nLastBet = 0;
}

void CSlotGame::QuickStop() {
  // Null entries in the list are skipped.
  for (CTurntable* table : m_Turntables)
    if (table) table->QuickStop();
}

// The sum is taken in long long and capped, so 9500 plus a step of 1000 gives 9999.
void CSlotGame::IncreaseAutoPlay(CZqUIPanel* panel) {
  if (m_nTurntableState != 0) return;
  const long long count = static_cast<long long>(m_nAutoPlay) + AutoPlayStep(panel);
  m_nAutoPlay = count > kMaxAutoPlay ? kMaxAutoPlay : static_cast<int>(count);
  SetAutoPlayCaption(m_nAutoPlay);
}

void CSlotGame::DecreaseAutoPlay(CZqUIPanel* panel) {
  if (m_nTurntableState != 0) return;
  // A press held past 150 repeats has step 0, which leaves the count unchanged.
  const int count = m_nAutoPlay - AutoPlayStep(panel);
  m_nAutoPlay = count < 0 ? 0 : count;
  SetAutoPlayCaption(m_nAutoPlay);
}

// The flag blocks RequestExit for the turntable kind until EndAutoPlay clears it. Disabling the
// stop panel keeps a second press from repeating the request.
void CSlotGame::RequestAutoPlayStop() {
  if (m_nAutoPlay <= 0) return;
  m_bAutoStopRequested = 1;
  EnablePanel(m_pAutoStopPanel, 0);
}

void CSlotGame::PickBonusBox(const char* name) {
  static const char* const boxes[10] = {
      ZQ_GBK("一号宝箱"), ZQ_GBK("二号宝箱"), ZQ_GBK("三号宝箱"), ZQ_GBK("四号宝箱"), ZQ_GBK("五号宝箱"),
      ZQ_GBK("六号宝箱"), ZQ_GBK("七号宝箱"), ZQ_GBK("八号宝箱"), ZQ_GBK("九号宝箱"), ZQ_GBK("十号宝箱")};
  // Slot i is 1 only when the name matches box i. A null or unknown name sends all zeros, as
  // OnReelsStopped does for a round without a pick.
  int picks[15] = {};
  for (int i = 0; i < 10; ++i)
    if (name && std::strcmp(name, boxes[i]) == 0) picks[i] = 1;
  // The week text comes back, but a running not_enough warning keeps its timer.
  SetMarqueeFlash(0);
  ShowWeekText();
  g_NetTask.SendBonus(picks);
  // Only the pick the round offered waits for its bonus result.
  if (g_nGameType == 0 && m_nTurntableState == 3) m_bBonusPending = 1;
  EnablePanel(m_pBoxPanel, 0);
}

void CSlotGame::ShowOddsInfo() {
  // Only an idle card round or one waiting for its draw may toggle the panel. The odds panel
  // follows the INFO check state, and a missing INFO panel hides it.
  if (m_nCardState != 0 && m_nCardState != 4) return;
  CZqUIPanel* odds = FindPanel(ZQ_GBK("赔率说明"));
  if (!odds) return;
  CZqUIPanel* info = FindPanel("INFO");
  odds->SetVisible(info && info->IsChecked() ? 1 : 0);
}

void CSlotGame::CloseOddsInfo() {
  if (g_nGameType != 1) return;
  if (CZqUIPanel* odds = FindPanel(ZQ_GBK("赔率说明"))) odds->SetVisible(0);
  if (CZqUIPanel* info = FindPanel("INFO")) info->SetChecked(0);
}

void CSlotGame::EnableInfoButton(int on) {
  CZqUIPanel* info = FindPanel("INFO");
  if (!info) return;
  // INFO is raised to the top before being enabled or disabled.
  info->SetTopMost();
  info->SetEnable(on);
}

void CSlotGame::SubtractShownWin(int amount) {
  // The shown win is floored at zero, and its caption drops the fraction.
  m_fWinToCount -= static_cast<float>(amount);
  if (m_fWinToCount < 0.0f) m_fWinToCount = 0.0f;
  if (CZqUIPanel* p = FindPanel(ZQ_GBK("中奖筹码"))) p->SetCaption(static_cast<int>(m_fWinToCount));
}

// The win's digits are centred on the wheels. With seven wheels and a win of 1234, length is 4 and
// first is (7−4)/2 = 1, so wheels 1 to 4 show digits and wheels 0, 5 and 6 are hidden. SetDigit
// gets the text from that digit on, together with whether the length is even.
void CSlotGame::ShowWinDigits(int on) {
  const int wheels = static_cast<int>(m_DigitWheels.size());
  char digits[16] = "";
  int length = 0;
  if (on == 1 && m_nRoundWin > 0) length = std::snprintf(digits, sizeof(digits), "%d", m_nRoundWin);
  // A win wider than the wheels lights none of them.
  if (length == 0 || length > wheels) {
    for (auto& wheel : m_DigitWheels) wheel->Show(0);
    return;
  }
  const int first = (wheels - length) / 2;
  for (int i = 0; i < wheels; ++i) {
    CDigitWheel& wheel = *m_DigitWheels[i];
    if (i < first || i >= first + length) {
      wheel.Show(0);
      continue;
    }
    wheel.SetDigit(digits + (i - first), length % 2 == 0);
    wheel.Refresh();
    wheel.Show(1);
  }
}

void CSlotGame::EndAutoPlay(int controlEnabled) {
  StopAutoPlay();
  // A stop asked for in the last round would otherwise keep the exit and the close box refused.
  m_bAutoStopRequested = 0;
  m_nAutoPlay = 0;
  SetAutoPlayCaption(0);
  SwapInControlPanel(controlEnabled);
}

// Returns 1 when another round may be bet. Three units or more covers even the maximum bet. Under
// one unit, only the exit stays enabled and the no_money exit timer starts. In between, the last
// bet decides: with unit 100 and credits 250, a last bet of 2 returns 1, while a last bet of 3
// returns 0 and ends auto-play for kinds 0 and 2 with the controls enabled.
int CSlotGame::CheckCredits() {
  const long long unit = m_nBetUnit;
  if (m_nCredits >= 3 * unit) {
    RestoreMarquee();
    return 1;
  }
  const int endsAutoPlay = g_nGameType == 0 || g_nGameType == 2;
  if (m_nCredits < unit) {
    if (endsAutoPlay) EndAutoPlay(0);
    EnableSpinButtons(0, 0, 0, 1);
    m_bSpinHover = 0;
    ShowNoMoney();
    return 0;
  }
  if (m_nCredits >= Units(m_nLastBet, m_nBetUnit)) return 1;
  if (endsAutoPlay) {
    m_uiMain.SetEnable(1);
    EndAutoPlay(1);
    EnableSpinButtons(1, 1, 1, 1);
  }
  return 0;
}

// No kind creates the extra reel, so its stop command has nothing to stop.
void CSlotGame::StopExtraReel() {}
// A marquee that is not a scrolling caption has no flash mode.
void CSlotGame::SetMarqueeFlash(int on) {
  if (auto* caption = dynamic_cast<ZQ_UI_ActiveCaption*>(FindMarquee())) caption->SetFlash(on);
}

// A warning makes this nonzero, and OnWeekNotify then leaves the marquee alone.
int CSlotGame::IsMarqueeFlashing() const {
  const auto* caption = dynamic_cast<const ZQ_UI_ActiveCaption*>(FindMarquee());
  return caption ? caption->IsFlash() : 0;
}

void CSlotGame::EnableSpinButtons(int x1, int max, int spin, int exit) {
  EnablePanel(FindPanel(ZQ_GBK("一倍按钮")), x1);
  EnablePanel(FindPanel(ZQ_GBK("最大按钮")), max);
  EnablePanel(FindPanel(ZQ_GBK("转动按钮")), spin);
  // The spin flag drives both the spin button and the lever.
  EnablePanel(FindPanel(ZQ_GBK("转动杆")), spin);
  EnablePanel(FindPanel(ZQ_GBK("退出")), exit);
}

void CSlotGame::SwapInAutoStopPanel() {
  // Only one of the two sub panels is attached at a time, so the other is removed first.
  if (m_pControlPanel) m_uiMain.DelSubPanel(m_pControlPanel);
  if (m_pAutoStopPanel) {
    m_pAutoStopPanel->SetEnable(1);
    m_uiMain.AddSubPanel(m_pAutoStopPanel);
  }
}

void CSlotGame::SwapInControlPanel(int enabled) {
  if (m_pAutoStopPanel) m_uiMain.DelSubPanel(m_pAutoStopPanel);
  if (m_pControlPanel) {
    m_pControlPanel->SetEnable(enabled);
    m_uiMain.AddSubPanel(m_pControlPanel);
  }
}

void CSlotGame::ShowNotEnough() {
  // m_bWarningShown records that this timer is armed, so RestoreMarquee kills it only then.
  SetTimer(g_hMainWnd, kTimerMarqueeRestore, kMarqueeRestoreMs, nullptr);
  m_bWarningShown = 1;
  ShowConfiguredText("MONEY", "not_enough");
  SetMarqueeFlash(1);
}

void CSlotGame::ShowNoMoney() {
  // ShowNoMoney does not set m_bWarningShown, so RestoreMarquee leaves its exit timer running.
  g_bGameReady = 0;
  SetTimer(g_hMainWnd, kTimerNoMoneyExit, kNoMoneyExitMs, nullptr);
  ShowConfiguredText("MONEY", "no_money");
  SetMarqueeFlash(1);
}

void CSlotGame::RestoreMarquee() {
  SetMarqueeFlash(0);
  ShowWeekText();
  if (m_bWarningShown) {
    KillTimer(g_hMainWnd, kTimerMarqueeRestore);
    m_bWarningShown = 0;
  }
}

void CSlotGame::RequestExit() {
  // Exit is refused while a round is in play. For the turntable kind it is also refused while
  // auto-play runs or a stop is still pending.
  switch (g_nGameType) {
    case 0:
      if (m_nTurntableState != 0 || m_bAutoStopRequested || IsAutoPlay()) return;
      break;
    case 1:
      if (m_nCardState != 0) return;
      break;
    case 2:
      if (m_nMahjongState != 0) return;
      break;
    default:
      break;
  }
  g_NetTask.SendQuit();
  g_bExiting = 1;
  // The close is posted, so it runs after this handler returns.
  PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

// The :: qualifier reaches the free function; without it, the name would resolve to this member
// and call itself.
void CSlotGame::ShowTooLongAndQuit() { ::ShowTooLongAndQuit(); }

void ShowTooLongAndQuit() {
  // The quit request goes once: the network task has closed the connection after it.
  g_NetTask.SendQuit();
  char text[CSlotGame::kTextBufferSize];
  g_TextConfig.GetString(text, sizeof(text), "TEXT", "toolong", "");
  // The last byte is forced to zero so the message is terminated whatever GetString leaves in the
  // buffer.
  text[sizeof(text) - 1] = 0;
  MessageBoxA(g_hMainWnd, text, "Error", MB_OK | MB_ICONERROR);
  g_bExiting = 1;
  PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}
