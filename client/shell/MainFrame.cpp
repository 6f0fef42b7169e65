/*
 * Hosts the engine and the client view, and drives start-up through two timers. StartEngine sizes
 * the window, loads the resource source, creates the game and hands it to the network task, then
 * starts TIMER_START. After that short countdown, OnStartTimer parses the connect string and runs
 * TIMER_CONNECT. That timer retries the login until the join succeeds or its ticks run out.
 * OnConnectTimer then loads the entered game or quits. While m_nCountdown is above zero, OnDraw
 * shows only the status text. WindowProc refuses a close while a round runs and sends the server a
 * single quit.
 */
#include "MainFrame.h"

#include <algorithm>
#include <cstring>

#include "ShellGlobals.h"
#include "games/core/GameGlobals.h"
#include "games/core/SlotGame.h"
#include "games/pieces/BonusPanel.h"
#include "games/pieces/StartPolePanel.h"
#include "net/ClientGlobals.h"
#include "net/NetTask.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_SETFOCUS()
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_ACTIVATEAPP()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_COPYDATA()
ON_WM_MOVING()
END_MESSAGE_MAP()

namespace {

constexpr UINT kIconResource = 128;
// Start size set in StartEngine. The track limits below allow 80 pixels less or more in width and
// 60 pixels less or more in height.
constexpr int kWindowWidth = 728;
constexpr int kWindowHeight = 567;
constexpr int kMinTrackWidth = 648;
constexpr int kMinTrackHeight = 507;
constexpr int kMaxTrackWidth = 808;
constexpr int kMaxTrackHeight = 627;
// Period of both start-up timers: 30 connect ticks give 15 seconds before the give-up.
constexpr UINT kTimerPeriodMs = 500;
// Connection ticks: attempts on the first and every sixth, the give-up after the last.
constexpr int kConnectTicks = 30;
constexpr int kAttemptEvery = 6;
// Passed to both SetMediaVolume and SetSoundVolume: the first for sound on, the second for muted.
constexpr long kVolumeOn = 0;
constexpr long kVolumeOff = -10000;
// The close command as WM_COMMAND carries it.
constexpr WPARAM kCloseCommand = 0xF060;
// The window title, in the Big5 code page: "Ombrel" 拉霸館 "(V1006)".
constexpr char kTitleBig5[] = "Ombrel\xA9\xD4\xC5\x51\xC0\x5D(V1006)";
constexpr UINT kBig5CodePage = 950;

}  // namespace

// Uses the application's standard cursors when an application object exists, otherwise the system
// ones. The frame registers itself in g_pMainFrame before any window exists.
CMainFrame::CMainFrame()
    : m_hArrowCursor(AfxGetApp() ? AfxGetApp()->LoadStandardCursor(IDC_ARROW)
                                 : LoadCursorA(nullptr, IDC_ARROW)),
      m_hHandCursor(AfxGetApp() ? AfxGetApp()->LoadStandardCursor(IDC_HAND) : LoadCursorA(nullptr, IDC_HAND)),
      m_nCountdown(0),
      m_hIcon(LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(kIconResource))),
      m_rcClientArea{0, 0, 0, 0},
      m_nCenterX(0),
      m_nCenterY(0) {
  g_pMainFrame = this;
}

