// What every game kind's frame bench starts from: the client's game in an engine window on the
// manual clock, with its idle pass never sleeping, connected to a scripted server that lets it
// in as the given slot type and then stays silent.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ScriptMode.h"
#include "SlotServer.h"
#include "ZqLib.h"
#include "alloc_count.h"
#include "engine_window.h"
#include "games/core/SlotGame.h"
#include "net/ClientGlobals.h"
#include "net/NetTask.h"
#include "typical_frame.h"

struct SlotBenchStage {
  // Frames drawn before a run is measured: two seconds of the game's time, in which every
  // effect's pictures have been shown once (the engine loads each on its first showing).
  static constexpr int kWarmUpFrames = 125;

  HWND wnd = nullptr;
  CZqApp* app = nullptr;
  CZqEngine* engine = nullptr;
  CZqSource pack;
  std::unique_ptr<CSlotGame> game;
  std::unique_ptr<CScriptMode> mode;
  std::unique_ptr<CSlotServer> server;
  bool ready = false;    // the pack (when asked for) loaded
  long allocations = 0;  // made inside Frame()

  // packPath null: the game reads loose files only.
  SlotBenchStage(const char* title, const char* packPath) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("ZQ_HEADLESS", "1", 0);
    zqSetManualClock(1, 1000);
    wnd = OpenEngineWindow(title, 816, 653);
    app = new CZqApp;
    app->InitApp(wnd);
    engine = new CZqEngine;
    engine->InitEngine(wnd, 800, 600, 0);
    app->SetActive(1);
    app->SetNoSleep(1);
    if (packPath) {
      if (pack.Load(packPath) != 1) return;
      engine->SetSource(&pack);
    }
    g_hMainWnd = wnd;
    game = std::make_unique<CSlotGame>(engine);
    g_pSlotGame = game.get();
    engine->SetGame(game.get());
    g_NetTask.SetGame(game.get());
    ready = true;
  }

  // Logs in and joins as slotType; true once the lobby's join reply has arrived.
  bool Join(int slotType) {
    if (!ready) return false;
    std::vector<SScriptStep> steps;
    std::string error;
    CServerScript::Parse("expect 1500*\nreply 1501 1\nexpect 1510 3\nreply 1511 1 x " +
                             std::to_string(slotType) + " y 10 z 5 w 6\nsilent\n",
                         &steps, &error);
    mode = std::make_unique<CScriptMode>(std::move(steps));
    server = std::make_unique<CSlotServer>(*mode);
    if (!server->Listen(0, &error) || g_NetTask.InitTask() != 1) return false;
    g_NetTask.ParseConnectString(("127.0.0.1 " + std::to_string(server->Port()) + " 1 3 183").c_str());
    if (g_NetTask.ConnectAndLogin() != 1) return false;
    for (int i = 0; i < 40 && !g_NetTask.IsJoined(); ++i) {
      server->Step(50);
      g_NetTask.OnLoop(0);
    }
    return g_NetTask.IsJoined();
  }

  // One frame of the client's idle pass, 16 ms after the last.
  void Frame() {
    const long before = benchalloc::Count();
    zqAdvanceClock(16);
    app->DoIdle();
    allocations += benchalloc::Count() - before;
  }

  ~SlotBenchStage() {
    g_NetTask.SetGame(nullptr);
    g_NetTask.Cleanup();
    server.reset();
    mode.reset();
    engine->SetGame(nullptr);
    game.reset();
    g_pSlotGame = nullptr;
    g_hMainWnd = nullptr;
    delete engine;
    delete app;
    CloseEngineWindow();
  }
};

// Reports a run of frames beside its time: `vs_typical`, a frame's processor time over the
// typical frame's measured in the same process, and `allocs_per_frame`. Made after the warm-up frames, before
// the loop; the typical frame must have been measured before the stage was opened.
class FrameReport {
 public:
  FrameReport(benchmark::State& state, const SlotBenchStage& stage)
      : state_(state),
        stage_(stage),
        allocations_(stage.allocations),
        start_(typicalframe::ThreadSeconds()) {}
  ~FrameReport() {
    const double frames = double(state_.iterations());
    if (frames == 0) return;
    const double seconds = typicalframe::ThreadSeconds() - start_;
    state_.counters["vs_typical"] = seconds / frames / typicalframe::Seconds();
    state_.counters["allocs_per_frame"] = double(stage_.allocations - allocations_) / frames;
  }

 private:
  benchmark::State& state_;
  const SlotBenchStage& stage_;
  long allocations_;
  double start_;
};
