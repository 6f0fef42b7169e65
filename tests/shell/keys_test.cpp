// The key table of the poker-card and mahjong kinds, pressed on the started client's view: the
// spin and draw, the hold keys, the reel stops and the auto-play keys, each only in its state.
#include "games/pieces/CardReel.h"
#include "shell_harness.h"

namespace shelltest {
namespace {

// A reel that counts the stops it is asked for.
class CountingReel : public CCardReel {
 public:
  explicit CountingReel(int* stops) : CCardReel(nullptr), m_stops(stops) {}
  int Stop() override {
    ++*m_stops;
    return 1;
  }

 private:
  int* m_stops;
};

class KeysTest : public ShellTest {
 protected:
  // The panels the keys reach, in a main UI the test gives the game once it is ready.
  void WriteKeysUI() {
    WriteFile("leaf.ini", "[SETING]\nsize=10,10\nvisible=true\nenable=true\n");
    std::string ui = "[SETING]\nsize=800,600\nvisible=true\nenable=true\n";
    const char* names[] = {"HOLD1",    "HOLD2",    "HOLD3",    "HOLD4",   "HOLD5", "HINT1",
                           "HINT2",    "HINT3",    "HINT4",    "HINT5",   "加",    "减",
                           "autoplay", "活动字幕", "下注筹码", "玩家筹码"};
    int item = 1;
    for (const char* name : names) {
      const std::string n = name;
      ui += "[ITEM_" + std::to_string(item) + "]\nstyle=" + (n == "活动字幕" ? "active_caption" : "panel") +
            "\nname=" + zqUtf8ToGbk(n) + "\npos=" + std::to_string(item * 10) + ",0\nconfig=leaf.ini\n";
      ++item;
    }
    WriteFile("keys-ui.ini", ui);
  }

  // Runs `keys` once the game is ready with its credits, then closes the window.
  void RunKeys(std::function<void(CSlotGame&)> keys) {
    WriteKeysUI();
    bool done = false;
    observe = [this, keys, done]() mutable {
      // Ready, and the credits of the second entry have come.
      if (done || !g_bGameReady || !g_pMainFrame || !game || game->m_nCredits != 1000) return;
      done = true;
      ASSERT_EQ(game->GetMainUI()->Create("keys-ui.ini", SScreenPoint(0, 0), nullptr), 1);
      keys(*game);
      game->m_nCardState = game->m_nMahjongState = 0;
      g_nGameType = 0;
      zqInjectClose(g_hMainWnd);
    };
    EXPECT_EQ(StartAgainstServer(std::string(kJoinScript) + "silent\n"), 0);
  }

