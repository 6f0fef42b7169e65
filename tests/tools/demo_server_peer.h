// A raw client of a demo server running in this process, speaking texts: each text goes out as
// a scrambled frame and the server is stepped until it has taken it; replies come back
// unscrambled as the client reads them, with their bytes as sent kept in wire.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "SlotServer.h"
#include "net/NetPacket.h"
#include "../net/net_test_util.h"

namespace toolstest {

class DemoServerPeer {
 public:
  // Connects to the listening server and lets it accept.
  void Connect(CSlotServer& server) {
    server_ = &server;
    EXPECT_TRUE(peer.Connect(server.Port()));
    server.Step(2000);
  }
  void Send(const std::string& text) {
    CNetPacket p(text.c_str(), int(text.size()) + 1);
    p.Scramble();
    peer.Send(std::vector<uint8_t>(p.GetFrame(), p.GetFrame() + p.GetFrameLength()));
    for (size_t n = server_->Requests().size(); server_->Requests().size() == n && server_->Step(2000);) {
    }
  }
  // The next n replies (fewer when the server falls silent).
  std::vector<std::string> Replies(size_t n) {
    std::vector<std::string> out;
    while (out.size() < n) {
      std::vector<uint8_t> head = peer.Read(5, 500);
      if (head.size() < 5) break;
      const int32_t len = int32_t(head[1] | head[2] << 8 | head[3] << 16 | uint32_t(head[4]) << 24);
      std::vector<uint8_t> body = peer.Read(size_t(len), 500);
      head.insert(head.end(), body.begin(), body.end());
      wire.insert(wire.end(), head.begin(), head.end());
      CNetPacket p(head.data(), int(head.size()));
      if (p.GetPayloadLength() <= 0) break;
      out.emplace_back(reinterpret_cast<const char*>(p.GetFrame() + 5));
    }
    return out;
  }
  bool NoMoreReplies() { return peer.Read(1, 100).empty(); }

  nettest::RawSocket peer;
  std::vector<uint8_t> wire;

 private:
  CSlotServer* server_ = nullptr;
};

inline std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The credits a 1521 confirms.
inline int64_t CreditsOf(const std::string& reply1521) { return std::atoll(Words(reply1521).at(3).c_str()); }

}  // namespace toolstest
