// A round left open as the book keeps it: each machine's round written as text and put back in a
// table of another run, which settles it as the first would have; and a book of the shape before
// open rounds were kept, opened with everything in it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "Balances.h"
#include "MahjongTable.h"
#include "PokerTable.h"
#include "TurntableTable.h"
#include "config_files.h"

namespace toolstest {
namespace {

TEST(OpenRound, APokerRoundIsPutBackAsDealtAndPaidAsDealt) {
  // The first table only opens the bet, so its saved text is just the bet; after the deal it
  // carries the dealt cards as well, and that later text is what the second table gets.
  CPokerPayTable pays;
  std::string error;
  ASSERT_TRUE(pays.Load(ZQ_POKER_PAYTABLE_SOURCE, &error)) << error;
  CPokerTable first(pays, 2);
  SPokerResult dealt;
  ASSERT_TRUE(first.Open("ann", 15));
  EXPECT_EQ(first.Saved("ann"), "15");
  ASSERT_TRUE(first.Deal("ann", &dealt));
  const std::string saved = first.Saved("ann");

  // Built with a different second argument from the first table, so the settled cards can only
  // equal the dealt ones if Settle uses the restored cards rather than dealing fresh ones.
  CPokerTable next(pays, 99);
  ASSERT_TRUE(next.Restore("ann", saved));
  EXPECT_EQ(next.Saved("ann"), saved);
  // A player who already has a round cannot get a second one restored over it.
  EXPECT_FALSE(next.Restore("ann", saved)) << "one round per player";
  SPokerResult settled;
  ASSERT_TRUE(next.Settle("ann", &settled));
  for (int i = 0; i < kPokerHandSize; ++i) EXPECT_EQ(settled.cards[i], dealt.cards[i]);
  // The win is the dealt hand's pays times the restored bet of 15; the greater-than check depends
  // on this deal making a paying hand.
  EXPECT_EQ(settled.win, pays.Pay(dealt.hand).pays * 15);
  EXPECT_GT(settled.win, 0);
  // Settling removes the round, so the saved text becomes empty.
  EXPECT_EQ(next.Saved("ann"), "");

  // A round bet but not dealt is dealt when settled.
  ASSERT_TRUE(next.Restore("bob", "10"));
  // A state holding only a bet has no cards yet, so Settle deals them and keeps the bet of 10.
  ASSERT_TRUE(next.Settle("bob", &settled));
  EXPECT_EQ(settled.bet, 10);

  // Refused states cover an empty text, a zero or negative bet, a non-number, too few or repeated
  // cards, an unknown card, six cards and trailing text; a refusal must leave no round behind.
  for (const char* bad : {"", "0", "-5", "x", "10 a0", "10 a0 a0 b0 c0 d0", "10 z9 b0 c0 d0 e0",
                          "10 a0 b0 c0 d0 e0 f0", "10 a0 b0 c0 d0 e0 x"}) {
    EXPECT_FALSE(next.Restore("cy", bad)) << bad;
    EXPECT_FALSE(next.HasRound("cy")) << bad;
  }
}

TEST(OpenRound, ATurntableRoundIsPutBackSpunOrNotAndPaysOnlyWhatItOwes) {
  CTurntablePayTable pays;
  std::string error;
  ASSERT_TRUE(pays.Load(ZQ_TURNTABLE_PAYTABLE_SOURCE, &error)) << error;
  for (const char* key : {"1", "2"}) {
    SCOPED_TRACE(key);
    const STurntableGame& game = *pays.Game(key);
    // The first spin of a seed that starts the bonus.
    std::unique_ptr<CTurntableTable> first;
    STurntableSpin spin;
    // Each seed gets a fresh table and one spin, until a spin starts the bonus or 4999 seeds have
    // been tried; the ASSERT after the loop fails the test if none did.
    for (uint32_t seed = 1; !spin.bonus && seed < 5000; ++seed) {
      first = std::make_unique<CTurntableTable>(pays, seed);
      // The last two arguments give a bet of 10 × 3 = 30, which Settle reports below.
      ASSERT_TRUE(first->Open("ann", key, 10, 3));
      ASSERT_TRUE(first->Spin("ann", &spin));
    }
    ASSERT_TRUE(spin.bonus);
    const std::string saved = first->Saved("ann");
    CTurntableTable next(pays, 7);
    ASSERT_TRUE(next.Restore("ann", saved));
    EXPECT_EQ(next.Saved("ann"), saved);
    // The restored round still holds its spin win; Settle then plays the bonus on top of it.
    EXPECT_EQ(next.SpinWin("ann"), spin.win);
    int64_t bet = 0, won = 0;
    bool jackpot = true;
    ASSERT_TRUE(next.Settle("ann", &bet, &won, &jackpot));
    EXPECT_EQ(bet, 30);
    EXPECT_FALSE(jackpot);
    bool isPrize = false;
    // The settled win, less the spin win, must equal one of the game's prizes times the bet of 30.
    for (int64_t prize : game.prizes) isPrize = isPrize || won - spin.win == prize * 30;
    EXPECT_TRUE(isPrize) << won << " after a spin of " << spin.win;

    // Not spun: the settlement spins it.
    ASSERT_TRUE(next.Restore("bob", std::string(key) + " 10 2"));
    // A round restored without a spin has no spin win yet; Settle spins it and reports a bet of 10
    // × 2 = 20.
    EXPECT_EQ(next.SpinWin("bob"), 0);
    ASSERT_TRUE(next.Settle("bob", &bet, &won, &jackpot));
    EXPECT_EQ(bet, 20);
  }
  CTurntableTable table(pays, 1);
  for (const char* bad :
       {"", "1", "1 10", "9 10 1", "1 0 1", "1 10 4", "1 10 1 5", "1 10 1 -5 0", "1 10 1 5 0 x"}) {
    EXPECT_FALSE(table.Restore("cy", bad)) << bad;
    EXPECT_FALSE(table.HasRound("cy")) << bad;
  }
}

TEST(OpenRound, AMahjongBetAndFreeGamesArePutBackAndPlayedOut) {
  CMahjongPayTable pays;
  std::string error;
  ASSERT_TRUE(pays.Load(ZQ_MAHJONG_PAYTABLE_SOURCE, &error)) << error;
  CMahjongTable first(pays, 3, 50000);
  int64_t charge = 0;
  const char* refusal = nullptr;
  EXPECT_EQ(first.Saved("ann"), "");
  // Open fills charge and refusal through the pointers; the saved text afterwards must not be
  // empty, unlike before the bet.
  ASSERT_TRUE(first.Open("ann", 40, 20, &charge, &refusal));
  const std::string saved = first.Saved("ann");
  EXPECT_NE(saved, "");

  CMahjongTable next(pays, 4, 50000);
  SMahjongMachine machine{50000, 0, 0};
  ASSERT_TRUE(next.Restore("ann", saved));
  EXPECT_EQ(next.Saved("ann"), saved);
  // Settle returns one result for each round it plays, so the bet and then any free games it won
  // come back in order.
  std::vector<SMahjongResult> played = next.Settle("ann", machine);
  ASSERT_GE(played.size(), 1u);
  EXPECT_EQ(played[0].bet, 40);
  EXPECT_FALSE(played[0].freeGame);

  // No open bet, two free games due: both played without charge.
  ASSERT_TRUE(next.Restore("bob", "0 0 3 20 2 0"));
  // This state has no open bet but two free games due; FreeGames reads that count from the
  // restored text.
  EXPECT_EQ(next.FreeGames("bob"), 2);
  played = next.Settle("bob", machine);
  ASSERT_GE(played.size(), 2u);
  for (const SMahjongResult& r : played) {
    EXPECT_TRUE(r.freeGame);
    EXPECT_EQ(r.bet, 0);
  }
  EXPECT_EQ(next.Saved("bob"), "");
  for (const char* bad :
       {"", "1 0 2 20 0", "1 0 4 20 0 0", "1 0 2 0 0 0", "1 0 2 20 -1 0", "1 0 2 20 0 9", "1 0 2 20 0 0 x"})
    EXPECT_FALSE(next.Restore("cy", bad)) << bad;
}

TEST(OpenRound, ABookOfTheOlderShapeOpensWithEverythingKept) {
  zqtest::ScratchDir dir;
  const std::string path = dir.file("book.db");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // This schema has no place for open rounds, so any open-round storage has to be added by Open
  // without losing these rows.
  const char* older =
      "CREATE TABLE players(user TEXT PRIMARY KEY, credits INTEGER NOT NULL);"
      "CREATE TABLE machines(slot_id INTEGER PRIMARY KEY, pool INTEGER NOT NULL,"
      " lamps INTEGER NOT NULL DEFAULT 0);"
      "CREATE TABLE sessions(id INTEGER PRIMARY KEY, user TEXT NOT NULL, slot_type TEXT NOT NULL,"
      " slot_id INTEGER NOT NULL, started INTEGER NOT NULL, ended INTEGER);"
      "CREATE TABLE rounds(id INTEGER PRIMARY KEY, session INTEGER NOT NULL, user TEXT NOT NULL,"
      " bet INTEGER NOT NULL, win INTEGER NOT NULL, jackpot INTEGER NOT NULL, at INTEGER NOT NULL);"
      "INSERT INTO players VALUES('alice', 8760);"
      "INSERT INTO machines VALUES(7, 61234, 3);"
      "INSERT INTO sessions VALUES(1, 'alice', '4', 7, strftime('%s','now'), NULL);"
      "INSERT INTO rounds VALUES(1, 1, 'alice', 60, 1500, 1, strftime('%s','now'));";
  ASSERT_EQ(sqlite3_exec(db, older, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  CBalances book;
  std::string error;
  ASSERT_TRUE(book.Open(path, &error)) << error;
  EXPECT_EQ(book.Credits("alice", 10000), 8760);
  EXPECT_EQ(book.Machine(7, 50000).pool, 61234);
  EXPECT_EQ(book.Machine(7, 50000).lamps, 3);
  // The top win and the jackpot count of this week come from the one inserted round, stamped with
  // the current time.
  EXPECT_EQ(book.WeekTopWin(), 1500);
  EXPECT_EQ(book.WeekJackpots(), 1);
  EXPECT_TRUE(book.OpenRounds().empty());
  // Writing an open round works on the upgraded book and can be read back.
  book.SetOpenRound(CBalances::SOpenRound{"alice", 1, "3", 7, "15"});
  ASSERT_EQ(book.OpenRounds().size(), 1u);
  EXPECT_EQ(book.OpenRounds()[0].state, "15");
}

}  // namespace
}  // namespace toolstest
