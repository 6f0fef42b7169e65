/*
 * Every window message the view gets goes to the main frame's engine first. Painting is handed to
 * the frame to present its picture. Key presses become game actions, chosen by the loaded kind
 * (g_nGameType) and by that kind's round state. Nothing happens until g_bGameReady is set. Any key
 * the game acts on stamps m_dwLastPlayTime.
 */
#include "ClientView.h"

#include <cstring>

#include "MainFrame.h"
#include "ShellGlobals.h"
#include "games/core/GameGlobals.h"
#include "games/core/SlotGame.h"

BEGIN_MESSAGE_MAP(CClientView, CWnd)
ON_WM_PAINT()
ON_WM_SETCURSOR()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

namespace {

// The round state of the loaded kind; -1 for a kind without one.
int RoundState(const CSlotGame& game) {
  // Kinds 0, 1 and 2 each keep their own state field. Any other kind gets -1, so every idle test
  // in OnKeyDown (state == 0) fails for it.
  switch (g_nGameType) {
    case 0:
      return game.m_nTurntableState;
    case 1:
      return game.m_nCardState;
    case 2:
      return game.m_nMahjongState;
    default:
      return -1;
  }
}

// The auto-play buttons act only when their panel exists.
bool StepAutoPlay(CSlotGame& game, const char* panelName, bool up) {
  CZqUIPanel* panel = g_pMainFrame ? g_pMainFrame->FindUIFromName(panelName) : nullptr;
  // With no frame or no such panel, false comes back and the key leaves no play-time stamp.
  if (!panel) return false;
  if (up) {
    game.IncreaseAutoPlay(panel);
  } else {
    game.DecreaseAutoPlay(panel);
  }
  return true;
}

void StopCardReel(CSlotGame& game, int index) {
  // Counts index down across the reels in order, so index 0 stops the first reel. An index past
  // the last reel stops nothing.
  for (CCardReel* reel : game.m_CardReels)
    if (index-- == 0) {
      if (reel) reel->Stop();
      return;
    }
}

// The button's look follows its mark: a key refused after the draw leaves both as they are.
void ToggleHold(CSlotGame& game, int index) {
  char name[8] = "HOLD0";
  // Index 0 gives "HOLD1" and index 4 gives "HOLD5", matching the buttons' one-based names.
  name[4] = char('1' + index);
  if (!game.ToggleHold(name)) return;
  if (CZqUIPanel* panel = g_pMainFrame ? g_pMainFrame->FindUIFromName(name) : nullptr)
    panel->SetChecked(!panel->IsChecked());
}

}  // namespace

CClientView::CClientView() = default;

CClientView::~CClientView() = default;

BOOL CClientView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CWnd::PreCreateWindow(cs)) return FALSE;
  // Adds a sunken client edge, which is the 2-pixel edge WindowProc's comment counts, and drops
  // the plain border.
  cs.dwExStyle |= WS_EX_CLIENTEDGE;
  cs.style &= ~WS_BORDER;
  cs.lpszClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursorA(nullptr, IDC_ARROW),
                                     reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1)), nullptr);
  // A failed class registration fails the window's creation.
  return cs.lpszClass != nullptr;
}

LRESULT CClientView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Mouse points stay in the view's client coordinates: the engine maps them over the frame's
  // client area, the 2-pixel edge of the view included.
  if (g_pMainFrame) g_pMainFrame->MsgProc(message, UINT(wParam), long(lParam));
  return CWnd::WindowProc(message, wParam, lParam);
}

void CClientView::OnPaint() {
  // Making a CPaintDC validates the update region. Without it, WM_PAINT would keep arriving.
  CPaintDC dc(this);
  if (g_pMainFrame) {
    g_pMainFrame->UpdateBounds();
    g_pMainFrame->Present();
  }
}

BOOL CClientView::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  ShowCursor(TRUE);
  return CWnd::OnSetCursor(wnd, hitTest, message);
}

void CClientView::OnKeyDown(UINT nChar, UINT repeat, UINT flags) {
  CSlotGame* game = g_pSlotGame;
  if (g_bGameReady && game) {
    // Any key, even one that does nothing, clears the spin hover and closes the odds info.
    game->m_bSpinHover = 0;
    game->CloseOddsInfo();
    const int kind = g_nGameType;
    const int state = RoundState(*game);
    const bool idle = state == 0;
    const bool locked = g_bSpinLocked != 0;
    bool stamp = false;
    switch (nChar) {
      case VK_TAB:
        if (idle && kind >= 0 && kind <= 2) {
          game->CycleBet();
          stamp = true;
        }
        break;
      case VK_RETURN:
        if (idle && !locked && kind >= 0 && kind <= 2) game->BetMaxAndSpin();
        // Unlike Tab, Enter stamps the play time even when the spin is refused.
        stamp = true;
        break;
      case VK_SPACE:
        // Kinds 0 and 2 spin only when idle. Kind 1 also spins in state 4, the state in which the
        // hold keys act.
        if (!locked && (((kind == 0 || kind == 2) && idle) || (kind == 1 && (idle || state == 4))))
          game->Spin();
        stamp = true;
        break;
      case 'A':
      case 'S':
      case 'D':
      case 'F':
      case 'G': {
        static const char kKeys[] = "ASDFG";
        // The key's place in "ASDFG" gives the index: 'A' is 0 and 'G' is 4.
        const int index = int(std::strchr(kKeys, int(nChar)) - kKeys);
        if (kind == 1 && state == 4) {
          ToggleHold(*game, index);
        } else if (kind == 2 && state == 1 && index < 3) {
          StopCardReel(*game, index);
        }
        stamp = true;
        break;
      }
      case VK_ADD:
      case VK_SUBTRACT:
        // Auto-play steps only when idle: always for kind 0, and for kind 2 only once no free
        // games remain.
        if (idle && (kind == 0 || (kind == 2 && game->m_nFreeGames < 1)))
          stamp = StepAutoPlay(*game, nChar == VK_ADD ? ZQ_GBK("加") : ZQ_GBK("减"), nChar == VK_ADD);
        break;
    }
    if (stamp) game->m_dwLastPlayTime = timeGetTime();
  }
  CWnd::OnKeyDown(nChar, repeat, flags);
}
