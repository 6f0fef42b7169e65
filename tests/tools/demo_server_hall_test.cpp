// The demo server program serving a hall: players at once, each in a session of their own, and
// no bet lost or paid twice whichever way a session or the server ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/socket.h>

#include <cerrno>
#include <csignal>
#include <iterator>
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
  // ann asks and asks and reads nothing. The server, holding what she does not take, stops
  // reading her, and her socket takes no more.
  const int fd = ann.client.peer().fd();
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::vector<uint8_t> burst;
  for (int i = 0; i < 1000; ++i) {
    const std::vector<uint8_t> f = HallClient::Frame("503 hello");
    burst.insert(burst.end(), f.begin(), f.end());
  }
  size_t flooded = 0;
  // Asks while her socket takes it: true once the server hangs up on her, false after waitMs
  // without room. A server that falls behind for a moment looks stuck, then reads on, and its
  // replies may all fit the kernel's buffers: asking on until the hang-up leaves no doubt. More
  // than the buffers and the server's bound could hold means it reads her without end.
  auto ask = [&](int waitMs) {
    for (size_t at = 0; flooded < 64 * 1024 * 1024;) {
      const ssize_t n = ::send(fd, burst.data() + at, burst.size() - at, MSG_NOSIGNAL);
      if (n > 0) {
        flooded += size_t(n);
        at = (at + size_t(n)) % burst.size();
        continue;
      }
      if (n < 0 && errno != EAGAIN) return true;
      pollfd p{fd, POLLOUT | POLLRDHUP, 0};
      if (::poll(&p, 1, waitMs) <= 0) return false;
      if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return true;
    }
    ADD_FAILURE() << flooded << " bytes asked and still read";
    return false;
  };
  ask(2000);  // until her socket takes no more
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
  EXPECT_TRUE(ask(kReplyWaitMs)) << flooded << " bytes asked";
  ann.client.Reset();
  EXPECT_EQ(ann.Join(server.port), 10000 - 5 + dealt);
}

// A machine of each kind of the hall, a bet it takes, and that bet as the book keeps it open.
struct SHallMachine {
  const char* kind;
  const char* slotType;
  int slot;
  int64_t bet;
  const char* kept;
};
const SHallMachine kHallMachines[] = {
    {"turntable", "1", 5, 30, "1 10 3"},
    {"poker", "3", 6, 15, "15"},
    {"mahjong", "4", 7, 40, "1 0 2 20 0 0"},
};

std::string LoginText(const SHallMachine& m, const std::string& user) {
  return std::string("1500 cs 0086 ") + m.slotType + " " + std::to_string(m.slot) + " " + user;
}
std::string BetText(const SHallMachine& m, const std::string& user) {
  return "1530 1 " + std::to_string(m.bet) + " 1 " + std::to_string(m.slot) + " " + user;
}
std::string AcceptedText(const SHallMachine& m) {
  return "1531 " + std::to_string(m.slot) + " 1 " + std::to_string(m.bet);
}

