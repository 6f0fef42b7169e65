// The application object: start-up, the run loop with idle processing, message pumping and the
// program's entry.
#include <cstring>

#include "framework/framework_state.h"
#include "window/state.h"

using zqframework::state;

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

namespace {

// The program file's name without folder and extension.
void programName(char* out, size_t size) {
  // A failed GetModuleFileNameA leaves the path at its empty initial value, so the buffer is still
  // a terminated string.
  char path[MAX_PATH] = "";
  ::GetModuleFileNameA(nullptr, path, sizeof path);
  const char* name = path;
  // The name starts after the last separator of either kind, so "C:\apps\tool.exe" yields
  // "tool.exe".
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  // The copy is cut at size - 1 bytes and terminated. Only the last dot is cut afterwards, so
  // "tool.exe" becomes "tool" and "a.b.exe" becomes "a.b".
  std::strncpy(out, name, size - 1);
  out[size - 1] = 0;
  if (char* dot = std::strrchr(out, '.')) *dot = 0;
}

}  // namespace

// The constructor registers this object as the application in the shared framework state, which is
// how AfxGetApp and AfxWinMain find it. A null appName falls back to the program file's name.
CWinApp::CWinApp(LPCSTR appName)
    : m_hInstance(::GetModuleHandleA(nullptr)),
      m_lpCmdLine(nullptr),
      m_nCmdShow(SW_SHOWDEFAULT),
      m_pszAppName(m_strAppName),
      m_pMainWnd(nullptr),
      m_msgCur{},
      m_strRegistryKey{},
      m_strAppName{},
      m_ptCursorLast{-1, -1},
      m_nMsgLast(0) {
  if (appName) {
    // m_strAppName starts zeroed, so copying at most size - 1 bytes leaves it terminated.
    std::strncpy(m_strAppName, appName, sizeof m_strAppName - 1);
  } else {
    programName(m_strAppName, sizeof m_strAppName);
  }
  state().app = this;
}

CWinApp::~CWinApp() {
  // The shared pointer is cleared only while it still refers to this object, so destroying another
  // application object does not unregister the current one.
  if (state().app == this) state().app = nullptr;
}

void CWinApp::SetRegistryKey(LPCSTR key) {
  // A null key is stored as an empty string. Longer keys are cut to the buffer and terminated.
  std::strncpy(m_strRegistryKey, key ? key : "", sizeof m_strRegistryKey - 1);
  m_strRegistryKey[sizeof m_strRegistryKey - 1] = 0;
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() { return TRUE; }

// Run alternates two phases. While the queue is empty and idle work is wanted, it calls OnIdle
// with a rising count until OnIdle returns FALSE. Then it pumps messages, and any message that
// IsIdleMessage accepts turns idle work back on with the count reset to 0. With the default
// OnIdle, that means at most two OnIdle calls (0 and 1) per idle period.
int CWinApp::Run() {
  BOOL idle = TRUE;
  LONG idleCount = 0;
  for (;;) {
    while (idle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
      if (!OnIdle(idleCount++)) idle = FALSE;
    // The loop drains the queue and then goes back to the idle phase. If idle is FALSE there, the
    // next PumpMessage waits inside GetMessageA.
    do {
      // PumpMessage fails on WM_QUIT. Run then ends with ExitInstance, whose value is the
      // program's result.
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        idle = TRUE;
        idleCount = 0;
      }
    } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinApp::PumpMessage() {
  // GetMessageA returns 0 for WM_QUIT, which ends the run loop.
  if (!::GetMessageA(&m_msgCur, nullptr, 0, 0)) return FALSE;
  // A window that claims the message in PreTranslateMessage keeps it from being translated and
  // dispatched.
  if (!PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageA(&m_msgCur);
  }
  return TRUE;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  // From the message's window up to its top-level window.
  for (HWND h = msg->hwnd; h; h = (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr) {
    CWnd* wnd = CWnd::FromHandle(h);
    if (wnd && wnd->PreTranslateMessage(msg)) return TRUE;
  }
  return FALSE;
}

// Count 0 returns TRUE to ask for one more call, and count 1 returns FALSE to end idle work.
BOOL CWinApp::OnIdle(LONG count) { return count < 1; }

// After WM_QUIT, wParam holds the code given to PostQuitMessage. m_msgCur starts zeroed, so before
// any message this yields 0.
int CWinApp::ExitInstance() { return int(m_msgCur.wParam); }

BOOL CWinApp::IsIdleMessage(MSG* msg) {
  if (msg->message == WM_MOUSEMOVE) {
    // A mouse move at the same point as the last one does not restart idle work. For two
    // WM_MOUSEMOVE messages at (10, 20), the first returns TRUE and the second FALSE.
    if (m_nMsgLast == msg->message && m_ptCursorLast.x == msg->pt.x && m_ptCursorLast.y == msg->pt.y)
      return FALSE;
    m_ptCursorLast = msg->pt;
    m_nMsgLast = msg->message;
    return TRUE;
  }
  // 0x0118: the caret's blink timer.
  return msg->message != WM_PAINT && msg->message != 0x0118;
}

CWinApp* AfxGetApp() { return state().app; }

CWnd* AfxGetMainWnd() {
  CWinApp* app = state().app;
  return app ? app->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
  CWinApp* app = state().app;
  // Without an application object, the executable's own module handle is returned.
  return app ? app->m_hInstance : ::GetModuleHandleA(nullptr);
}

void AfxPostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

void AfxEnableControlContainer() {}

// The application object must already exist when this runs. Its fields are filled from the
// arguments, then InitApplication, InitInstance and Run are called in that order. Failures return
// -1, except a failed InitInstance, which destroys any main window and returns ExitInstance's
// value.
int AfxWinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCmd) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  zqwin::catchOwnerSignals();
  // A null instance keeps the module handle taken in the constructor.
  if (instance) app->m_hInstance = instance;
  app->m_lpCmdLine = commandLine;
  app->m_nCmdShow = showCmd;
  if (!app->InitApplication()) return -1;
  if (!app->InitInstance()) {
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}
