// The demo server program serving a hall: players at once, each in a session of their own, and
// no bet lost or paid twice whichever way a session or the server ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "Balances.h"
#include "PokerHand.h"
#include "PokerTable.h"
#include "config_files.h"
#include "demo_server_peer.h"
#include "demo_server_process.h"

namespace toolstest {
namespace {

// A player at one of the hall's poker machines (slot type 3, bet unit 5).
class PokerPlayer {
 public:
  PokerPlayer(const std::string& user, int slot) : user_(user), slot_(std::to_string(slot)) {
    std::string error;
    EXPECT_TRUE(pays_.Load(ZQ_POKER_PAYTABLE_SOURCE, &error)) << error;
  }
  // Logs in and enters; the credits the entry confirms, -1 when refused.
  int64_t Join(uint16_t port, bool narrow = false) {
    if (!(narrow ? client.ConnectNarrow(port) : client.Connect(port))) return -1;
    client.Send("1500 cs 0086 3 " + slot_ + " " + user_);
    if (client.Reply() != "1501 1") return -1;
    client.Send("1510 " + slot_);
    const std::vector<std::string> r = client.Replies(3);
    return r.size() == 3 ? CreditsOf(r[0]) : -1;
  }
  void Bet(int64_t bet) {
    client.Send("1530 1 " + std::to_string(bet) + " 1 " + slot_ + " " + user_);
    EXPECT_EQ(client.Reply(), "1531 " + slot_ + " 1 " + std::to_string(bet));
    bet_ = bet;
  }
  // The deal; what the hand pays as dealt.
  int64_t Deal() {
    client.Send("1542 0");
    const std::vector<std::string> r = client.Replies(2);
    EXPECT_EQ(r.size(), 2u);
    if (r.size() != 2) return -1;
    const std::vector<std::string> w = Words(r[0]);
    EXPECT_EQ(w.size(), 15u) << r[0];
    if (w.size() != 15) return -1;
    SPokerCard cards[kPokerHandSize];
    for (int i = 0; i < kPokerHandSize; ++i) EXPECT_TRUE(ParsePokerCard(w[size_t(4 + i)].c_str(), &cards[i]));
    return pays_.Pay(RankPokerHand(cards)).pays * bet_;
  }
  // The draw with these holds: the win it shows, and the credits confirmed after it.
  void Draw(const char* holds, int64_t* win, int64_t* credits) {
    client.Send(std::string("1542 1 ") + holds);
    const std::vector<std::string> r = client.Replies(2);
    ASSERT_EQ(r.size(), 2u);
    *win = std::atoll(Words(r[0]).at(2).c_str());
    *credits = CreditsOf(r[1]);
  }

  HallClient client;

