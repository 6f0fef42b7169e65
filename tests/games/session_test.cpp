// Whole sessions of each kind against the demo server on the manual clock: several hundred seeded
// rounds (wins, bonuses, free games, refusals) while the line now and then repeats a reply, brings
// one of another kind or holds the server's answers back past a count-in. Every round ends, the
// credits shown at rest are the server's total, and the exit works after the last round.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Balances.h"
#include "DemoMode.h"
#include "MahjongTable.h"
#include "PokerHand.h"
#include "TurntableTable.h"
#include "games/pieces/BonusPanel.h"
#include "games/pieces/StartPolePanel.h"
#include "slot_game_fixture.h"

namespace gamestest {
namespace {

constexpr char kUser[] = "183";
constexpr int64_t kStartCredits = 100000;
constexpr int kFrameMs = 30;
// A round that has not come back to rest after this many frames (three manual minutes) is stuck.
constexpr int kStuckFrames = 6000;

// The client's own panel styles, and a frame time the test sets (the effects step by it).
class SessionEngine : public CZqEngine {
 public:
  CZqUIPanel* UI_New_Register(CZqUIPanel* parent, std::string style) override {
    if (style == "start_pole") return parent ? new CStartPolePanel(parent) : nullptr;
    if (style == "bonus_panel") return parent ? new CBonusPanel(parent) : nullptr;
    return CZqEngine::UI_New_Register(parent, std::move(style));
  }
  void SetElapsed(DWORD dt) { m_dwElapsed = dt; }
};

// The demo server behind a line that meddles: some bets are refused before the demo sees them
// (the book then answers with its total), and some round requests reach the demo only seconds
// later, so their answers come after a count-in would have ended. Every reply the demo sends is
// logged, so the test can repeat it.
class MeddlingMode : public CServerMode {
 public:
  MeddlingMode(CDemoMode& demo, CBalances& book, uint32_t seed) : m_Demo(demo), m_Book(book), m_Rng(seed) {}
  void OnConnected(CSlotServer& server) override { m_Demo.OnConnected(server); }
  void OnDisconnected(CSlotServer& server) override { m_Demo.OnDisconnected(server); }
  void OnRequest(CSlotServer& server, const std::string& text) override {
    if (!m_Deferred.empty()) {
      m_Deferred.push_back(text);
      return;
    }
    if (text.rfind("1530 ", 0) == 0 && m_Rng() % 100 < 4) {
      ++refusals;
      server.SendText("1531 3 0 0");
      server.SendText("1521 " + std::string(kUser) + " 3 " +
                      std::to_string(m_Book.Credits(kUser, kStartCredits)));
      return;
    }
    const bool round = text.rfind("1540", 0) == 0 || text.rfind("1542", 0) == 0 || text.rfind("1550", 0) == 0;
    if (round && m_Rng() % 8 == 0) {
      ++deferrals;
      m_Deferred.push_back(text);
      m_nDueIn = 100 + static_cast<int>(m_Rng() % 100);
      return;
    }
    m_Demo.OnRequest(server, text);
  }
  // One frame of the test: deferred requests reach the demo when their time has come.
  void Tick(CSlotServer& server) {
    if (m_Deferred.empty() || --m_nDueIn > 0) return;
    std::vector<std::string> due;
    due.swap(m_Deferred);
    for (const std::string& text : due) m_Demo.OnRequest(server, text);
  }
  int refusals = 0;
  int deferrals = 0;

 private:
  CDemoMode& m_Demo;
  CBalances& m_Book;
  std::mt19937 m_Rng;
  std::vector<std::string> m_Deferred;
  int m_nDueIn = 0;
};

// The request a reply answers: a repeat that comes after the next such request went out would be
// an answer the client cannot tell from the right one, so it is not sent.
const char* AnsweredRequest(const std::string& reply) {
  if (reply.rfind("1531 ", 0) == 0) return "1530";
  if (reply.rfind("1541 ", 0) == 0) return "1540";
  if (reply.rfind("1543 ", 0) == 0) return "154";  // the luck (kind 2) or the deal and draw (kind 1)
  if (reply.rfind("1551 ", 0) == 0) return "1550";
  return nullptr;
}

struct Kind {
  const char* name;
  const char* slotType;
  const char* folder;  // UTF-8
  int kind;
  // Replies of the other kinds, as a line that mixes them up would bring them.
  std::vector<std::string> strays;
};

class SessionTest : public SlotGameTest {
 protected:
  CZqEngine* MakeEngine() override { return new SessionEngine; }
  void SetUp() override {
    SlotGameTest::SetUp();
    const std::string index = std::string(ZQ_BIN_DIR) + "/../data/demo/Data.Zqs";
    ASSERT_EQ(pack.Load(index.c_str()), 1) << index;
    engine->SetSource(&pack);
    std::string error;
    ASSERT_TRUE(turntablePays.Load(ZQ_TURNTABLE_PAYTABLE_SOURCE, &error)) << error;
    ASSERT_TRUE(pokerPays.Load(ZQ_POKER_PAYTABLE_SOURCE, &error)) << error;
    ASSERT_TRUE(mahjongPays.Load(ZQ_MAHJONG_PAYTABLE_SOURCE, &error)) << error;
    ASSERT_TRUE(book.Open(dir.file("book.db"), &error)) << error;
    log = std::tmpfile();
    ASSERT_NE(log, nullptr);
  }
  void TearDown() override {
    SlotGameTest::TearDown();
    meddler.reset();
    demo.reset();
    if (log) std::fclose(log);
  }

