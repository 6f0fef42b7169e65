// The mahjong kind's busiest frame through the engine's whole frame (update, render, present) as
// the client's idle pass runs it: three tile reels turning while the win lines blink, the side
// table shows the lit dice lamps, the pay table lights its awards, the all-mahjong and
// heavenly-hand effects play, the bonus cards lie dealt and the free-game award is lit.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "mahjong_folder.h"
#include "runtime_support.h"
#include "slot_stage.h"

namespace {

const std::vector<std::string> kPanels = {
    "玩家筹码", "中奖筹码", "筹码面值", "下注筹码", "活动字幕", "autoplay", "退出",
    "一倍按钮", "最大按钮", "转动按钮", "INFO",     "赔率表",   "加",       "减",
    "停止",     "pool",     "停止1",    "停止2",    "停止3",    "拉出",     "拉进"};

struct MahjongScene {
  ScratchDir dir;
  SlotBenchStage stage{"bench-mahjong", nullptr};
  CSlotGame* game = stage.game.get();
  bool ready = false;

  MahjongScene() {
    // One looping effect of the "EFFECT_%d" list besides the kind's pieces.
    const std::string effect = mahjongfolder::Frames(dir.path(), "bench-fx", 4, 64, 64, 0xFF80FF80);
    mahjongfolder::Write(
        dir.path(), kPanels,
        "[EFFECT_1]\npos_x=500\npos_y=150\nscale=1.0\nimage=" + effect + ",0,0,3,300,loop\n");
    if (!stage.Join(2)) return;
    game->m_nCredits = 10000;
    if (game->LoadGame("mahjong.ini") != 1) return;
    ready = game->m_CardReels.size() == 3;

    // The side table in with five lamps lit, the pay table's awards, the free-game award and
    // three rows of bonus cards on their places.
    game->m_pWinTable->SlideIn();
    game->m_pDiceLamps->SetLit(5);
    game->m_pPayTable->SetAwards("abc");
    game->m_pPayTable->LightAwards();
    game->m_pFreeAward->Light(5);
    const int faces[3] = {1, 2, 3};
    for (int row = 0; row < 3; ++row) {
      game->m_pCardAnimSet->DealRow(faces);
      for (int i = 0; i < 200 && game->m_pCardAnimSet->GetState() == CCardAnimSet::kDealing; ++i)
        stage.Frame();
    }
    spin();
  }

  // The reels start again, as after a 1543, and the effects play again once they are over.
  void spin() {
    static const char* const columns[] = {"abc", "def", "fed", "cba"};
    int i = 0;
    for (CCardReel* reel : game->m_CardReels) reel->Start(columns[(round + i++) % 4]);
    ++round;
    game->m_nMahjongState = 1;
    const int lines[3] = {1, 1, 1};
    game->m_pWinLineBlink->SetLines(lines);
    game->m_pWinLineBlink->Blink();
  }
  void keepEffects() {
    if (game->m_pAllMahjong->GetState() == CAllMahjongEffect::kIdle) game->m_pAllMahjong->Start();
    if (game->m_pHeavenlyHand->GetState() == CHeavenlyHandEffect::kIdle) game->m_pHeavenlyHand->Start();
  }
  int round = 0;
};

void BM_MahjongBusiestFrame(benchmark::State& state) {
  typicalframe::Seconds();
  MahjongScene scene;
  if (!scene.ready) {
    state.SkipWithError("the game folder did not load");
    return;
  }
  auto frame = [&] {
    scene.keepEffects();
    scene.stage.Frame();
    // Started again before they slow down, so every frame has three reels turning.
    if (scene.game->CardReel(1)->GetState() != CCardReel::kTileSpin) scene.spin();
  };
  for (int i = 0; i < SlotBenchStage::kWarmUpFrames; ++i) frame();
  FrameReport report(state, scene.stage);
  for (auto _ : state) frame();
}
BENCHMARK(BM_MahjongBusiestFrame)->Unit(benchmark::kMillisecond);

}  // namespace