CMainFrame::~CMainFrame() {
  // The game outlives the frame: its panels go now, while their engine still exists, and
  // nothing reaches it through the engine or the network task any more.
  if (g_pSlotGame) {
    SetGame(nullptr);
    g_pSlotGame->UnloadGame();
    g_NetTask.SetGame(nullptr);
  }
  if (g_hClientFont) {
    // The font comes from StartEngine and is released here along with its handle.
    DeleteObject(g_hClientFont);
    g_hClientFont = nullptr;
  }
  // Nothing may reach the frame through the globals once it is gone.
  if (g_pMainFrame == this) g_pMainFrame = nullptr;
  if (g_hMainWnd == CWnd::m_hWnd) g_hMainWnd = nullptr;
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
  // Commands try the view first and reach the frame only if the view does not handle them.
  if (m_wndView.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  // Replaces the default frame style outright instead of adding to it.
  cs.style = WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  if (cs.hMenu) DestroyMenu(cs.hMenu);
  cs.hMenu = nullptr;
  cs.lpszClass = AfxRegisterWndClass(0);
  return cs.lpszClass != nullptr;
}

// Kind 1 is idle in state 0 alone. Kinds 0 and 2 also need auto-play off and no stop request
// pending. An unknown kind is never idle, so its close box stays refused.
int CMainFrame::IsGameIdle() const {
  const CSlotGame* game = g_pSlotGame;
  // Nothing runs before the game exists.
  if (!game) return 1;
  switch (g_nGameType) {
    case 0:
      return game->m_nTurntableState == 0 && !game->m_bAutoStopRequested && !game->IsAutoPlay();
    case 1:
      return game->m_nCardState == 0;
    case 2:
      return game->m_nMahjongState == 0 && !game->m_bAutoStopRequested && !game->IsAutoPlay();
    default:
      return 0;
  }
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool close =
      message == WM_CLOSE || message == WM_QUIT || (message == WM_COMMAND && wParam == kCloseCommand);
  // The process is being ended by its owner, not by the close box: no gate, but the server still
  // hears the quit first.
  const bool ended = message == WM_ENDSESSION && wParam;
  // A session end skips the idle gate. A close box is refused during a round unless g_bExiting is
  // already set.
  if (close || ended) {
    if (ended || IsGameIdle()) {
      g_bExiting = 1;
    } else if (!g_bExiting) {
      // A round is running: the close is swallowed.
      return 0;
    }
  } else if (!g_bExiting) {
    // The engine and the application see messages only until exiting starts. After that, every
    // message goes down the quit path below.
    if (CZqApp* app = CZqFunc::GetZqApp()) app->MsgProc(message, wParam, lParam);
    CZqEngine::MsgProc(message, UINT(wParam), long(lParam));
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
  // Several close messages can arrive, as WM_CLOSE and then WM_QUIT, but g_bQuitSent lets only the
  // first send the quit.
  if (!g_bQuitSent) {
    g_bQuitSent = 1;
    g_NetTask.SendQuit();
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  // Created with an empty rectangle. AFX_IDW_PANE_FIRST makes it the pane the frame's layout
  // stretches over its client area.
  if (!m_wndView.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{0, 0, 0, 0}, this,
                        AFX_IDW_PANE_FIRST, nullptr))
    return -1;
  if (!zqSetWindowTextCodePage(GetSafeHwnd(), kTitleBig5, kBig5CodePage)) return -1;
  return 0;
}

// Focus always passes to the view, so key presses reach its OnKeyDown.
void CMainFrame::OnSetFocus(CWnd*) { m_wndView.SetFocus(); }

void CMainFrame::OnClose() {
  KillTimer(TIMER_EXTRA);
  CFrameWnd::OnClose();
}

void CMainFrame::SetVolume(long volume) {
  SetMediaVolume(volume);
  SetSoundVolume(volume);
}

void CMainFrame::OnActivateApp(BOOL active, DWORD threadId) {
  CFrameWnd::OnActivateApp(active, threadId);
  // Losing activation mutes; regaining it restores the sound.
  SetVolume(active ? kVolumeOn : kVolumeOff);
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
  CFrameWnd::OnSize(type, cx, cy);
  UpdateBounds();
  if (type == SIZE_MINIMIZED || type == SIZE_MAXHIDE) {
    SetVolume(kVolumeOff);
  } else if (type == SIZE_MAXIMIZED) {
    // A maximized window is held to 808 by 627 by the track limits, so it is centred instead of
    // filling the screen.
    CenterWindow();
    SetVolume(kVolumeOn);
  } else {
    SetVolume(kVolumeOn);
  }
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  // Only narrows the system's limits: a larger minimum or a smaller maximum already there is kept.
  info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, kMinTrackWidth);
  info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, kMinTrackHeight);
  info->ptMaxTrackSize.x = std::min<LONG>(info->ptMaxTrackSize.x, kMaxTrackWidth);
  info->ptMaxTrackSize.y = std::min<LONG>(info->ptMaxTrackSize.y, kMaxTrackHeight);
  CFrameWnd::OnGetMinMaxInfo(info);
}

BOOL CMainFrame::OnCopyData(CWnd* from, COPYDATASTRUCT* data) { return CFrameWnd::OnCopyData(from, data); }

void CMainFrame::OnMoving(UINT side, LPRECT rect) { CFrameWnd::OnMoving(side, rect); }

CZqUIPanel* CMainFrame::UI_New_Register(CZqUIPanel* parent, std::string style) {
  // Like the engine's widgets, the game's panels exist only as children.
  if (style == "start_pole") return parent ? new CStartPolePanel(parent) : nullptr;
  if (style == "bonus_panel") return parent ? new CBonusPanel(parent) : nullptr;
  return CZqEngine::UI_New_Register(parent, std::move(style));
}

long CMainFrame::RestoreSource() {
  // The view window is hidden in full screen and shown otherwise.
  m_wndView.ShowWindow(IsFullscreen() ? SW_HIDE : SW_SHOW);
  return CZqEngine::RestoreSource();
}

long CMainFrame::OnRender() {
  CZqEngine::OnRender();
  return 0;
}

long CMainFrame::OnDraw(CZqSurface* surface) {
  CZqEngine::OnDraw(surface);
  // During start-up the engine's frame is wiped, leaving only the status text. OnConnectTimer
  // clears the countdown once joined.
  if (m_nCountdown > 0 && surface) {
    surface->Clear(0);
    surface->DrawTextDirect(g_hClientFont, m_strStatus.c_str(), kStatusX, kStatusY, RGB(255, 255, 255),
                            RGB(1, 1, 1));
  }
  return 0;
}

