// Kind 2's round, one frame at a time: the reels land, the line win is counted in, then the extra
// prizes in turn (heavenly hand and pool, dice lamps and dice bonus, all mahjong, bonus cards,
// free games), and the round ends by starting the next free or auto-play game or by handing the
// buttons back.
#include <climits>
#include <cmath>

#include "games/core/PanelEnable.h"
#include "games/core/SlotGame.h"
#include "games/pieces/EffectTime.h"
#include "net/ClientGlobals.h"
#include "net/NetTask.h"

// Set by state 9 when the last free game of a series has been played. EndMahjongRound reads it to
// pick how the buttons come back, then clears it.
unsigned char g_bFreeGamesEnded = 0;

namespace {

// Pauses in milliseconds, measured with MsPassedMore: after the dice bonus is counted, after the
// new pool is shown, and for the free-game intro.
constexpr long kDicePauseMs = 1500;
constexpr long kPoolPauseMs = 500;
constexpr long kFreeIntroMs = 2200;

// What the dice lamps report: the adding has ended; all five lit and flashing.
constexpr int kLampsAdded = 3;
// Events from CDiceLamps::Update, stored each frame in m_nDiceLampsEvent and read by state 16.
constexpr int kLampsFlashing = 2;

constexpr int kAddMoneyCode = CAllMahjongEffect::kAddMoney;

// A fanfare in play holds the count.
bool Playing(const std::unique_ptr<CZqSound>& sound) { return sound && sound->IsPlaying(); }

// Adds in 64 bits and clamps to the int range: INT_MAX - 10 plus 20 gives INT_MAX rather than
// wrapping to a negative total.
int AddClamped(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

}  // namespace

// Moves the shown credits one frame's step toward m_nCredits and takes the same step off the shown
// win, or off the dice counter when dice is set. It returns 0 while credits are left to show and 1
// once they are reached. The final pass settles the counters, shows the exact credits and stops
// the coin sound. For example, w = 5000 and dt = 30 give 30 * 5000 / 30000 = 5 credits a frame,
// while w = 40 and dt = 20 give 0.16, which rounds to 0 and is raised to 1.
int CSlotGame::CountUpCredits(DWORD dt, int dice) {
  if (m_nShownCredits < m_nCredits) {
    if (m_pCoinOutSound) m_pCoinOutSound->PlayLoop();
    // The whole amount takes 0.5 s up to 50, 1 s up to 100 and 3 s above; a step is at least
    // one credit and never passes the credits.
    const int w = m_nShownWin;
    const double f = w <= 50 ? 0.0002 : w <= 100 ? 0.0001 : static_cast<double>(1.0f / 30000.0f);
    long long step = static_cast<long long>(std::floor(static_cast<double>(dt) * w * f + 0.5));
    if (step < 1) step = 1;
    const long long left = static_cast<long long>(m_nCredits) - m_nShownCredits;
    if (step > left) step = left;
    SetPlayerChips(m_nShownCredits + static_cast<int>(step));
    if (dice)
      LowerDiceWin(static_cast<int>(step));
    else
      SubtractShownWin(static_cast<int>(step));
    if (m_nShownCredits < m_nCredits) return 0;
  }
  if (dice)
    LowerDiceWin(0);
  else
    SubtractShownWin(0);
  SetPlayerChips(m_nCredits);
  if (m_pCoinOutSound) m_pCoinOutSound->Stop();
  return 1;
}

// Deals the first row still flagged and clears its flag, so each call through state 23 takes the
// next row. Row 1 reads cells 3, 4 and 5, and each letter becomes its 1-based face, or -1 when no
// face letter matches. State 27 then waits for the deal; with no flagged row left the round goes
// on to 24.
void CSlotGame::StartBonusRows() {
  for (int row = 0; row < kGridRows; ++row) {
    if (!m_anBonusRow[row]) continue;
    m_anBonusRow[row] = 0;
    int faces[kGridRows];
    for (int i = 0; i < kGridRows; ++i) {
      const char letter = m_szSymbols[row * kGridRows + i];
      faces[i] = -1;
      for (int n = 0; n < kMahjongFaces; ++n)
        if (m_szMahjongLetters[n] && m_szMahjongLetters[n] == letter) {
          faces[i] = n + 1;
          break;
        }
    }
    if (m_pCardAnimSet) m_pCardAnimSet->DealRow(faces);
    m_nMahjongState = 27;
    return;
  }
  m_nMahjongState = 24;
}

// Runs one frame and always returns 0. The pieces are updated first, so the events the states read
// belong to this frame. In a normal game the states run 1 (reels), 5 and 14 (heavenly hand and
// pool), 2 with 3 or 4 (line win or jackpot), 6 with 15, 17, 18 or 16 (dice), 19 to 21 (all
// mahjong), 22, 23 and 27 (bonus rows), 24 to 26 (free intro), then 9 to 12. During free games the
// path is 1, 2 and 3, then straight to 9.
long CSlotGame::UpdateMahjongGame(DWORD dt) {
  const DWORD now = timeGetTime();
  if (m_pPayTable) {
    const int slide = m_pPayTable->Update();
    CZqUIPanel* button = nullptr;
    // When a slide ends, the button for the opposite slide is shown.
    if (slide == CPayTableSlide::kHasSlidIn) button = FindPanel(ZQ_GBK("拉出"));
    if (slide == CPayTableSlide::kHasSlidOut) button = FindPanel(ZQ_GBK("拉进"));
    if (button) button->SetVisible(1);
  }
  m_nCardAnimEvent = m_pCardAnimSet ? m_pCardAnimSet->Update() : 0;
  if (m_pWinLineBlink) m_pWinLineBlink->Update();
  if (m_pWinTable) m_pWinTable->Update();
  m_nDiceLampsEvent = m_pDiceLamps ? m_pDiceLamps->Update() : 0;
  for (auto& effect : m_Effects) effect->Update();

  switch (m_nMahjongState) {
    case 1: {
      bool turning = false;
      // Every reel is stepped each frame, and the round waits while any reel is not yet idle.
      for (CCardReel* reel : m_CardReels)
        if (reel && reel->Step(dt) != CCardReel::kIdle) turning = true;
      if (turning) break;
      m_bReelsStopped = 1;
      m_bHeavenlyStarted = 0;
      EnableReelStopButtons(0);
      if (m_pSpinSound) m_pSpinSound->Stop();
      m_nMahjongState = m_bFreeGames ? 2 : 5;
      break;
    }
    case 2: {
      const int next = m_bFreeGames ? 9 : 6;
      const int win = m_nRoundWin;
      // Kinds 1 and 2 count a line win, kind 3 plays the jackpot before counting, and any other
      // kind pays nothing. OnMahjongResult has already set m_nRoundWin to 0 for those.
      if (m_cResultKind == '1' || m_cResultKind == '2') {
        if (win < 1) {
          m_nMahjongState = next;
          break;
        }
        m_fWinToCount = static_cast<float>(win);
        if (m_pWinLineBlink) m_pWinLineBlink->Blink();
        if (m_pPayTable) m_pPayTable->LightAwards();
        m_nMahjongState = 3;
      } else if (m_cResultKind == '3') {
        m_fWinToCount = static_cast<float>(win);
        m_JackpotEffect.Restart();
        if (m_pJackpotSound) m_pJackpotSound->Play();
        m_nMahjongState = 4;
      } else {
        m_nMahjongState = next;
        break;
      }
      SetWinCaption(win);
      // The display is first brought to the credits before the win, so the count-up in state 3
      // starts from that total while m_nCredits already holds the sum.
      if (m_nShownCredits != m_nCredits) SetPlayerChips(m_nCredits);
      m_nCredits = AddClamped(m_nCredits, win);
      m_nRoundWin = 0;
      const long long perMultiple = static_cast<long long>(m_nBetUnit) * m_nBet;
      // The win as a multiple of the bet: unit 10, bet 3 and a win of 600 give 20, which state 3
      // turns into the middle fanfare (20 to 49). Without a bet the multiple is 0.
      m_nMultiple = perMultiple > 0 ? static_cast<int>(win / perMultiple) : 0;
      break;
    }
    case 3: {
      if (m_nShownCredits >= m_nCredits) {
        m_nMahjongState = m_bFreeGames ? 9 : 6;
        break;
      }
      // -1 marks the fanfare as started, so it plays only once per count.
      if (m_nMultiple != -1) {
        CZqSound* fanfare = m_pBetSounds[m_nMultiple <= 19 ? 0 : m_nMultiple <= 49 ? 1 : 2].get();
        if (fanfare) fanfare->Play();
        m_nMultiple = -1;
      }
      // The count waits for a fanfare only when all three fanfare sounds are loaded.
      if (m_pBetSounds[0] && m_pBetSounds[1] && m_pBetSounds[2] &&
          (Playing(m_pBetSounds[0]) || Playing(m_pBetSounds[1]) || Playing(m_pBetSounds[2])))
        break;
      // When the count ends the lines and awards go dark. The next frame sees the credits reached
      // and moves on.
      if (CountUpCredits(dt, 0)) {
        if (m_pWinLineBlink) m_pWinLineBlink->SetState(CWinLineBlink::kOff);
        if (m_pPayTable) m_pPayTable->UnlightAwards();
      }
      break;
    }
    case 4:
      m_JackpotEffect.Update();
      // The jackpot is counted in state 3 only after both its picture and its sound have ended.
      if (m_JackpotEffect.IsShown() || (m_pJackpotSound && m_pJackpotSound->IsPlaying())) break;
      m_nMahjongState = 3;
      break;
    case 5:
      // The hand starts once per round, because state 1 clears the flag. With no heavenly win the
      // round goes straight to the line win.
      if (!m_bHeavenlyStarted) {
        if (m_nHeavenlyWin < 1) {
          m_nMahjongState = 2;
          break;
        }
        if (m_pHeavenlyHand) m_pHeavenlyHand->Start();
        m_bHeavenlyStarted = 1;
      }
      if (m_pHeavenlyHand && m_pHeavenlyHand->Update() != CHeavenlyHandEffect::kIdle) break;
      // The pool count starts from the previous target and rises by the heavenly win.
      m_nPoolShown = m_nPoolTarget;
      m_nPoolTarget = AddClamped(m_nPoolTarget, m_nHeavenlyWin);
      m_nMahjongState = 14;
      break;
    case 14: {
      if (m_nPoolShown < m_nPoolTarget) {
        if (m_pCoinOutSound) m_pCoinOutSound->PlayLoop();
        // Half a second for the whole amount, and at least one a frame so a small one ends.
        long long step = static_cast<long long>(static_cast<double>(dt) * m_nHeavenlyWin * 0.0002);
        if (step < 1) step = 1;
        const long long pool = static_cast<long long>(m_nPoolShown) + step;
        SetPoolValue(pool > m_nPoolTarget ? m_nPoolTarget : static_cast<int>(pool));
        if (m_nPoolShown < m_nPoolTarget) break;
      }
      SetPoolValue(m_nPoolTarget);
      if (m_pCoinOutSound) m_pCoinOutSound->Stop();
      m_nMahjongState = 2;
      break;
    }
    case 6: {
      // With no dice bonus the round waits in 16 for any lamps just added, or goes straight to 19.
      // Otherwise the bonus is added to the credits and counted in 15, with m_nDiceToCount falling
      // as the credits rise.
      const int added = m_nDiceLampsToAdd > 0 && m_pDiceLamps;
      if (added) m_pDiceLamps->AddLamps(m_nDiceLampsToAdd);
      if (m_nDiceWin < 1) {
        m_nMahjongState = added ? 16 : 19;
        break;
      }
      m_nShownWin = m_nDiceToCount = m_nDiceWin;
      m_bDiceFanfare = 1;
      m_nCredits = AddClamped(m_nCredits, m_nDiceWin);
      m_nMahjongState = 15;
      break;
    }
    case 15: {
      // Once the credits are shown, the lamps are finished and the 1.5 s pause before the new pool
      // begins.
      if (m_nShownCredits >= m_nCredits) {
        if (m_pDiceLamps) m_pDiceLamps->Finish();
        m_dwPauseTime = now;
        m_nMahjongState = 17;
        break;
      }
      if (m_bDiceFanfare) {
        if (m_pBetSounds[2]) m_pBetSounds[2]->Play();
        m_bDiceFanfare = 0;
      }
      // The count waits only on the largest fanfare, which plays once for the dice bonus.
      if (Playing(m_pBetSounds[2])) break;
      if (CountUpCredits(dt, 1) && m_pDiceLamps) m_pDiceLamps->Finish();
      break;
    }
    case 16:
      // Five lit lamps flash until they are finished: without a dice bonus to count, the round
      // finishes them itself once their adding time is over.
      if (m_nDiceLampsEvent == kLampsFlashing && m_pDiceLamps) {
        m_pDiceLamps->Finish();
      } else if (m_nDiceLampsEvent != kLampsAdded && m_nDiceLampsEvent != 0) {
        break;
      }
      m_nPoolTarget = m_nNewPool;
      m_nMahjongState = 19;
      break;
    case 17:
      if (!MsPassedMore(now, m_dwPauseTime, kDicePauseMs)) break;
      SetPoolValue(m_nNewPool);
      m_dwPauseTime = now;
      m_nMahjongState = 18;
      break;
    case 18:
      if (!MsPassedMore(now, m_dwPauseTime, kPoolPauseMs)) break;
      m_nPoolTarget = m_nNewPool;
      m_nMahjongState = 19;
      break;
    case 19:
      // States 20 and 21 are entered only through here, after m_pAllMahjong was checked, so they
      // use it without a check.
      if (m_nAllMahjongWin < 1 || !m_pAllMahjong) {
        m_nMahjongState = 22;
        break;
      }
      m_pAllMahjong->Start();
      m_fWinToCount = static_cast<float>(m_nAllMahjongWin);
      SetWinCaption(m_nAllMahjongWin);
      m_nMahjongState = 20;
      [[fallthrough]];
    case 20: {
      // An add-money time past the effect's end never comes: the effect's end adds the money then.
      const int code = m_pAllMahjong->Update();
      if (code != kAddMoneyCode && code > CAllMahjongEffect::kIdle) break;
      // The chips are shown at the credits before the raise, so state 21 counts the all-mahjong
      // win up from there in the same frame.
      SetPlayerChips(m_nCredits);
      m_nCredits = AddClamped(m_nCredits, m_nAllMahjongWin);
      m_nShownWin = m_nAllMahjongWin;
      m_nMahjongState = 21;
      [[fallthrough]];
    }
    case 21:
      if (m_nShownCredits >= m_nCredits) {
        m_pAllMahjong->SetState(CAllMahjongEffect::kIdle);
        m_nMahjongState = 22;
        break;
      }
      m_pAllMahjong->Update();
      if (CountUpCredits(dt, 0)) m_pAllMahjong->SetState(CAllMahjongEffect::kIdle);
      break;
    case 22:
      // With no bonus row, state 9 is next and the free-game intro of 24 is skipped.
      m_nMahjongState = m_anBonusRow[0] || m_anBonusRow[1] || m_anBonusRow[2] ? 23 : 9;
      break;
    case 23:
      StartBonusRows();
      // StartBonusRows sets 27 to wait for a deal, or 24 when no row is left, and 24 runs in this
      // same frame.
      if (m_nMahjongState != 24) break;
      [[fallthrough]];
    case 24:
      // The intro swaps the control, stop and first free panels for a disabled second free panel.
      // It lights the award, plays the sound, shows the free-luck text and holds for 2.2 s in
      // state 25.
      if (m_nFreeGames < 1) {
        m_nMahjongState = 9;
        break;
      }
      SetAutoPlayCaption(m_nFreeGames);
      for (CZqUIPanel* panel : {m_pControlPanel, m_pAutoStopPanel, m_pFreePanel})
        if (panel) m_uiMain.DelSubPanel(panel);
      if (m_pFreePanel2) {
        m_pFreePanel2->SetEnable(0);
        m_uiMain.AddSubPanel(m_pFreePanel2);
      }
      if (m_pCardAnimSet) m_pCardAnimSet->FlashAndShow();
      if (m_pFreeAward) m_pFreeAward->Light(m_nFreeGames);
      if (m_pFreeLuckSound) m_pFreeLuckSound->Play();
      ShowFreeLuck();
      m_dwFreeIntroTime = now;
      m_nMahjongState = 25;
      break;
    case 27:
      // After a row's deal the round goes back to 23 for the next flagged row.
      if (m_nCardAnimEvent == CCardAnimSet::kRowDealt || m_nCardAnimEvent == CCardAnimSet::kLastDealt)
        m_nMahjongState = 23;
      break;
    case 25:
      if (!MsPassedMore(now, m_dwFreeIntroTime, kFreeIntroMs)) break;
      if (m_pFreeAward) m_pFreeAward->Dark();
      ShowFreeGamesLeft(-1);
      m_nMahjongState = 26;
      break;
    case 26:
      m_nMahjongState = 9;
      break;
    case 9:
      g_bFreeGamesEnded = 0;
      if (m_bFreeGames) {
        // The count is read before it is lowered, so left is 1 when the game just played was the
        // last. For example, 1 ends the series, and 3 leaves 2 to play.
        const int left = m_nFreeGames--;
        if (left <= 1) {
          m_nFreeGames = 0;
          m_bFreeGames = 0;
          g_bFreeGamesEnded = 1;
          // State 10 waits for the cards to be revealed after this fade, unless there is no card
          // set.
          if (m_pCardAnimSet) m_pCardAnimSet->FadeAndClear();
          SetBet(0);
          RestoreMarquee();
          m_nMahjongState = 10;
          break;
        }
        EnablePanel(FindPanel(ZQ_GBK("转动按钮")), 1);
      } else if (m_nFreeGames > 0) {
        if (m_pWinTable) m_pWinTable->SlideOut();
        EnablePanel(m_pFreePanel2, 1);
        m_bFreeGames = 1;
      }
      m_nMahjongState = 11;
      break;
    case 10:
      if (m_nCardAnimEvent != CCardAnimSet::kRevealed && m_pCardAnimSet) break;
      m_nMahjongState = 11;
      [[fallthrough]];
    case 11:
      m_dwLastPlayTime = now;
      SetPlayerChips(m_nCredits);
      m_nMahjongState = 12;
      [[fallthrough]];
    case 12:
      // EndMahjongRound sets the state back to 0, so state 12 runs once per round.
      EndMahjongRound();
      break;
    default:
      break;
  }
  return 0;
}

// Clears the bet, the latches and the state, and removes all four sub-panels. It then adds back
// what the case needs, checked in this order: a requested auto-stop, a series that has just ended,
// a series in play, auto-play, then idle. When CheckCredits fails, a branch returns without adding
// its panel.
void CSlotGame::EndMahjongRound() {
  m_nBet = 0;
  m_bBetPending = 0;
  g_bSpinLocked = 0;
  m_nMahjongState = 0;
  for (CZqUIPanel* panel : {m_pFreePanel, m_pFreePanel2, m_pAutoStopPanel, m_pControlPanel})
    if (panel) m_uiMain.DelSubPanel(panel);
  // Auto-play continues only while its count is above zero.
  m_bAutoPlaying = m_nAutoPlay > 0;
  const auto show = [this](CZqUIPanel* panel) {
    if (!panel) return;
    panel->SetEnable(1);
    m_uiMain.AddSubPanel(panel);
  };
  CZqUIPanel* exitButton = FindPanel(ZQ_GBK("退出"));

  // A stop request ends auto-play. Outside a series it hands the control panel back and returns.
  // Inside a series it adds the first free panel and goes on to the checks below.
  if (m_bAutoStopRequested) {
    m_nAutoPlay = 0;
    m_bAutoStopRequested = 0;
    if (!m_bFreeGames) {
      if (!CheckCredits()) return;
      SetAutoPlayCaption(0);
      m_uiMain.SetEnable(1);
      if (m_pControlPanel) m_uiMain.AddSubPanel(m_pControlPanel);
      m_bAutoPlaying = 0;
      EnablePanel(exitButton, 1);
      return;
    }
    if (m_pFreePanel) m_uiMain.AddSubPanel(m_pFreePanel);
    EnablePanel(exitButton, 1);
  }

  if (g_bFreeGamesEnded) {
    if (m_bFreePaused && m_bAutoPlaying) {
      if (!CheckCredits()) return;
      SetAutoPlayCaption(m_nAutoPlay);
      show(m_pControlPanel);
      CheckCredits();
      // The player stopped the series: auto-play keeps its count for his next spin, and until then
      // nothing runs that would hold the exit.
      m_bAutoPlaying = 0;
      EnablePanel(exitButton, 1);
    } else if (m_bAutoPlaying) {
      if (CheckCredits()) {
        show(m_pAutoStopPanel);
        Spin();
      }
    } else if (CheckCredits()) {
      show(m_pControlPanel);
      EnablePanel(exitButton, 1);
    }
    g_bFreeGamesEnded = 0;
    m_bFreePaused = 0;
    return;
  }

  if (m_bFreeGames) {
    ShowFreeGamesLeft(-1);
    // A paused series waits on the first free panel with the exit enabled; otherwise the next free
    // game spins at once.
    if (m_bFreePaused) {
      show(m_pFreePanel);
      if (m_pFreePanel2) m_uiMain.DelSubPanel(m_pFreePanel2);
      EnablePanel(exitButton, 1);
    } else {
      if (m_pFreePanel2) m_uiMain.AddSubPanel(m_pFreePanel2);
      Spin();
    }
    return;
  }

  if (m_bAutoPlaying) {
    if (CheckCredits()) {
      EnablePanel(m_pControlPanel, 1);
      // The next auto-play game spins with the stop panel shown.
      if (m_pAutoStopPanel) m_uiMain.AddSubPanel(m_pAutoStopPanel);
      Spin();
    }
    return;
  }

  if (CheckCredits()) {
    show(m_pControlPanel);
    EnablePanel(exitButton, 1);
  }
}