// What a book holds of a player: credits, the rounds recorded (count, bets, wins), open rounds with
// the session of the open one, and the player's last session.
struct SBookLines {
  int64_t credits = -1, rounds = 0, bets = 0, wins = 0, open = 0, openSession = -1, lastSession = -1;
};
SBookLines ReadBook(const std::string& path, const std::string& user) {
  SBookLines out;
  sqlite3* db = nullptr;
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_busy_timeout(db, kReplyWaitMs);
  const char* sql =
      "SELECT (SELECT credits FROM players WHERE user = ?1), (SELECT COUNT(*) FROM rounds WHERE user = ?1),"
      " (SELECT COALESCE(SUM(bet), 0) FROM rounds WHERE user = ?1),"
      " (SELECT COALESCE(SUM(win), 0) FROM rounds WHERE user = ?1),"
      " (SELECT COUNT(*) FROM open_rounds WHERE user = ?1),"
      " (SELECT session FROM open_rounds WHERE user = ?1), (SELECT MAX(id) FROM sessions WHERE user = ?1)";
  EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_bind_text(s, 1, user.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(s) == SQLITE_ROW) {
    out.credits = sqlite3_column_int64(s, 0);
    out.rounds = sqlite3_column_int64(s, 1);
    out.bets = sqlite3_column_int64(s, 2);
    out.wins = sqlite3_column_int64(s, 3);
    out.open = sqlite3_column_int64(s, 4);
    out.openSession = sqlite3_column_type(s, 5) == SQLITE_NULL ? -1 : sqlite3_column_int64(s, 5);
    out.lastSession = sqlite3_column_type(s, 6) == SQLITE_NULL ? -1 : sqlite3_column_int64(s, 6);
  } else {
    ADD_FAILURE() << path << ": " << sqlite3_errmsg(db);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// The player logs in, enters and bets on a new connection: the credits the entry confirms, and
// the bet's reply.
int64_t JoinAndBet(uint16_t port, const SHallMachine& m, const std::string& user, std::string* betReply) {
  HallClient c;
  if (!c.Connect(port)) return -1;
  c.Send(LoginText(m, user));
  EXPECT_EQ(c.Reply(), "1501 1");
  c.Send("1510 " + std::to_string(m.slot));
  const std::vector<std::string> entered = c.Replies(3);
  EXPECT_EQ(entered.size(), 3u);
  c.Send(BetText(m, user));
  *betReply = c.Reply();
  return entered.empty() ? -1 : CreditsOf(entered[0]);
}

// A player comes back at once on a new connection with login, entry and bet in one write, which
// the server reads in the same poll as the end of the last connection (closed, or after a quit).
// The server is then killed: its next start settles that round, and the player bets again.
TEST(DemoHall, ARoundBetOnAQuickComebackIsSettledByTheStartAfterAKill) {
  for (const SHallMachine& m : kHallMachines) {
    for (const bool quit : {false, true}) {
      SCOPED_TRACE(std::string(m.kind) +
                   (quit ? ", the last connection quit" : ", the last connection closed"));
      zqtest::ScratchDir dir;
      const std::string db = dir.file("book.db");
      const std::string slot = std::to_string(m.slot);
      {
        DemoServerProcess server;
        ASSERT_TRUE(server.Start(db, dir.file("first.log")));
        HallClient last, next;
        ASSERT_TRUE(last.Connect(server.port));
        last.Send(LoginText(m, "ann"));
        ASSERT_EQ(last.Reply(), "1501 1");
        last.Send("1510 " + slot);
        ASSERT_EQ(last.Replies(3).size(), 3u);
        ASSERT_TRUE(next.Connect(server.port));
        next.Send("503 hello");
        ASSERT_EQ(next.Reply(), "503 hello");

        ASSERT_TRUE(server.Pause());
        std::vector<uint8_t> burst;
        for (const std::string& text : {LoginText(m, "ann"), "1510 " + slot, BetText(m, "ann")}) {
          const std::vector<uint8_t> f = HallClient::Frame(text);
          burst.insert(burst.end(), f.begin(), f.end());
        }
        next.peer().Send(burst);
        if (quit) last.Send("1599 quit");
        last.Close();
        server.Resume();

        EXPECT_EQ(next.Reply(), "1501 1");
        const std::vector<std::string> entered = next.Replies(3);
        ASSERT_EQ(entered.size(), 3u);
        EXPECT_EQ(CreditsOf(entered[0]), 10000);
        EXPECT_EQ(next.Reply(), AcceptedText(m));
        // Answered in a later poll step than the one that reaped the last connection.
        next.Send("503 hello");
        ASSERT_EQ(next.Reply(), "503 hello");
        server.Signal(SIGKILL);
        EXPECT_TRUE(WIFSIGNALED(server.Wait()));
      }
      // The round is kept under the session that bet it, not the one that ended before it.
      const SBookLines killed = ReadBook(db, "ann");
      EXPECT_EQ(killed.open, 1);
      EXPECT_EQ(killed.openSession, killed.lastSession);
      DemoServerProcess server;
      ASSERT_TRUE(server.Start(db, dir.file("second.log"), 9));
      const SBookLines book = ReadBook(db, "ann");
      EXPECT_EQ(book.open, 0);
      EXPECT_EQ(book.bets, m.bet);
      EXPECT_EQ(book.credits, 10000 - m.bet + book.wins);
      std::string betReply;
      EXPECT_EQ(JoinAndBet(server.port, m, "ann", &betReply), book.credits);
      EXPECT_EQ(betReply, AcceptedText(m));
    }
  }
}

// A book of a server that kept a round under no session (0): a start settles it all the same, and
// the next start pays nothing more.
TEST(DemoHall, AStartSettlesARoundKeptWithoutASessionOnce) {
  zqtest::ScratchDir dir;
  const std::string db = dir.file("book.db");
  const std::string users[] = {"ann", "ben", "cy"};
  {
    CBalances book;
    std::string error;
    ASSERT_TRUE(book.Open(db, &error)) << error;
    for (size_t i = 0; i < std::size(kHallMachines); ++i) {
      const SHallMachine& m = kHallMachines[i];
      book.SetCredits(users[i], 10000 - m.bet);
      book.SetOpenRound(CBalances::SOpenRound{users[i], 0, m.slotType, m.slot, m.kept});
    }
  }
  SBookLines settled[std::size(kHallMachines)];
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    DemoServerProcess server;
    ASSERT_TRUE(server.Start(db, dir.file("start" + std::to_string(start) + ".log")));
    for (size_t i = 0; i < std::size(kHallMachines); ++i) {
      const SHallMachine& m = kHallMachines[i];
      SCOPED_TRACE(m.kind);
      const SBookLines book = ReadBook(db, users[i]);
      EXPECT_EQ(book.open, 0);
      EXPECT_EQ(book.bets, m.bet);
      EXPECT_EQ(book.credits, 10000 - m.bet + book.wins);
      if (start == 1) {
        settled[i] = book;
        continue;
      }
      EXPECT_EQ(book.rounds, settled[i].rounds);
      EXPECT_EQ(book.credits, settled[i].credits);
      std::string betReply;
      EXPECT_EQ(JoinAndBet(server.port, m, users[i], &betReply), book.credits);
      EXPECT_EQ(betReply, AcceptedText(m));
    }
  }
}

}  // namespace
}  // namespace toolstest