int CMainFrame::StartEngine() {
  HWND hwnd = GetSafeHwnd();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  // If the engine fails, start-up stops here, before any sizing, game or timer.
  if (InitEngine(hwnd, ZQ_RENDER_WIDTH, ZQ_RENDER_HEIGHT, 0) < 0) return 0;
  PrepareForRender();

  SetWindowPos(nullptr, 0, 0, kWindowWidth, kWindowHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  CWnd::GetClientRect(&m_rcClientArea);
  RECT window;
  CWnd::GetWindowRect(&window);
  // Keeps the window's top-left corner after centring, not its middle.
  m_nCenterX = window.left;
  m_nCenterY = window.top;

  m_Source.Load("Data.Zqs");
  SetSource(&m_Source);

  // The game exists before any connection, so the network task can pass replies to it from the
  // first login.
  g_pSlotGame = new CSlotGame(this);
  g_NetTask.SetGame(g_pSlotGame);
  // One status tick: the first TIMER_START tick draws the text and drops this to 0, and the second
  // calls OnStartTimer.
  m_nCountdown = 1;

  RestoreSource();
  if (CZqApp* app = CZqFunc::GetZqApp()) app->DoIdle();

  LoadConfig(g_TextConfig, "text");
  const long charset = g_TextConfig.GetLong("FONT", "charset", "0");
  char face[256];
  g_TextConfig.GetString(face, sizeof face, "FONT", "name", "");
  const long size = g_TextConfig.GetLong("FONT", "size", "0");
  // The default font comes from the FONT section of the "text" configuration.
  CZqFunc::Font_SetDefaultFont(size, face, charset);
  g_hClientFont = CZqFunc::Font_QuickCreateFont(0, nullptr, 1, 0, 0, 0);

  SetTimer(TIMER_START, kTimerPeriodMs, nullptr);
  return 1;
}

void CMainFrame::SetStatusText() {
  char text[256];
  g_TextConfig.GetString(text, sizeof text, "TEXT", "connect", "");
  m_strStatus = text;
  // Adds 1 to 6 dots, cycling each tick. For example, a countdown of 30 gives 570 % 6 + 1 = 1 dot,
  // and 29 gives 2 dots.
  m_strStatus.append(size_t((600 - m_nCountdown) % kAttemptEvery + 1), '.');
}

void CMainFrame::OnTimer(UINT_PTR id) {
  switch (id) {
    case TIMER_START:
      if (m_nCountdown > 0) {
        SetStatusText();
        --m_nCountdown;
        return;
      }
      OnStartTimer();
      break;
    case TIMER_CONNECT:
      if (!g_NetTask.IsJoined() && m_nCountdown > 0) {
        SetStatusText();
        // With 30 ticks, attempts fall at countdowns 30, 24, 18, 12 and 6, which makes five in
        // all.
        if ((600 - m_nCountdown) % kAttemptEvery == 0) g_NetTask.ConnectAndLogin();
        --m_nCountdown;
        return;
      }
      // Reached once the join succeeds or the ticks run out.
      OnConnectTimer();
      break;
    case TIMER_MARQUEE_RESTORE:
      if (g_pSlotGame) g_pSlotGame->RestoreMarquee();
      break;
    case TIMER_NO_MONEY_EXIT:
      // Killed first, so the exit request is made only once.
      KillTimer(TIMER_NO_MONEY_EXIT);
      if (g_pSlotGame) g_pSlotGame->RequestExit();
      break;
  }
  // Ticks still counting down return early and skip the default handler.
  CFrameWnd::OnTimer(id);
}

void CMainFrame::OnStartTimer() {
  KillTimer(TIMER_START);
  // Without a valid connect string the client cannot log in, so it shows an error and quits.
  if (!g_NetTask.ParseConnectString(g_szConnectString)) {
    MessageBoxA(nullptr, "Please enter in lobby!", "Error", MB_ICONERROR);
    PostQuitMessage(0);
    return;
  }
  SetTimer(TIMER_CONNECT, kTimerPeriodMs, nullptr);
  m_nCountdown = kConnectTicks;
}

void CMainFrame::OnConnectTimer() {
  KillTimer(TIMER_CONNECT);
  if (g_NetTask.IsJoined()) {
    if (!LoadEnteredGame()) {
      PostQuitMessage(0);
      return;
    }
    m_nCountdown = 0;
    // Ends the status overlay and lets the view's key handling act.
    g_bGameReady = 1;
    return;
  }
  char text[256];
  g_TextConfig.GetString(text, sizeof text, "TEXT", "over_connect", "");
  m_strStatus = text;
  MessageBoxA(g_hMainWnd, text, "Error", MB_ICONERROR);
  PostQuitMessage(0);
}

int CMainFrame::LoadEnteredGame() {
  if (!g_pSlotGame) return 0;
  // The game becomes the engine's game even if loading then fails.
  SetGame(g_pSlotGame);
  CConfig hall;
  if (!LoadConfig(hall, ZQ_GBK("拉霸"))) return 0;
  char folder[256];
  // The hall configuration's GAMES section maps the joined game's key to its folder.
  hall.GetString(folder, sizeof folder, "GAMES", g_NetTask.GetGameKey().c_str(), "");
  return g_pSlotGame->LoadGame(folder);
}