  // A key on the view; whether it stamped the play time.
  static bool Press(CSlotGame& game, UINT vk) {
    game.m_dwLastPlayTime = 1;
    SendMessageA(g_pMainFrame->GetView().m_hWnd, WM_KEYDOWN, vk, 1);
    return game.m_dwLastPlayTime == timeGetTime();
  }
  static CZqUIPanel* Find(const char* utf8) {
    return g_pMainFrame->FindUIFromName(zqUtf8ToGbk(utf8).c_str());
  }
  // "HOLD1" to "HOLD5" checked, or "HINT1" to "HINT5" visible, as a string of 0 and 1.
  static std::string Marks(const char* prefix) {
    std::string s;
    for (int i = 1; i <= 5; ++i) {
      CZqUIPanel* p = Find((prefix + std::to_string(i)).c_str());
      s += (std::string(prefix) == "HOLD" ? p->IsChecked() : p->IsVisible()) ? '1' : '0';
    }
    return s;
  }
  std::vector<std::string> Sent(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& r : server->Requests())
      if (r.rfind(prefix, 0) == 0) out.push_back(r);
    return out;
  }
};

TEST_F(KeysTest, PokerKindSpaceDrawsOnlyInTheHoldPhaseAndTheHoldKeysFlipButtonAndMark) {
  RunKeys([&](CSlotGame& game) {
    g_nGameType = 1;
    for (int i = 1; i <= 5; ++i) Find(("HINT" + std::to_string(i)).c_str())->SetVisible(0);

    // Waiting for the dealt cards: Space only stamps the time.
    game.m_nCardState = 3;
    EXPECT_TRUE(Press(game, VK_SPACE));
    EXPECT_EQ(g_bSpinLocked, 0);
    // Cards moving: the hold keys change nothing.
    game.m_nCardState = 5;
    EXPECT_TRUE(Press(game, 'A'));
    EXPECT_EQ(Marks("HOLD"), "00000");
    EXPECT_EQ(Marks("HINT"), "00000");

    game.m_nCardState = 4;
    for (UINT vk : {'A', 'S', 'D', 'F', 'G', 'S'}) EXPECT_TRUE(Press(game, vk)) << vk;
    EXPECT_EQ(Marks("HOLD"), "10111");
    EXPECT_EQ(Marks("HINT"), "10111");
    // The numpad keys are not this kind's.
    game.m_nAutoPlay = 0;
    EXPECT_FALSE(Press(game, VK_ADD));
    game.m_nCardState = 0;
    EXPECT_FALSE(Press(game, VK_ADD));
    EXPECT_EQ(game.m_nAutoPlay, 0);

    // The draw sends the marks as the holds.
    game.m_nCardState = 4;
    EXPECT_TRUE(Press(game, VK_SPACE));
    EXPECT_EQ(g_bSpinLocked, 1);
    for (int i = 0; i < 4; ++i) server->Step(20);
    // Idle again: Space bets.
    game.m_nCardState = 0;
    g_bSpinLocked = 0;
    EXPECT_TRUE(Press(game, VK_SPACE));
    EXPECT_EQ(Find("玩家筹码")->GetCaption(), std::string("990"));
  });
  EXPECT_EQ(Sent("1542"), std::vector<std::string>{"1542 1 1 0 1 1 1 "});
  EXPECT_EQ(Sent("1530"), std::vector<std::string>{"1530 1 10 1 3 183"});
}

TEST_F(KeysTest, MahjongKindASDStopTheirReelWhileTheReelsTurnAndTheNumpadCountsOnlyOutsideFreeGames) {
  int stops[5] = {};
  RunKeys([&](CSlotGame& game) {
    g_nGameType = 2;
    for (int& n : stops) game.m_CardReels.push_back(new CountingReel(&n));

    // Idle: the reel keys only stamp the time.
    EXPECT_TRUE(Press(game, 'A'));
    EXPECT_EQ(std::vector<int>(stops, stops + 5), (std::vector<int>{0, 0, 0, 0, 0}));
    game.m_nMahjongState = 1;
    for (UINT vk : {'D', 'A', 'F', 'G', 'S'}) EXPECT_TRUE(Press(game, vk)) << vk;
    EXPECT_EQ(std::vector<int>(stops, stops + 5), (std::vector<int>{1, 1, 1, 0, 0}));

    // The numpad: not while the reels turn, not during free games.
    EXPECT_FALSE(Press(game, VK_ADD));
    game.m_nMahjongState = 0;
    game.m_nFreeGames = 2;
    EXPECT_FALSE(Press(game, VK_ADD));
    EXPECT_EQ(game.m_nAutoPlay, 0);
    game.m_nFreeGames = 0;
    EXPECT_TRUE(Press(game, VK_ADD));
    EXPECT_TRUE(Press(game, VK_ADD));
    EXPECT_TRUE(Press(game, VK_SUBTRACT));
    EXPECT_EQ(Find("autoplay")->GetCaption(), std::string("1"));
    game.m_nAutoPlay = 0;

    // Space spins only when idle and not latched.
    game.m_nMahjongState = 1;
    EXPECT_TRUE(Press(game, VK_SPACE));
    game.m_nMahjongState = 0;
    g_bSpinLocked = 1;
    EXPECT_TRUE(Press(game, VK_SPACE));
    g_bSpinLocked = 0;
    EXPECT_TRUE(Press(game, VK_SPACE));
    EXPECT_EQ(g_bSpinLocked, 1);
    EXPECT_EQ(Find("玩家筹码")->GetCaption(), std::string("990"));
  });
  EXPECT_EQ(Sent("1530"), std::vector<std::string>{"1530 1 10 1 3 183"});
}

}  // namespace
}  // namespace shelltest
