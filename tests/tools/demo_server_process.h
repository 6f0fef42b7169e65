// The demo server program run as its users run it, in its own process, with clients speaking
// texts on loopback sockets. Every wait is on a socket or a pipe, bounded by a generous time-out.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "net/NetPacket.h"
#include "../net/net_test_util.h"

namespace toolstest {

// Generous: the ASan build on a busy machine is slow, and a wait only lasts this long on failure.
constexpr int kReplyWaitMs = 20000;

// A seed whose first deal pays (three of a kind), so a round lost or paid twice shows.
constexpr uint32_t kPayingSeed = 2;

class DemoServerProcess {
 public:
  ~DemoServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  // slot-server --demo on the book file with a fixed seed, up to its "port N" line.
  bool Start(const std::string& db, const std::string& log, uint32_t seed = kPayingSeed) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 1);
      const std::string program = std::string(ZQ_BIN_DIR) + "/slot-server";
      const std::string seedText = std::to_string(seed);
      ::execl(program.c_str(), program.c_str(), "--demo", "--db", db.c_str(), "--log", log.c_str(), "--seed",
              seedText.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    out_ = fds[0];
    std::string line;
    char ch = 0;
    while (line.find('\n') == std::string::npos) {
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, kReplyWaitMs) <= 0 || ::read(out_, &ch, 1) != 1) return false;
      line += ch;
    }
    port = static_cast<uint16_t>(std::atoi(line.c_str() + 5));
    return line.compare(0, 5, "port ") == 0 && port != 0;
  }

  void Signal(int sig) { ::kill(pid_, sig); }

  // Holds the program still until Resume: what reaches its sockets meanwhile is all there at its
  // next poll. True once it has stopped.
  bool Pause() {
    ::kill(pid_, SIGSTOP);
    int status = 0;
    if (::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status)) return true;
    pid_ = -1;
    return false;
  }
  void Resume() { ::kill(pid_, SIGCONT); }

  // The wait status once the program has ended (its stdout closes), -1 when it does not.
  int Wait() {
    char buf[256];
    for (;;) {
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, kReplyWaitMs) <= 0) return -1;
      if (::read(out_, buf, sizeof(buf)) <= 0) break;
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

  uint16_t port = 0;

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// A client of the program: texts out as scrambled frames, replies read back as texts.
class HallClient {
 public:
  bool Connect(uint16_t port) {
    socket_ = std::make_unique<nettest::RawSocket>();
    return socket_->Connect(port);
  }
  // A connection with socket buffers as small as the system allows, so a client that stops
  // reading backs its replies up into the server after a few of them.
  bool ConnectNarrow(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int size = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socket_ = std::make_unique<nettest::RawSocket>(fd);
    return ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  }
  nettest::RawSocket& peer() { return *socket_; }
  void Send(const std::string& text) { peer().Send(Frame(text)); }
  static std::vector<uint8_t> Frame(const std::string& text) {
    CNetPacket p(text.c_str(), int(text.size()) + 1);
    p.Scramble();
    return std::vector<uint8_t>(p.GetFrame(), p.GetFrame() + p.GetFrameLength());
  }
  // The next reply ("" when none comes).
  std::string Reply() {
    std::vector<uint8_t> head = peer().Read(5, kReplyWaitMs);
    if (head.size() < 5) return std::string();
    const int32_t len = int32_t(head[1] | head[2] << 8 | head[3] << 16 | uint32_t(head[4]) << 24);
    std::vector<uint8_t> body = peer().Read(size_t(len), kReplyWaitMs);
    head.insert(head.end(), body.begin(), body.end());
    CNetPacket p(head.data(), int(head.size()));
    if (p.GetPayloadLength() <= 0) return std::string();
    return reinterpret_cast<const char*>(p.GetFrame() + 5);
  }
  std::vector<std::string> Replies(size_t n) {
    std::vector<std::string> out;
    for (std::string r; out.size() < n && !(r = Reply()).empty();) out.push_back(r);
    return out;
  }
  // Closes the connection and returns once the server's system has taken its last bytes and its
  // end (a linger on close), whether or not the server has read them.
  void Close() {
    linger l{1, kReplyWaitMs / 1000};
    ::setsockopt(peer().fd(), SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    socket_.reset();
  }
  // Ends the connection with a reset, as a client that crashed or lost its network.
  void Reset() {
    linger l{1, 0};
    ::setsockopt(peer().fd(), SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    socket_.reset();
  }

 private:
  std::unique_ptr<nettest::RawSocket> socket_ = std::make_unique<nettest::RawSocket>();
};

}  // namespace toolstest
