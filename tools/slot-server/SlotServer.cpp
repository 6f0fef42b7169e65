/*
 * Serves loopback TCP clients from the caller's thread, one poll per Step. Each SClient owns a
 * non-blocking socket, a CNetChannel that cuts received bytes into request frames, and an out
 * buffer of replies. Step writes, reads, hands each queued request to the mode and drops clients
 * whose replies stop moving. The mode answers through SendText, SendRaw and CloseClient, which act
 * on the client m_nCurrent names; it is set before each mode call. Drop only closes a socket, and
 * Reap later removes the client and tells the mode.
 */
#include "SlotServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "ServerMode.h"
#include "net/NetChannel.h"
#include "net/NetPacket.h"

using Clock = std::chrono::steady_clock;

// id is never reused; fd -1 marks a dropped connection waiting for Reap.
struct CSlotServer::SClient {
  int id = 0;
  int fd = -1;
  CNetChannel channel;
  // Replies not yet taken by the socket: out[sent..].
  std::vector<uint8_t> out;
  size_t sent = 0;
  // Set on queueing into an empty buffer and on each send that takes bytes; the flush time-out
  // counts from here.
  Clock::time_point lastProgress;
  // Set by CloseClient: reading stops, and the socket is dropped once out drains.
  bool closing = false;

  size_t Pending() const { return out.size() - sent; }
};

CSlotServer::CSlotServer(CServerMode& mode) : m_Mode(mode) {}

CSlotServer::~CSlotServer() {
  for (auto& c : m_Clients)
    if (c->fd >= 0) ::close(c->fd);
  if (m_nListen >= 0) ::close(m_nListen);
}