  void Start(const Kind& k, uint32_t seed) {
    rng.seed(seed);
    CDemoMode::SOptions options;
    options.startCredits = kStartCredits;
    options.turntablePays = &turntablePays;
    options.pokerPays = &pokerPays;
    options.mahjongPays = &mahjongPays;
    options.seed = seed;
    demo = std::make_unique<CDemoMode>(book, options, log);
    meddler = std::make_unique<MeddlingMode>(*demo, book, seed + 1);
    server = std::make_unique<CSlotServer>(*meddler);
    std::string error;
    ASSERT_TRUE(server->Listen(0, &error)) << error;
    NewGame();
    ASSERT_EQ(g_NetTask.InitTask(), 1);
    ASSERT_EQ(g_NetTask.ParseConnectString(
                  ("127.0.0.1 " + std::to_string(server->Port()) + " " + k.slotType + " 3 " + kUser).c_str()),
              1);
    ASSERT_EQ(g_NetTask.ConnectAndLogin(), 1);
    for (int i = 0; i < 40 && !g_NetTask.IsJoined(); ++i) {
      server->Step(50);
      g_NetTask.OnLoop(0);
    }
    ASSERT_EQ(g_NetTask.IsJoined(), 1);
    ASSERT_EQ(game->LoadGame(Gbk(k.folder).c_str()), 1);
    ASSERT_EQ(g_nGameType, k.kind);
    Settle();
    ASSERT_EQ(game->m_nShownCredits, kStartCredits);
  }

  // Server and client passes until the line is quiet (the server is not held back meanwhile).
  void Settle() {
    for (int i = 0; i < 6; ++i) {
      server->Step(0);
      Meddle(false);
      g_NetTask.OnLoop(0);
    }
  }

  // The demo's replies since the last look, from its log ("hh:mm:ss.mmm > text").
  std::vector<std::string> NewReplies() {
    std::vector<std::string> out;
    std::fflush(log);
    std::fseek(log, logRead, SEEK_SET);
    char line[2048];
    while (std::fgets(line, sizeof line, log)) {
      std::string text(line);
      if (!text.empty() && text.back() == '\n') text.pop_back();
      if (text.size() > 15 && text.compare(12, 3, " > ") == 0) out.push_back(text.substr(15));
    }
    logRead = std::ftell(log);
    std::fseek(log, 0, SEEK_END);
    return out;
  }

  // A reply now and then again, right behind the first or a little later; now and then one of
  // another kind.
  void Meddle(bool strays) {
    for (const std::string& reply : NewReplies()) {
      if (rng() % 12 != 0) continue;
      if (AnsweredRequest(reply) && rng() % 2 == 0) {
        later.push_back({reply, static_cast<int>(rng() % 150), server->Requests().size()});
      } else {
        server->SendText(reply);
        ++repeats;
      }
    }
    for (auto it = later.begin(); it != later.end();) {
      if (it->frames-- > 0) {
        ++it;
        continue;
      }
      const std::vector<std::string>& sent = server->Requests();
      bool answeredAgain = false;
      for (size_t i = it->requestsAt; i < sent.size(); ++i)
        answeredAgain = answeredAgain || sent[i].rfind(AnsweredRequest(it->text), 0) == 0;
      if (!answeredAgain) {
        server->SendText(it->text);
        ++repeats;
      }
      it = later.erase(it);
    }
    if (strays && !kind->strays.empty() && rng() % 250 == 0) {
      server->SendText(kind->strays[rng() % kind->strays.size()]);
      ++strayCount;
    }
  }

