// Loading a game folder: the kind, the main UI and its captions, broken folders, loading twice.
#include "audio_support.h"
#include "games/pieces/BonusPanel.h"
#include "games/pieces/StartPolePanel.h"
#include "slot_game_fixture.h"
#include "tga_files.h"

namespace gamestest {
namespace {

// True only when the panel is a direct sub-panel of the main UI.
bool Attached(CSlotGame& game, CZqUIPanel* panel) {
  const auto& children = game.GetMainUI()->GetSubPanels();
  return std::find(children.begin(), children.end(), panel) != children.end();
}

TEST_F(SlotGameTest, AFolderThatIsMissingOrUnnamedIsNotLoaded) {
  NewGame();
  // A null name, an empty one and a missing file all fail quietly: no box and no close, unlike the
  // folder whose UI is missing.
  EXPECT_EQ(game->LoadGame(nullptr), 0);
  EXPECT_EQ(game->LoadGame(""), 0);
  EXPECT_EQ(game->LoadGame("nothing-here.ini"), 0);
  EXPECT_EQ(game->GetMainUI()->GetSubPanels().size(), 0u);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(ClosesPosted(), 0);
}

TEST_F(SlotGameTest, ALoadedFolderShowsItsPanelsWithTheCaptionsAndTheWelcomeText) {
  NewGame();
  // Set before the load so the captions below show them: 120 credits and a 10 unit.
  game->m_nCredits = 120;
  game->m_nBetUnit = 10;
  ASSERT_EQ(game->LoadGame("game.ini"), 1);
  for (const std::string& name : FixturePanelNames()) EXPECT_NE(Panel(name), nullptr) << name;
  EXPECT_EQ(Caption("玩家筹码"), "120");
  EXPECT_EQ(Caption("中奖筹码"), "0");
  EXPECT_EQ(Caption("筹码面值"), "10");
  EXPECT_EQ(Caption("下注筹码"), "0");
  EXPECT_EQ(Caption("活动字幕"), Gbk("欢迎光临"));
  EXPECT_FALSE(Panel("赔率表")->IsVisible());
  EXPECT_TRUE(Panel("转动按钮")->IsEnable());
  EXPECT_EQ(g_bSpinLocked, 0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(SlotGameTest, GameTypeZeroToTwoChoosesTheKindAndAnyOtherValueKeepsThePreviousOne) {
  NewGame();
  const struct {
    const char* type;
    int expected;
  } steps[] = {{"7", 0}, {"1", 1}, {"7", 1}, {"-1", 1}, {"2", 2}, {"", 0}, {"abc", 0}};
  for (const auto& s : steps) {
    WriteGameFolder("game.ini", s.type);
    ASSERT_EQ(game->LoadGame("game.ini"), 1) << s.type;
    EXPECT_EQ(g_nGameType, s.expected) << s.type;
  }
}

TEST_F(SlotGameTest, AFolderWithoutItsUIShowsTheLoadErrorAndLeaves) {
  NewGame();
  WriteGameFolder("game.ini", "0", "missing-ui.ini");
  EXPECT_EQ(game->LoadGame("game.ini"), 0);
  // A missing UI file shows one box, posts one close and marks the client as exiting.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Load resource error!"});
  EXPECT_EQ(ClosesPosted(), 1);
  EXPECT_EQ(g_bExiting, 1);
  // After a failed load Render returns E_FAIL.
  EXPECT_EQ(game->Render(), static_cast<HRESULT>(0x80004005));
}

TEST_F(SlotGameTest, LoadingAgainReleasesTheFirstFolderAndForgetsItsSubPanels) {
  NewGame();
  ASSERT_EQ(game->LoadGame("game.ini"), 1);
  game->m_pControlPanel = SubPanel("control");
  game->m_pAutoStopPanel = SubPanel("autostop");
  // Taken off the main panel, yet the next load must still release it.
  game->GetMainUI()->DelSubPanel(game->m_pAutoStopPanel);  // detached, as while swapped out
  game->m_CardReels.push_back(new CCardReel(engine));
  ASSERT_NE(engine->FindUIFromName("autostop"), nullptr);

  ASSERT_EQ(game->LoadGame("game.ini"), 1);
  EXPECT_EQ(game->m_pControlPanel, nullptr);
  EXPECT_EQ(game->m_pAutoStopPanel, nullptr);
  EXPECT_TRUE(game->m_CardReels.empty());
  // Both sub-panels are gone from the engine's name lookup, the detached one included.
  EXPECT_EQ(engine->FindUIFromName("control"), nullptr);
  EXPECT_EQ(engine->FindUIFromName("autostop"), nullptr);
  // Only the panels of the folder itself are left.
  EXPECT_EQ(game->GetMainUI()->GetSubPanels().size(), FixturePanelNames().size());

  game->UnloadGame();
  // UnloadGame releases the folder's panels too.
  EXPECT_EQ(Panel("玩家筹码"), nullptr);
}

TEST_F(SlotGameTest, TooFewCreditsForOneBetLeaveOnlyTheExit) {
  NewGame();
  // 5 credits against a 10 unit: the load's own credit check shows the warning and leaves only the
  // exit.
  game->m_nCredits = 5;
  game->m_nBetUnit = 10;
  ASSERT_EQ(game->LoadGame("game.ini"), 1);
  EXPECT_EQ(Caption("活动字幕"), Gbk("筹码不足"));
  EXPECT_EQ(dynamic_cast<ZQ_UI_ActiveCaption*>(Panel("活动字幕"))->IsFlash(), 1);
  EXPECT_FALSE(Panel("一倍按钮")->IsEnable());
  EXPECT_FALSE(Panel("最大按钮")->IsEnable());
  EXPECT_FALSE(Panel("转动按钮")->IsEnable());
  EXPECT_FALSE(Panel("转动杆")->IsEnable());
  EXPECT_TRUE(Panel("退出")->IsEnable());
  EXPECT_EQ(g_bSpinLocked, 1);
  // The game is not ready, as in CheckCredits' no-money case.
  EXPECT_EQ(g_bGameReady, 0);
}

TEST_F(SlotGameTest, LoadingSendsTheEnterRequestAgain) {
  NewGame();
  Join();
  ASSERT_EQ(game->LoadGame("game.ini"), 1);
  Exchange(3);
  // The join's 1500, the enter request of Join and the one LoadGame sends again.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"1500 cs 0086 1 3 183", "1510 3", "1510 3"}));
}

TEST_F(SlotGameTest, EveryKindDrawsTheLoadedScreenInTheFramePass) {
  // The red panel goes at 100,50 and is 40 x 30, so 110,60 lies inside it and 10,10 outside.
  WriteSolidTga(dir.file("red.tga"), 40, 30, 0xFFFF0000);
  Write("red.ini", "[SETING]\nsize=40,30\nvisible=true\nenable=true\n[IMAGE]\nnormal=red.tga\n");
  Write("screen.ini",
        "[SETING]\nsize=800,600\nvisible=true\nenable=true\n"
        "[ITEM_1]\nstyle=panel\nconfig=red.ini\npos=100,50\n"
        "[ITEM_2]\nstyle=panel\nname=pool\nconfig=leaf.ini\npos=700,300\n");  // the mahjong kind's pool
  NewGame();
  Join();  // the card kind draws only while connected
  for (const char* kind : {"0", "1", "2"}) {
    WriteGameFolder("game.ini", kind, "screen.ini");
    ASSERT_EQ(game->LoadGame("game.ini"), 1);
    // The back buffer is cleared to green first, so a black 10,10 shows the frame pass cleared it
    // again.
    engine->GetBackSurface()->Clear(0x00FF00);
    app->DoIdle();
    const DWORD inside = engine->GetBackSurface()->GetPixelInfo(110, 60, nullptr, nullptr, nullptr, nullptr);
    const DWORD outside = engine->GetBackSurface()->GetPixelInfo(10, 10, nullptr, nullptr, nullptr, nullptr);
    // Strong red with no green or blue: the panel's image was drawn.
    EXPECT_GT((inside >> 16) & 0xFF, 0x70u) << kind;
    EXPECT_EQ(inside & 0xFFFF, 0u) << kind;
    EXPECT_EQ(outside & 0xFFFFFF, 0u) << kind;  // the frame starts from a cleared target
  }
}

TEST_F(SlotGameTest, AFolderLoadsItsSoundsEffectsAndPanelsAndAFolderWithoutThemLeavesNone) {
  ASSERT_TRUE(MakeToneWave(dir.file("coin.wav"), 22050, 16, 1, 0.05));
  WriteSolidTga(dir.file("gem1.tga"), 8, 8, 0xFF00FF00);
  WriteSolidTga(dir.file("gem2.tga"), 8, 8, 0xFF0000FF);
  Write("pane.ini", Gbk("[SETING]\nsize=50,20\nvisible=true\nenable=true\n"
                        "[ITEM_1]\nstyle=panel\nname=停止\nconfig=leaf.ini\n"));
  // Two gem images with the same frame string after '#', used for three effects.
  const std::string gem = dir.file("gem%d.tga") + "#1-2,0,0,1,500";
  Write("full.ini",
        "[MAIN]\nGameType=0\nui_config=main.ini\n"
        "[MUSIC]\ncoin_out=coin.wav\nspin=coin.wav\njackpot=missing.wav\nbet1=coin.wav\n"
        "bet2=\n[SPIN_PANEL]\npos=5,500\nui_config=pane.ini\n"
        "[STOP_PANEL]\npos=5,500\nui_config=pane.ini\n[SEL_BOX]\nui_config=missing.ini\n"
        "[STONE]\nimage=" +
            gem + "\n[POLETIP]\nimage=" + gem + "\n[EFFECT_WIN]\nimage=" + gem + "\n");
  NewGame();
  game->m_nCredits = 100;
  game->m_nBetUnit = 10;
  ASSERT_EQ(game->LoadGame("full.ini"), 1);
  EXPECT_NE(game->m_pCoinOutSound, nullptr);
  EXPECT_NE(game->m_pSpinSound, nullptr);
  EXPECT_NE(game->m_pBetSounds[0], nullptr);
  // missing.wav finds no sound, bet2 has no name, and the folder has no music key: all three stay
  // null.
  EXPECT_EQ(game->m_pJackpotSound, nullptr);  // a name that finds no sound
  EXPECT_EQ(game->m_pBetSounds[1], nullptr);  // no name
  EXPECT_EQ(game->m_pMusic, nullptr);
  // The control panel is on the screen; the stop panel waits for auto-play, the box panel
  // was not found.
  ASSERT_NE(game->m_pControlPanel, nullptr);
  ASSERT_NE(game->m_pAutoStopPanel, nullptr);
  // [SEL_BOX] names a missing ui file, so no box panel is made, and the load still succeeds.
  EXPECT_EQ(game->m_pBoxPanel, nullptr);
  EXPECT_TRUE(Attached(*game, game->m_pControlPanel));
  EXPECT_FALSE(Attached(*game, game->m_pAutoStopPanel));
  // The control panel is placed at its section's pos of 5,500.
  EXPECT_EQ(game->m_pControlPanel->GetRect().top_left(), SScreenPoint(5, 500));
  // The turntable kind starts the gem at once; the others wait for their moment.
  EXPECT_TRUE(game->m_pStoneEffect->m_aniEffect.IsPlaying());
  EXPECT_FALSE(game->m_pPoleTipEffect->m_aniEffect.IsPlaying());
  EXPECT_TRUE(game->m_pResultEffects[0]->m_aniEffect.IsReady());
  EXPECT_FALSE(game->m_pResultEffects[4]->m_aniEffect.IsReady());
  // Only [EFFECT_WIN] is given, yet slots 0 and 1 are made and slot 4 is made but not ready.
  EXPECT_EQ(game->m_pResultEffects[2], nullptr);

  // Loading the plain folder clears the sounds and panels and leaves the stone effect not ready.
  ASSERT_EQ(game->LoadGame("game.ini"), 1);
  EXPECT_EQ(game->m_pCoinOutSound, nullptr);
  EXPECT_EQ(game->m_pSpinSound, nullptr);
  EXPECT_EQ(game->m_pControlPanel, nullptr);
  EXPECT_EQ(game->m_pAutoStopPanel, nullptr);
  EXPECT_FALSE(game->m_pStoneEffect->m_aniEffect.IsReady());
  EXPECT_EQ(game->GetMainUI()->GetSubPanels().size(), FixturePanelNames().size());
}

// An engine that makes the client's own panel styles, as the main frame's factory does.
class ClientStylesEngine : public CZqEngine {
 public:
  // Makes the client's own panel classes for these two styles, and only under a parent; other
  // styles go to the engine.
  CZqUIPanel* UI_New_Register(CZqUIPanel* parent, std::string style) override {
    if (style == "start_pole") return parent ? new CStartPolePanel(parent) : nullptr;
    if (style == "bonus_panel") return parent ? new CBonusPanel(parent) : nullptr;
    return CZqEngine::UI_New_Register(parent, std::move(style));
  }
};

class SampleGamesTest : public SlotGameTest {
 protected:
  CZqEngine* MakeEngine() override { return new ClientStylesEngine; }
  void SetUp() override {
    SlotGameTest::SetUp();
    // The demo pack beside the build; as the engine's source it resolves the folder names below.
    const std::string index = std::string(ZQ_BIN_DIR) + "/../data/demo/Data.Zqs";
    ASSERT_EQ(pack.Load(index.c_str()), 1) << index;
    engine->SetSource(&pack);
  }
  // Red, green and blue of a back-buffer pixel.
  void Rgb(long x, long y, int* r, int* g, int* b) {
    const DWORD px = engine->GetBackSurface()->GetPixelInfo(x, y, nullptr, nullptr, nullptr, nullptr);
    *r = int((px >> 16) & 0xFF), *g = int((px >> 8) & 0xFF), *b = int(px & 0xFF);
  }
  CZqSource pack;
};

TEST_F(SampleGamesTest, EveryGameFolderLoadsItsScreenMusicAndEffectsAndDrawsTheBetButtons) {
  const struct {
    const char* folder;
    int kind;
    bool lever, boxes;
  } games[] = {{"Sudrane\\配置\\游戏", 0, true, true},
               {"Otrel\\配置\\游戏", 0, true, false},
               {"Banvik\\配置\\游戏", 1, false, false},
               {"Ferlo\\配置\\游戏", 2, true, false}};
  const char* panels[] = {"一倍按钮", "最大按钮", "转动按钮", "退出",     "加",       "减",
                          "autoplay", "INFO",     "赔率说明", "赔率表",   "活动字幕", "玩家筹码",
                          "中奖筹码", "筹码面值", "下注筹码", "两倍按钮", "快速停止"};
  NewGame();
  Join();  // the kinds draw only while connected
  for (const auto& g : games) {
    SCOPED_TRACE(g.folder);
    game->m_nCredits = 1000;
    game->m_nBetUnit = 10;
    ASSERT_EQ(game->LoadGame(Gbk(g.folder).c_str()), 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(g_nGameType, g.kind);
    for (const char* name : panels) EXPECT_NE(Panel(name), nullptr) << name;
    EXPECT_EQ(Caption("活动字幕"), Gbk("欢迎光临"));
    EXPECT_FALSE(Panel("赔率表")->IsVisible());
    EXPECT_NE(game->m_pMusic, nullptr);
    EXPECT_NE(game->m_pSpinSound, nullptr);
    EXPECT_NE(game->m_pCoinOutSound, nullptr);
    EXPECT_NE(game->m_pJackpotSound, nullptr);
    for (const auto& bet : game->m_pBetSounds) EXPECT_NE(bet, nullptr);
    if (g.kind != 1) {
      // The bet buttons ride the control panel; auto-play swaps in the stop panel.
      ASSERT_NE(game->m_pControlPanel, nullptr);
      ASSERT_NE(game->m_pAutoStopPanel, nullptr);
      EXPECT_TRUE(Attached(*game, game->m_pControlPanel));
      EXPECT_NE(Panel("停止"), nullptr);
    }
    if (g.kind == 0) {
      for (auto* effect :
           {game->m_pResultEffects[0].get(), game->m_pResultEffects[1].get(), game->m_pResultEffects[4].get(),
            game->m_pStoneEffect.get(), game->m_pPoleTipEffect.get()})
        EXPECT_TRUE(effect->m_aniEffect.IsReady());
      EXPECT_TRUE(game->m_pStoneEffect->m_aniEffect.IsPlaying());
    }
    if (g.kind == 2) {
      // The mahjong folder carries every piece its loader wants: a failure would end the client.
      EXPECT_EQ(g_bExiting, 0);
      EXPECT_EQ(game->m_CardReels.size(), 3u);
      EXPECT_STREQ(game->m_szMahjongLetters, "abcdef");
      EXPECT_NE(game->m_pCardAnimSet, nullptr);
      EXPECT_NE(game->m_pHeavenlyHand, nullptr);
      EXPECT_NE(game->m_pFreePanel2, nullptr);
    }
    if (g.lever) {
      EXPECT_NE(dynamic_cast<CStartPolePanel*>(Panel("转动杆")), nullptr);
    }
    // Of these folders only Sudrane has a box panel.
    EXPECT_EQ(game->m_pBoxPanel != nullptr, g.boxes);
    if (g.boxes) {
      for (const char* box : {"一号宝箱", "五号宝箱", "十号宝箱"}) EXPECT_NE(Panel(box), nullptr) << box;
      // The box panel is loaded but not attached until a bonus needs it.
      EXPECT_FALSE(Attached(*game, game->m_pBoxPanel));
    }

    // One frame pass after 20 ms, so the checks below read a drawn back buffer.
    zqAdvanceClock(20);
    app->DoIdle();
    int r, gr, b;
    // The red spin button where the control panel puts it, and the gold rule under the title.
    Rgb(540, 548, &r, &gr, &b);
    // Red above green by more than 80 at the spin button's spot.
    EXPECT_GT(r, gr + 80) << "spin button";
    Rgb(400, 57, &r, &gr, &b);
    EXPECT_GT(r, 150) << "gold rule";
    if (g.lever) {
      Rgb(778, 172, &r, &gr, &b);  // the lever's red ball
      EXPECT_GT(r, gr + 100) << "lever";
    }
  }
}

}  // namespace
}  // namespace gamestest