 private:
  std::string user_, slot_;
  CPokerPayTable pays_;
  int64_t bet_ = 0;
};

TEST(DemoHall, TwoPlayersPlayInterleavedRoundsBesideASlowSenderAndAPlayerLogsInOnce) {
  zqtest::ScratchDir dir;
  DemoServerProcess server;
  ASSERT_TRUE(server.Start(dir.file("book.db"), dir.file("server.log")));
  // cy sends the first bytes of her login and then nothing for a while.
  HallClient cy;
  ASSERT_TRUE(cy.Connect(server.port));
  const std::vector<uint8_t> login = HallClient::Frame("1500 cs 0086 3 8 cy");
  cy.peer().Send(std::vector<uint8_t>(login.begin(), login.begin() + 7));
  PokerPlayer ann("ann", 5), ben("ben", 6);
  int64_t annCredits = ann.Join(server.port), benCredits = ben.Join(server.port);
  ASSERT_EQ(annCredits, 10000);
  ASSERT_EQ(benCredits, 10000);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    const int64_t annBet = 5 * (1 + round % 3), benBet = 10;
    ann.Bet(annBet);
    ben.Bet(benBet);
    const int64_t annDealt = ann.Deal();
    ben.Deal();
    int64_t win = 0, credits = 0;
    ben.Draw("1 0 1 0 1", &win, &credits);
    benCredits += win - benBet;
    EXPECT_EQ(credits, benCredits);
    ann.Draw("1 1 1 1 1", &win, &credits);
    EXPECT_EQ(win, annDealt);
    annCredits += win - annBet;
    EXPECT_EQ(credits, annCredits);
  }
  // ann's session is live: a second login of hers is refused, and taken once she has quit.
  PokerPlayer again("ann", 7);
  EXPECT_EQ(again.Join(server.port), -1);
  ann.client.Send("1599 quit");
  EXPECT_TRUE(ann.client.peer().PeerClosed(kReplyWaitMs));
  EXPECT_EQ(again.Join(server.port), annCredits);
  cy.peer().Send(std::vector<uint8_t>(login.begin() + 7, login.end()));
  EXPECT_EQ(cy.Reply(), "1501 1");
}

TEST(DemoHall, AClientResetBetweenDealAndDrawFindsItsRoundSettledWhenItComesBack) {
  zqtest::ScratchDir dir;
  DemoServerProcess server;
  ASSERT_TRUE(server.Start(dir.file("book.db"), dir.file("server.log")));
  // The server's first deal, whether it deals on the request or when settling.
  CPokerPayTable pays;
  std::string error;
  ASSERT_TRUE(pays.Load(ZQ_POKER_PAYTABLE_SOURCE, &error)) << error;
  CPokerTable table(pays, kPayingSeed);
  SPokerResult first;
  ASSERT_TRUE(table.Open("ann", 15) && table.Deal("ann", &first));
  const int64_t dealt = pays.Pay(first.hand).pays * 15;
  ASSERT_GT(dealt, 0);

  PokerPlayer ann("ann", 5);
  ASSERT_EQ(ann.Join(server.port), 10000);
  ann.Bet(15);
  // The deal asked for and the connection reset at once: the reply may find it gone.
  ann.client.Send("1542 0");
  ann.client.Reset();
  // Back at once, maybe before the server has read the reset: the round is paid as dealt.
  EXPECT_EQ(ann.Join(server.port), 10000 - 15 + dealt);
  ann.Bet(5);
  EXPECT_GE(ann.Deal(), 0);
}

// The server ended between deal and draw, then started again on the same book.
void EndMidRound(int sig) {
  SCOPED_TRACE(sig);
  zqtest::ScratchDir dir;
  int64_t dealt = 0;
  {
    DemoServerProcess server;
    ASSERT_TRUE(server.Start(dir.file("book.db"), dir.file("first.log")));
    PokerPlayer ann("ann", 5);
    ASSERT_EQ(ann.Join(server.port), 10000);
    ann.Bet(10);
    dealt = ann.Deal();
    ASSERT_GT(dealt, 0);
    server.Signal(sig);
    const int status = server.Wait();
    if (sig == SIGKILL) {
      EXPECT_TRUE(WIFSIGNALED(status)) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
  }
  const int64_t settled = 10000 - 10 + dealt;
  // A second start, and a third: the round is paid once.
  for (const char* log : {"second.log", "third.log"}) {
    SCOPED_TRACE(log);
    DemoServerProcess server;
    ASSERT_TRUE(server.Start(dir.file("book.db"), dir.file(log), 9));
    PokerPlayer ann("ann", 5);
    EXPECT_EQ(ann.Join(server.port), settled);
    ann.client.Send("1599 quit");
    EXPECT_TRUE(ann.client.peer().PeerClosed(kReplyWaitMs));
  }
  CBalances book;
  std::string error;
  ASSERT_TRUE(book.Open(dir.file("book.db"), &error)) << error;
  EXPECT_TRUE(book.OpenRounds().empty());
  EXPECT_EQ(book.Credits("ann", 0), settled);
}

TEST(DemoHall, AServerTerminatedMidRoundPaysTheRoundAsDealt) { EndMidRound(SIGTERM); }

TEST(DemoHall, AServerKilledMidRoundPaysTheRoundAsDealtAtItsNextStart) { EndMidRound(SIGKILL); }

TEST(DemoHall, AClientThatStopsReadingHoldsUpOnlyItself) {
  zqtest::ScratchDir dir;
  DemoServerProcess server;
  ASSERT_TRUE(server.Start(dir.file("book.db"), dir.file("server.log")));
  PokerPlayer ann("ann", 5), ben("ben", 6);
  ASSERT_EQ(ann.Join(server.port, true), 10000);
  ann.Bet(5);
  const int64_t dealt = ann.Deal();
  // ann asks and asks and reads nothing, until her socket takes no more: the server, holding
  // what she does not take, has stopped reading her.
  const int fd = ann.client.peer().fd();
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::vector<uint8_t> burst;
  for (int i = 0; i < 1000; ++i) {
    const std::vector<uint8_t> f = HallClient::Frame("503 hello");
    burst.insert(burst.end(), f.begin(), f.end());
  }
  size_t flooded = 0;
  bool full = false;
  for (int i = 0; i < 2000 && !full; ++i) {
    for (size_t sent = 0; sent < burst.size();) {
      const ssize_t n = ::send(fd, burst.data() + sent, burst.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += size_t(n);
        flooded += size_t(n);
        continue;
      }
      ASSERT_EQ(errno, EAGAIN);
      // Full for as long as a whole reply wait: the server has stopped reading her.
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 2000) <= 0) {
        full = true;
        break;
      }
    }
  }
  EXPECT_TRUE(full) << flooded << " bytes sent";
  // ben plays on meanwhile.
  int64_t credits = ben.Join(server.port);
  ASSERT_EQ(credits, 10000);
  for (int round = 0; round < 3; ++round) {
    ben.Bet(10);
    ben.Deal();
    int64_t win = 0, shown = 0;
    ben.Draw("0 0 0 0 0", &win, &shown);
    credits += win - 10;
    EXPECT_EQ(shown, credits);
  }
  // ann is dropped for taking nothing, and finds her round paid as dealt when she comes back.
  pollfd p{fd, POLLRDHUP, 0};
  EXPECT_EQ(::poll(&p, 1, kReplyWaitMs), 1);
  ann.client.Reset();
  EXPECT_EQ(ann.Join(server.port), 10000 - 5 + dealt);
}

}  // namespace
}  // namespace toolstest