  // One frame: the server answers (unless it is held back), the line meddles, the client takes
  // one reply and the game steps.
  void Frame() {
    if (heldFrames > 0) {
      --heldFrames;
    } else {
      server->Step(0);
      // Now and then the server's answers wait longer than a count-in lasts.
      if (rng() % 300 == 0) {
        heldFrames = 110 + static_cast<int>(rng() % 100);
        ++holds;
      }
    }
    meddler->Tick(*server);
    Meddle(true);
    g_NetTask.OnLoop(0);
    zqAdvanceClock(kFrameMs);
    static_cast<SessionEngine*>(engine)->SetElapsed(kFrameMs * 10);
    game->Update(kFrameMs * 10);
    // What the rounds went through: bonus games, free games, wins counted in.
    if (game->m_bBonus || game->m_nTurntableState == 5) sawBonus = true;
    if (game->m_bFreeGames) sawFreeGames = true;
    if (game->m_nShownCredits < game->m_nCredits) sawWin = true;
  }

  int RoundState() const {
    switch (g_nGameType) {
      case 0:
        return game->m_nTurntableState;
      case 1:
        return game->m_nCardState;
      default:
        return game->m_nMahjongState;
    }
  }
  // Nothing runs and nothing is asked: the player's turn.
  bool AtRest() const {
    return RoundState() == 0 && !game->m_bBetPending && !game->m_bResultPending && !game->m_bBonusPending &&
           !game->IsAutoPlay() && game->m_nShownCredits == game->m_nCredits;
  }

  // The panel of that name that the player can see and reach: shown, enabled and in the screen's
  // tree of shown panels.
  static CZqUIPanel* Reachable(CZqUIPanel* from, const std::string& gbk) {
    for (CZqUIPanel* child : from->GetSubPanels()) {
      if (!child->IsVisible() || !child->IsEnable()) continue;
      if (gbk == child->GetName()) return child;
      if (CZqUIPanel* found = Reachable(child, gbk)) return found;
    }
    return nullptr;
  }
  // A click as the player makes it: only on a panel he can see and reach.
  bool Click(const char* utf8) {
    CZqUIPanel* panel = Reachable(game->GetMainUI(), Gbk(utf8));
    if (!panel) return false;
    game->OnUICmd(panel, ZQ_UIMSG_CLICK, 0);
    return true;
  }

  // The player at rest: a spin of the last bet, a bet chosen first, the maximum, or auto-play.
  void Play() {
    const unsigned r = rng() % 100;
    if (g_nGameType != 1 && r < 8) {
      const int count = 1 + static_cast<int>(rng() % 4);
      CZqUIPanel* more = Reachable(game->GetMainUI(), Gbk("加"));
      for (int i = 0; more && i < count; ++i) game->OnUICmd(more, ZQ_UIMSG_REPEAT, 0);
      Click("转动按钮");
    } else if (r < 25) {
      Click("最大按钮");
    } else if (r < 40) {
      Click("一倍按钮");
      Click("转动按钮");
    } else {
      Click("转动按钮");
    }
  }

  // What the player does while a round waits for him: a box to pick, cards to hold and draw, a
  // refused free game to spin again, the stop during auto-play.
  void Attend() {
    if (g_nGameType == 0 && game->m_nTurntableState == 3 && !game->m_bBonusPending && game->m_pBoxPanel &&
        game->m_pBoxPanel->IsEnable()) {
      static const char* const boxes[] = {"一号宝箱", "二号宝箱", "三号宝箱", "四号宝箱", "五号宝箱"};
      if (rng() % 20 == 0) Click(boxes[rng() % 5]);
    }
    if (g_nGameType == 1 && game->m_nCardState == 4 && !game->m_bDrawPending && rng() % 10 == 0) {
      for (int i = 0; i < 5; ++i)
        if (rng() % 3 == 0) Click(("HOLD" + std::to_string(i + 1)).c_str());
      Click("转动按钮");
    }
    if (game->IsAutoPlay() && rng() % 400 == 0) Click("停止");
  }

