// The owner ends the client: SIGTERM and SIGINT to a client in the middle of a round. The client
// runs in a process of its own (this test program started again for the one disabled case
// below), the scripted server here; the times are real ones, waited for without fixed sleeps.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "shell_harness.h"
#include "x_server.h"

extern char** environ;

namespace shelltest {
namespace {

constexpr const char* kPortVar = "ZQ_SIGNAL_TEST_PORT";
constexpr const char* kReadyFdVar = "ZQ_SIGNAL_TEST_READY_FD";
constexpr const char* kStuckVar = "ZQ_SIGNAL_TEST_STUCK";
constexpr const char* kClientCase = "SignalledClient.DISABLED_PlaysARoundUntilSignalled";

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The client's side, run only in the process the tests below start.
class SignalledClient : public ShellTest {};

TEST_F(SignalledClient, DISABLED_PlaysARoundUntilSignalled) {
  const char* port = std::getenv(kPortVar);
  const char* readyFd = std::getenv(kReadyFdVar);
  ASSERT_TRUE(port && readyFd);
  const int ready = std::atoi(readyFd);
  const bool stuck = std::getenv(kStuckVar) != nullptr;
  if (XServerRequired()) {
    ASSERT_FALSE(zqIsHeadless()) << "no X server, though its CTest entry started one";
  }
  bool told = false;
  observe = [&] {
    if (!g_bGameReady || !g_pSlotGame) return;
    if (!told) {
      // A round runs: the close box is refused from now on.
      g_pSlotGame->m_nTurntableState = 1;
      PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
      told = true;
    } else if (IsWindow(g_hMainWnd) && write(ready, "r", 1) == 1) {
      // The close was handled and refused; a window thread that never pumps again, if asked for.
      while (stuck) pause();
    }
  };
  OpenLobby();
  WriteMarker(ConnectString(uint16_t(std::atoi(port))) + "\n");
  RunClient();
  ADD_FAILURE() << "the client ended by itself";
}

class SignalTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    child_ = 0;
    if (ready_ >= 0) close(ready_);
    ready_ = -1;
    server_.reset();
    mode_.reset();
  }

  // Starts the client against the scripted server and steps the server until the client is in
  // a round.
  void StartInARound(bool stuck) {
    std::vector<SScriptStep> steps;
    std::string error;
    ASSERT_TRUE(CServerScript::Parse(std::string(kJoinScript) + "silent\n", &steps, &error)) << error;
    mode_ = std::make_unique<CScriptMode>(std::move(steps));
    server_ = std::make_unique<CSlotServer>(*mode_);
    ASSERT_TRUE(server_->Listen(0, &error)) << error;

    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    ready_ = fds[0];
    // Everything the child needs is made before the fork: only exec follows it.
    std::vector<std::string> env{std::string(kPortVar) + "=" + std::to_string(server_->Port()),
                                 std::string(kReadyFdVar) + "=" + std::to_string(fds[1]),
                                 "TMPDIR=" + dir_.path()};
    if (stuck) env.push_back(std::string(kStuckVar) + "=1");
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self(4096, '\0');
    self.resize(size_t(std::max<ssize_t>(readlink("/proc/self/exe", self.data(), self.size()), 0)));
    std::string filter = std::string("--gtest_filter=") + kClientCase;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
    log_ = dir_.file("client.log");
    const int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(out, 0);
    child_ = fork();
    if (child_ == 0) {
      dup2(out, 1);
      dup2(out, 2);
      fcntl(fds[1], F_SETFD, 0);
      execve(argv[0], argv, envp.data());
      _exit(127);
    }
    close(out);
    close(fds[1]);
    ASSERT_GT(child_, 0);

    const Clock::time_point start = Clock::now();
    pollfd p{ready_, POLLIN, 0};
    while (poll(&p, 1, 0) == 0 && SecondsSince(start) < 60) server_->Step(10);
    ASSERT_TRUE(p.revents & POLLIN) << "the client did not reach a round\n" << ReadFileText(log_);
  }

  // Steps the server until the client has ended (at most ten seconds); its wait status.
  int AwaitEnd() {
    const Clock::time_point start = Clock::now();
    int status = 0;
    pid_t got = 0;
    while ((got = waitpid(child_, &status, WNOHANG)) == 0 && SecondsSince(start) < 10) server_->Step(5);
    if (got == child_) child_ = 0;
    // What the client wrote last reaches the server.
    for (int i = 0; i < 20 && server_->Step(50); ++i) {
    }
    return got > 0 ? status : -1;
  }

  // Waits until the child has taken `sig` (it is no longer pending for the process).
  bool Taken(int sig) const {
    const Clock::time_point start = Clock::now();
    const std::string status = "/proc/" + std::to_string(child_) + "/status";
    while (SecondsSince(start) < 10) {
      const std::string text = ReadFileText(status);
      const size_t at = text.find("ShdPnd:");
      if (at == std::string::npos) return false;
      const unsigned long long pending = std::strtoull(text.c_str() + at + 7, nullptr, 16);
      if (!(pending & (1ull << (sig - 1)))) return true;
      server_->Step(1);
    }
    return false;
  }

  int Quits() const {
    int n = 0;
    for (const std::string& r : server_->Requests()) n += r == "1599 quit";
    return n;
  }

  ScratchDir dir_;
  std::unique_ptr<CScriptMode> mode_;
  std::unique_ptr<CSlotServer> server_;
  pid_t child_ = 0;
  int ready_ = -1;
  std::string log_;
};

TEST_F(SignalTest, TermAndInterruptEndAClientInARoundWithinTwoSecondsAfterOneQuit) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    TearDown();
    StartInARound(false);
    const Clock::time_point sent = Clock::now();
    ASSERT_EQ(kill(child_, sig), 0);
    const int status = AwaitEnd();
    const double seconds = SecondsSince(sent);
    EXPECT_LT(seconds, 2.0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status << "\n" << ReadFileText(log_);
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(Quits(), 1);
    EXPECT_EQ(server_->Requests().back(), "1599 quit");
  }
}

TEST_F(SignalTest, AClientThatNoLongerPumpsIsEndedByTheSignalAloneAndAtOnceByASecond) {
  // A second signal ends the process itself, by its own kind; alone the first one does, later.
  const std::vector<std::vector<int>> cases{{SIGTERM}, {SIGTERM, SIGINT}};
  for (const std::vector<int>& signals : cases) {
    SCOPED_TRACE(signals.size());
    TearDown();
    StartInARound(true);
    const Clock::time_point sent = Clock::now();
    for (size_t i = 0; i < signals.size(); ++i) {
      // The second is sent once the first was taken.
      if (i > 0) {
        ASSERT_TRUE(Taken(signals[i - 1]));
      }
      ASSERT_EQ(kill(child_, signals[i]), 0);
    }
    const int status = AwaitEnd();
    EXPECT_LT(SecondsSince(sent), 2.0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status << "\n" << ReadFileText(log_);
    EXPECT_EQ(WTERMSIG(status), signals.back());
    EXPECT_EQ(Quits(), 0) << "a stuck window thread says no goodbye";
  }
}

}  // namespace
}  // namespace shelltest
