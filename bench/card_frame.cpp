// The poker-card kind's frames on the sample game through the engine's whole frame (update,
// render, present) as the client's idle pass runs it: five card reels turning after a deal, and
// the busiest case, the same with every win and jackpot effect, the blinking win frame, the win
// digits and the lit pay table at once.
#include <benchmark/benchmark.h>

#include "slot_stage.h"

namespace {

struct CardScene {
  SlotBenchStage stage{"bench-cards", ZQ_DEMO_PACK};
  CSlotGame* game = stage.game.get();
  bool ready = false;

  explicit CardScene(bool effects) {
    if (!stage.Join(3) || game->LoadGame(ZQ_GBK("Banvik\\配置\\游戏")) != 1) return;
    game->m_nCredits = 10000;
    ready = game->m_CardReels.size() == 5;
    if (!effects) return;
    game->m_bWin = 1;
    game->m_bShowZPD = game->m_bShowStar = game->m_bShowPMD = game->m_bShowLight = 1;
    game->m_bPayTableLit = 1;
    game->m_rcHandRow = SScreenRect(180, 100, 620, 115);
    game->m_rcHandCell = SScreenRect(380, 100, 460, 115);
    if (game->m_WinBlink) game->m_WinBlink->Show(1);
    game->m_nRoundWin = 1250;
    game->ShowWinDigits(1);
  }

  // A deal: every reel lands a new card; the game waits for them as after a 1543.
  void deal(int round) {
    static const char* const codes[] = {"a0", "k1", "l2", "m3", "j0", "b1", "c2", "d3"};
    int i = 0;
    for (CCardReel* reel : game->m_CardReels) reel->SetResultCard(codes[(round + i++) % 8]);
    game->m_bCardsTurning = 1;
    game->m_nTurntableState = 1;
    game->m_nCardState = 5;
  }
};

void RunDealFrames(benchmark::State& state, bool effects) {
  typicalframe::Seconds();
  CardScene scene(effects);
  if (!scene.ready) {
    state.SkipWithError("the sample data or the game did not load");
    return;
  }
  int round = 0;
  scene.deal(round);
  auto frame = [&] {
    scene.stage.Frame();
    // Dealt again before the cards land, so every frame has five reels turning.
    if (scene.game->CardReel(1)->GetState() != CCardReel::kCardSpin) scene.deal(++round);
  };
  for (int i = 0; i < SlotBenchStage::kWarmUpFrames; ++i) frame();
  FrameReport report(state, scene.stage);
  for (auto _ : state) frame();
}
void BM_CardDealFrame(benchmark::State& state) { RunDealFrames(state, false); }
void BM_CardDealFrameWithEveryEffect(benchmark::State& state) { RunDealFrames(state, true); }
BENCHMARK(BM_CardDealFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardDealFrameWithEveryEffect)->Unit(benchmark::kMillisecond);

}  // namespace
