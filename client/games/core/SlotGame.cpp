/*
 * The shared core of the slot game. Each frame, Update first ends the session after the idle limit
 * (unless auto-play is on) and then hands the frame to the update of the kind chosen by
 * g_nGameType; Render picks the kind's renderer the same way. The caption setters store the value
 * they show, then write it into the named panel only when the loaded UI has that panel. Marquee
 * texts come from g_TextConfig, and CountInStep paces the count-in of won credits into the shown
 * total.
 */
#include "games/core/SlotGame.h"

#include <cmath>
#include <cstdio>

#include "net/ClientGlobals.h"

namespace {
// Five minutes without a round or an input end the session.
constexpr DWORD kIdleLimitMs = 300000;
}  // namespace

CSlotGame::CSlotGame(CZqEngine* engine) : CZqGame(engine) {}

// Inside the destructor this call runs CSlotGame's own UnloadGame, never a derived class's
// override.
CSlotGame::~CSlotGame() { UnloadGame(); }

long CSlotGame::Draw(CZqSurface* /*surface*/) { return 0; }

long CSlotGame::Update(DWORD elapsed) {
  if (g_bExiting == 1) return 0;
  UpdateHintEffects();
  const DWORD now = timeGetTime();
  // The first update starts the idle clock, so the limit counts from the first frame rather than
  // from zero.
  if (m_dwLastPlayTime == 0) m_dwLastPlayTime = now;
  // Unsigned subtraction keeps the elapsed time right even when timeGetTime wraps around.
  if (!IsAutoPlay() && now - m_dwLastPlayTime >= kIdleLimitMs) {
    ShowTooLongAndQuit();
    return 0;
  }
  switch (g_nGameType) {
    case 0:
      UpdateTurntableGame(elapsed);
      break;
    case 1:
      UpdateCardGame(elapsed);
      break;
    case 2:
      UpdateMahjongGame(elapsed);
      break;
    default:
      break;
  }
  return 0;
}

long CSlotGame::Render() {
  // Returns E_FAIL while exiting and -1 for an unknown game type; Update returns 0 in every case.
  if (g_bExiting == 1) return E_FAIL;
  switch (g_nGameType) {
    case 0:
      return RenderTurntableGame();
    case 1:
      return RenderCardGame();
    case 2:
      return RenderMahjongGame();
    default:
      return -1;
  }
}

CZqUIPanel* CSlotGame::FindPanel(const char* name) const {
  return m_pEngine ? m_pEngine->FindUIFromName(name) : nullptr;
}

void CSlotGame::SetPlayerChips(int credits) {
  m_nShownCredits = credits;
  if (CZqUIPanel* p = FindPanel(ZQ_GBK("玩家筹码"))) p->SetCaption(credits);
}

void CSlotGame::SetWinCaption(int win) {
  m_nShownWin = win;
  if (CZqUIPanel* p = FindPanel(ZQ_GBK("中奖筹码"))) p->SetCaption(win);
}

void CSlotGame::SetBetUnit(int unit) {
  m_nBetUnit = unit;
  if (CZqUIPanel* p = FindPanel(ZQ_GBK("筹码面值"))) p->SetCaption(unit);
}

void CSlotGame::SetBet(int bet) {
  m_nBet = bet;
  if (CZqUIPanel* p = FindPanel(ZQ_GBK("下注筹码"))) p->SetCaption(bet);
  char name[16];
  for (int line = 1; line <= 3; ++line) {
    std::snprintf(name, sizeof(name), "line%d", line);
    if (CZqUIPanel* p = FindPanel(name))
      p->SetChecked(m_bLinesByFlag == 0 ? (m_nBet >= line) : (m_anLineLit[line - 1] == 1));
    std::snprintf(name, sizeof(name), "bet%d", line);
    if (CZqUIPanel* p = FindPanel(name))
      p->SetChecked(line == m_nBet && m_nTurntableState != 6 && m_bBonus == 0);
  }
}

void CSlotGame::SetAutoPlayCaption(int count) {
  // The counter shows at most four digits.
  if (CZqUIPanel* p = FindPanel("autoplay")) p->SetCaption(count >= 10000 ? 9999 : count);
}

CZqUIPanel* CSlotGame::FindMarquee() const { return FindPanel(ZQ_GBK("活动字幕")); }

int CSlotGame::FormatWeekText(char* out, size_t size) const {
  const int counters[3] = {m_nWeek1, m_nWeek2, m_nWeek3};
  char format[kTextBufferSize];
  g_TextConfig.GetString(format, sizeof(format), "WEEK", "message", "");
  // Terminates the text even if GetString filled the whole buffer.
  format[sizeof(format) - 1] = 0;
  return FormatCounterText(out, size, format, counters, 3);
}

void CSlotGame::ShowWeekText() {
  CZqUIPanel* marquee = FindMarquee();
  if (!marquee) return;
  char text[kTextBufferSize];
  FormatWeekText(text, sizeof(text));
  marquee->SetCaption(text);
}

void CSlotGame::ShowConfiguredText(const char* section, const char* key) {
  CZqUIPanel* marquee = FindMarquee();
  if (!marquee) return;
  char text[kTextBufferSize];
  g_TextConfig.GetString(text, sizeof(text), section, key, "");
  text[sizeof(text) - 1] = 0;
  marquee->SetCaption(text);
}

int CSlotGame::CountInStep(DWORD dt) const {
  // The whole win takes 0.5 s up to 50, 1 s up to 100 and 3 s above.
  const double f = m_nShownWin <= 50 ? 0.0002 : m_nShownWin <= 100 ? 0.0001 : 1.0 / 30000.0;
  // A win of 40 at dt 16 gives 16*40*0.0002 = 0.128, which rounds to 0 and is raised to 1. A win
  // of 3000 gives 16*3000/30000 = 1.6, which rounds to 2.
  long long step = std::llround(static_cast<double>(dt) * m_nShownWin * f);
  if (step < 1) step = 1;
  // Working in long long keeps the subtraction from overflowing. The step falls to 0 once the
  // shown credits already equal the credits.
  if (step > static_cast<long long>(m_nCredits) - m_nShownCredits) step = m_nCredits - m_nShownCredits;
  return static_cast<int>(step);
}