bool CSlotServer::Listen(uint16_t port, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + std::strerror(errno);
    if (m_nListen >= 0) ::close(m_nListen);
    m_nListen = -1;
    return false;
  };
  m_nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (m_nListen < 0) return fail("socket");
  int on = 1;
  ::setsockopt(m_nListen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(m_nListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) return fail("bind");
  if (::listen(m_nListen, 16) != 0) return fail("listen");
  socklen_t len = sizeof(addr);
  // With port 0 the kernel chose the port, so it is read back.
  if (::getsockname(m_nListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return fail("getsockname");
  m_nPort = ntohs(addr.sin_port);
  return true;
}

bool CSlotServer::HasClient() const {
  return std::any_of(m_Clients.begin(), m_Clients.end(), [](const auto& c) { return c->fd >= 0; });
}

CSlotServer::SClient* CSlotServer::Current() {
  for (auto& c : m_Clients)
    if (c->id == m_nCurrent) return c.get();
  return nullptr;
}

bool CSlotServer::Step(int waitMs) {
  std::vector<pollfd> fds;
  std::vector<SClient*> polled;
  const Clock::time_point now = Clock::now();
  int live = 0;
  for (auto& c : m_Clients) {
    if (c->fd < 0) continue;
    ++live;
    short events = 0;
    // A client with a full backlog of replies is not read, so its further requests wait in the
    // socket.
    const bool paused = c->Pending() >= kPauseReadingBytes;
    if (!c->closing && !paused) events |= POLLIN;
    if (c->Pending() > 0) {
      events |= POLLOUT;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          c->lastProgress + std::chrono::milliseconds(m_nFlushTimeoutMs) - now);
      // The wait ends by the earliest flush deadline: with a 5000 ms time-out and 4990 ms since
      // progress, a 1000 ms wait becomes 11 ms, and an overdue client gives 0.
      waitMs = std::max(0, std::min(waitMs, int(left.count()) + 1));
    }
    // Requests cut but not yet served (reading was paused) are served without waiting.
    if (!paused && !c->closing && c->channel.ReceiveQueueSize() > 0) waitMs = 0;
    fds.push_back(pollfd{c->fd, events, 0});
    polled.push_back(c.get());
  }
  const bool accepting = m_nListen >= 0 && live < m_Mode.MaxClients();
  if (accepting) fds.push_back(pollfd{m_nListen, POLLIN, 0});
  if (fds.empty()) return false;
  const int r = ::poll(fds.data(), static_cast<nfds_t>(fds.size()), waitMs);
  // A signal returns at once, so its handler's flag is seen.
  if (r < 0) return false;
  bool busy = r > 0;
  // fds[i] belongs to polled[i]; the listening socket, when polled, is last.
  for (size_t i = 0; i < polled.size(); ++i) {
    SClient& c = *polled[i];
    const short got = fds[i].revents;
    // Writing first can bring pending below the pause mark before the queue is served.
    if (got & POLLOUT) Write(c);
    // Hang-ups and errors go through recv as well, which then returns 0 or fails and drops the
    // client.
    if (c.fd >= 0 && (got & (POLLIN | POLLHUP | POLLERR))) ReadClient(c);
    if (c.fd >= 0 && c.channel.ReceiveQueueSize() > 0) {
      ServeQueued(c);
      busy = true;
    }
  }
  if (accepting && (fds.back().revents & POLLIN)) Accept();
  const Clock::time_point after = Clock::now();
  for (auto& c : m_Clients) {
    if (c->fd >= 0 && c->Pending() > 0 &&
        after - c->lastProgress >= std::chrono::milliseconds(m_nFlushTimeoutMs))
      Drop(*c);
  }
  // Drop only closes sockets; clients leave m_Clients here, once every SClient reference held in
  // this step is done with.
  Reap();
  return busy;
}

void CSlotServer::Accept() {
  int fd = ::accept4(m_nListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;
  // Each reply leaves at once: behind Nagle a second reply waited for the client's delayed
  // acknowledgement, a real-time wait that a client on the manual clock sees at random.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  auto c = std::make_unique<SClient>();
  c->id = ++m_nConnections;
  c->fd = fd;
  m_Clients.push_back(std::move(c));
  // The new connection becomes current before OnConnected, so a greeting the mode sends reaches
  // it.
  m_nCurrent = m_nConnections;
  m_Mode.OnConnected(*this);
}

void CSlotServer::ReadClient(SClient& c) {
  CNetChannel& ch = c.channel;
  if (ch.ReceiveSpace() <= 0) {
    // A frame larger than the whole buffer can never be cut.
    Drop(c);
    return;
  }
  const ssize_t got = ::recv(c.fd, ch.ReceiveTail(), static_cast<size_t>(ch.ReceiveSpace()), 0);
  // Interrupted or nothing there yet: the next step tries again.
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // 0 means the peer closed its end.
  if (got <= 0) {
    Drop(c);
    return;
  }
  ch.AddReceived(static_cast<int>(got));
  // Unlike the client, the server cuts everything it can at once.
  while (ch.GetReceiveCount() >= 5) {
    if (ch.CutFrame() < 0) break;
  }
}

void CSlotServer::ServeQueued(SClient& c) {
  CNetChannel& ch = c.channel;
  char text[CNetPacket::kMaxBuildPayload + 1];
  m_nCurrent = c.id;
  // Serving stops once replies reach the pause mark; the rest stays queued and Step serves it
  // after writes drain.
  while (ch.ReceiveQueueSize() > 0 && c.fd >= 0 && !c.closing && c.Pending() < kPauseReadingBytes) {
    int len = ch.PopReceived(text, CNetPacket::kMaxBuildPayload);
    // PopReceived writes at most kMaxBuildPayload bytes, so the extra byte holds the zero; the
    // request string ends at its first zero.
    text[len] = 0;
    std::string request(text);
    m_Requests.push_back(request);
    m_Mode.OnRequest(*this, request);
  }
}

void CSlotServer::Write(SClient& c) {
  while (c.fd >= 0 && c.Pending() > 0) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
    const ssize_t sent = ::send(c.fd, c.out.data() + c.sent, c.Pending(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      c.sent += size_t(sent);
      c.lastProgress = Clock::now();
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno == EAGAIN) break;
    Drop(c);
    return;
  }
  // Emptying the buffer keeps out from growing across replies; a closing client ends here after
  // its last byte.
  if (c.Pending() == 0) {
    c.out.clear();
    c.sent = 0;
    if (c.closing && c.fd >= 0) Drop(c);
  }
}

void CSlotServer::Queue(SClient& c, const uint8_t* data, size_t count) {
  if (c.fd < 0 || count == 0) return;
  // The time-out counts from the last progress: a slow reader is served, a stopped one dropped.
  if (c.Pending() == 0) c.lastProgress = Clock::now();
  c.out.insert(c.out.end(), data, data + count);
  Write(c);
  // Past kMaxPendingBytes the client is dropped rather than buffering more.
  if (c.Pending() > kMaxPendingBytes) Drop(c);
}

void CSlotServer::SendText(const std::string& text) {
  SClient* c = Current();
  if (!c || c->fd < 0) return;
  CNetChannel& ch = c->channel;
  // Size plus one sends the terminating zero as part of the payload.
  ch.QueueSend(text.c_str(), static_cast<int>(text.size()) + 1);
  ch.PackSendBuffer();
  Queue(*c, ch.SendData(), size_t(ch.GetSendWaiting()));
  // The channel's copy is discarded once it is in out, so the channel holds nothing between
  // replies.
  ch.RemoveSent(ch.GetSendWaiting());
}

void CSlotServer::SendRaw(const std::vector<uint8_t>& bytes) {
  // Bytes go out unframed, exactly as given.
  if (SClient* c = Current()) Queue(*c, bytes.data(), bytes.size());
}

bool CSlotServer::Gone(int client) {
  for (auto& c : m_Clients) {
    if (c->id != client) continue;
    if (c->fd < 0) return true;
    // Zero time-out, so only the present state is read; POLLRDHUP reports a peer that closed its
    // end before the server read it.
    pollfd p{c->fd, POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
  }
  // An id no longer in m_Clients was already reaped.
  return true;
}

void CSlotServer::CloseClient() {
  SClient* c = Current();
  if (!c || c->fd < 0) return;
  c->closing = true;
  // Otherwise Write drops it once out is empty.
  if (c->Pending() == 0) Drop(*c);
}

void CSlotServer::CloseAll() {
  for (auto& c : m_Clients) Drop(*c);
  Reap();
}

void CSlotServer::Drop(SClient& c) {
  if (c.fd < 0) return;
  ::close(c.fd);
  c.fd = -1;
}

void CSlotServer::Reap() {
  // The mode hears of each end once, after the socket is closed; a reply it sends then goes nowhere.
  for (size_t i = 0; i < m_Clients.size();) {
    if (m_Clients[i]->fd >= 0) {
      ++i;
      continue;
    }
    std::unique_ptr<SClient> gone = std::move(m_Clients[i]);
    m_Clients.erase(m_Clients.begin() + long(i));
    // m_nCurrent is set before the call, and i is not advanced because erase moved the next client
    // into it.
    m_nCurrent = gone->id;
    m_Mode.OnDisconnected(*this);
  }
}
