// SIGTERM and SIGINT: the process is being ended by its owner. The next pump turn sends
// WM_ENDSESSION (TRUE) to every top-level window, as a session end does, and then the process
// ends by the signal. A second signal, or a window thread that does not pump again within the
// grace period, ends it at once.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "window/state.h"

namespace zqwin {

namespace {

// Long enough for the window thread to say goodbye to its peers (a tenth of it is usual), short
// enough that the owner sees the process gone well within two seconds.
constexpr int kGraceMs = 1000;

volatile sig_atomic_t g_signal = 0;  // the first signal caught, 0 before
std::atomic<bool> g_ending{false};   // the window thread has begun ending the process
int g_wakeFd[2] = {-1, -1};
pid_t g_installedIn = 0;

// Ends the process by `sig` with its default action, as if it had never been caught.
void dieBy(int sig) {
  signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  sigprocmask(SIG_UNBLOCK, &one, nullptr);
  kill(getpid(), sig);
  _exit(128 + sig);
}

// Async-signal-safe: a flag and a byte for the watchdog.
void onSignal(int sig) {
  if (g_signal != 0) dieBy(sig);
  g_signal = sig;
  const int saved = errno;
  const char b = 1;
  if (write(g_wakeFd[1], &b, 1) < 0) {
  }
  errno = saved;
}

// Waits for the first signal, then gives the window thread the grace period.
void* watchdog(void*) {
  // A byte without a signal here came from a forked child that shares the pipe.
  char b;
  do {
    if (read(g_wakeFd[0], &b, 1) < 0 && errno != EINTR) return nullptr;
  } while (g_signal == 0);
  pollfd p{g_wakeFd[0], POLLIN, 0};
  while (poll(&p, 1, kGraceMs) < 0 && errno == EINTR) {
  }
  dieBy(g_signal);
  return nullptr;
}

void catchSignal(int sig) {
  struct sigaction old {};
  sigaction(sig, nullptr, &old);
  // An owner that started the process with the signal ignored keeps it ignored.
  if (old.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void catchOwnerSignals() {
  // Once per process; a forked child starts its own watchdog.
  if (g_installedIn == getpid()) return;
  if (pipe2(g_wakeFd, O_CLOEXEC) != 0) return;
  pthread_t t;
  sigset_t all, old;
  sigfillset(&all);
  // The watchdog takes no signal itself: the handler runs on a thread that can pump.
  pthread_sigmask(SIG_SETMASK, &all, &old);
  const int made = pthread_create(&t, nullptr, watchdog, nullptr);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (made != 0) {
    close(g_wakeFd[0]);
    close(g_wakeFd[1]);
    return;
  }
  pthread_detach(t);
  g_installedIn = getpid();
  catchSignal(SIGTERM);
  catchSignal(SIGINT);
}

void endIfOwnerSignalled() {
  const int sig = g_signal;
  if (sig == 0 || g_ending.exchange(true)) return;
  const std::vector<HWND> tops = state().topLevel;
  for (HWND h : tops)
    if (find(h)) send(h, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
  std::fflush(nullptr);
  dieBy(sig);
}

}  // namespace zqwin