  void RunSession(const Kind& k, uint32_t seed, int rounds) {
    kind = &k;
    Start(k, seed);
    int played = 0, waited = 0, checks = 0;
    while (played < rounds) {
      Frame();
      if (!AtRest() || heldFrames > 0) {
        Attend();
        ASSERT_LT(++waited, kStuckFrames)
            << k.name << ": a round never ended; state " << RoundState() << ", round " << played;
        continue;
      }
      waited = 0;
      // The line quiet, the credits shown are the server's total.
      Settle();
      if (!AtRest()) continue;
      // A free game the server refused waits for the player's spin.
      if (game->m_bFreeGames) {
        ASSERT_TRUE(Click("转动按钮")) << k.name;
        continue;
      }
      if (game->m_nBet == 0) {
        ASSERT_EQ(game->m_nShownCredits, book.Credits(kUser, kStartCredits))
            << k.name << ", round " << played;
        ++checks;
      }
      Play();
      ASSERT_EQ(game->m_bBetPending, 1) << k.name << ": the player's bet went out, round " << played;
      ++played;
    }
    // The last round played out, the exit leaves.
    for (int i = 0; i < kStuckFrames && !(AtRest() && heldFrames == 0 && !game->m_bFreeGames); ++i) {
      Frame();
      Attend();
      if (AtRest() && heldFrames == 0 && game->m_bFreeGames) Click("转动按钮");
    }
    Settle();
    ASSERT_TRUE(AtRest()) << k.name;
    EXPECT_EQ(game->m_nShownCredits, book.Credits(kUser, kStartCredits)) << k.name;
    EXPECT_EQ(game->m_bAutoStopRequested, 0);
    ASSERT_TRUE(Panel("退出")->IsEnable()) << k.name;
    ASSERT_TRUE(Click("退出")) << k.name;
    EXPECT_EQ(g_bExiting, 1) << k.name;
    EXPECT_EQ(ClosesPosted(), 1) << k.name;
    for (int i = 0; i < 10; ++i) server->Step(10);
    EXPECT_EQ(server->Requests().back(), "1599 quit") << k.name;
    EXPECT_GT(checks, rounds / 4) << k.name;
    EXPECT_GT(repeats, 0) << k.name;
    EXPECT_GT(strayCount, 0) << k.name;
    EXPECT_GT(holds, 0) << k.name;
    EXPECT_GT(meddler->refusals, 0) << k.name;
    EXPECT_GT(meddler->deferrals, 0) << k.name;
    EXPECT_TRUE(sawWin) << k.name;
    if (k.kind == 0) EXPECT_TRUE(sawBonus) << k.name;
    if (k.kind == 2) EXPECT_TRUE(sawFreeGames) << k.name;
    std::printf("%s: %d rounds, %d checks, %d repeats, %d strays, %d holds, %d deferrals, %d refusals\n",
                k.name, played, checks, repeats, strayCount, holds, meddler->deferrals, meddler->refusals);
  }

  CZqSource pack;
  CTurntablePayTable turntablePays;
  CPokerPayTable pokerPays;
  CMahjongPayTable mahjongPays;
  CBalances book;
  std::FILE* log = nullptr;
  long logRead = 0;
  std::unique_ptr<CDemoMode> demo;
  std::unique_ptr<MeddlingMode> meddler;
  std::mt19937 rng;
  const Kind* kind = nullptr;
  int heldFrames = 0;
  struct Later {
    std::string text;
    int frames;
    size_t requestsAt;
  };
  std::vector<Later> later;
  int repeats = 0, strayCount = 0, holds = 0;
  bool sawBonus = false, sawFreeGames = false, sawWin = false;
};

const std::string kTurntableResult = "1541 30 1abcabcabcabcabcabcabca 1 0 0";
const std::string kBonusResult = "1551 40 c";
const std::string kPokerResult = "1543 3 0 0 a0 a1 k2 d3 f0 1 1 0 0 0 i";
const std::string kMahjongResult = "1543 1 50 abcabcabc apa 000 0 0 0 000 0 0 5000";

TEST_F(SessionTest, TheBoxTurntableGame) {
  RunSession({"boxes", "1", "Sudrane\\配置\\游戏", 0, {kPokerResult, kMahjongResult}}, 101, 300);
}

TEST_F(SessionTest, TheWheelTurntableGame) {
  RunSession({"wheel", "2", "Otrel\\配置\\游戏", 0, {kPokerResult, kMahjongResult}}, 202, 300);
}

TEST_F(SessionTest, ThePokerGame) {
  RunSession({"poker", "3", "Banvik\\配置\\游戏", 1, {kTurntableResult, kBonusResult, kMahjongResult}}, 303,
             300);
}

TEST_F(SessionTest, TheMahjongGame) {
  RunSession({"mahjong", "4", "Ferlo\\配置\\游戏", 2, {kTurntableResult, kBonusResult, kPokerResult}}, 404,
             300);
}

}  // namespace
}  // namespace gamestest
