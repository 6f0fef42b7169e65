// The typical frame on the software device (see typical_frame.h), drawn with the device's own
// calls (the painter's state set by PreparePaint) and through Render_Paint; and 500 sprites of
// 64x64 a frame through Render_Paint.
#include <benchmark/benchmark.h>

#include "typical_frame.h"

namespace {

using typicalframe::Scene;

void BM_TypicalFrame(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.deviceFrame();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TypicalFrame)->Unit(benchmark::kMillisecond);

// The same frame with the kernels held to a vector width (256: AVX2, 128: SSE2), as on a
// processor without the wider units.
void BM_TypicalFrameAtWidth(benchmark::State& state) {
  Scene scene;
  zqDisplaySetKernelWidth(int(state.range(0)));
  for (auto _ : state) {
    scene.deviceFrame();
    benchmark::ClobberMemory();
  }
  zqDisplaySetKernelWidth(512);
}
BENCHMARK(BM_TypicalFrameAtWidth)->Arg(256)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_TypicalFramePainter(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.painterFrame();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TypicalFramePainter)->Unit(benchmark::kMillisecond);

void BM_Sprites500Painter(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.sprites500();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Sprites500Painter)->Unit(benchmark::kMillisecond);

}  // namespace
