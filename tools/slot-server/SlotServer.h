// A game server for loopback speaking the client's framed protocol. It runs on its caller's
// thread: Step polls every socket once and answers through the mode. Each connection has its own
// framing and write buffer on a non-blocking socket, so a client that stops reading or sends
// slowly holds up only itself; the mode says how many clients it serves at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNetChannel;
class CServerMode;

class CSlotServer {
 public:
  explicit CSlotServer(CServerMode& mode);
  ~CSlotServer();
  CSlotServer(const CSlotServer&) = delete;
  CSlotServer& operator=(const CSlotServer&) = delete;

  // Listens on 127.0.0.1; port 0 picks a free one (see Port).
  bool Listen(uint16_t port, std::string* error);
  uint16_t Port() const { return m_nPort; }

  // Waits at most waitMs of real time for activity, then accepts, reads, answers and writes.
  // Returns true when something happened.
  bool Step(int waitMs);

  // True while some connection is open.
  bool HasClient() const;
  // A client that takes none of its pending replies for this long (real time) is dropped, so a
  // client that stops reading cannot hold the server or the test driving it.
  void SetFlushTimeout(int ms) { m_nFlushTimeoutMs = ms; }
  int Connections() const { return m_nConnections; }
  // Every request received, in order, over all connections.
  const std::vector<std::string>& Requests() const { return m_Requests; }

  // The connection the mode is being called for: a number unique over the server's life.
  int Client() const { return m_nCurrent; }
  // Actions of the mode on that connection.
  void SendText(const std::string& text);
  void SendRaw(const std::vector<uint8_t>& bytes);
  // True when that connection is closed or its peer has hung up (reset or closed its end), even
  // if the server has not read that yet.
  bool Gone(int client);
  // Closes it once its pending replies are out.
  void CloseClient();
  // Ends every connection now, each reported to the mode as gone (the server is shutting down).
  void CloseAll();

  // Replies waiting beyond this stop the reading of a client's requests until they drain;
  // beyond the hard bound the client is dropped.
  static constexpr size_t kPauseReadingBytes = 64 * 1024;
  static constexpr size_t kMaxPendingBytes = 4 * 1024 * 1024;

 private:
  struct SClient;
  void Accept();
  void ReadClient(SClient& c);
  void ServeQueued(SClient& c);
  void Write(SClient& c);
  void Queue(SClient& c, const uint8_t* data, size_t count);
  void Drop(SClient& c);
  // Reports closed connections to the mode and forgets them.
  void Reap();
  SClient* Current();

  CServerMode& m_Mode;
  int m_nListen = -1;
  uint16_t m_nPort = 0;
  int m_nConnections = 0;
  int m_nCurrent = 0;
  int m_nFlushTimeoutMs = 5000;
  std::vector<std::unique_ptr<SClient>> m_Clients;
  std::vector<std::string> m_Requests;
};
