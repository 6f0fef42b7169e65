// Frame animations on the manual clock, driven by a real engine's frame updates and drawn on
// the software device.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ZqLib.h"
#include "engine_window.h"
#include "runtime_support.h"
#include "tga_files.h"

namespace {

// Lets the test set the application's time directly; each Step moves it forward by dt before
// running an engine frame.
class LoopApp : public CZqApp {
 public:
  void SetAppTime(DWORD t) { m_dwAppTime = t; }
};

// Hands each frame update to the test.
class AnimEngine : public CZqEngine {
 public:
  // Step sets this for one engine frame only and clears it afterwards, so the lambda never runs
  // once the locals it captured by reference are gone.
  std::function<void()> onUpdate;
  // An elapsed time the engine's own frame never hands out (it cuts lags to a few seconds).
  void SetElapsed(DWORD dt) { m_dwElapsed = dt; }
  // Runs the hook inside the engine's own frame, so an animation updated there sees that frame's
  // elapsed time.
  int OnUpdate() override {
    if (onUpdate) onUpdate();
    return 1;
  }
};

// Ten numbered 4x4 frames f0.tga .. f9.tga, frame i opaque with red 10 + 20 i.
const char* const kGroup = "f%d.tga#0;9";
// Red sits in bits 16..23 and grows by 20 per frame, while green 0x30 and blue 0x40 are fixed. For
// frame 4, 10 + 80 = 90 = 0x5A, giving 0xFF5A3040. The shift binds tighter than the ors, and the
// largest red, 190 for frame 9, still fits in a byte.
DWORD FrameColor(int i) { return 0xFF000000u | (DWORD)(10 + 20 * i) << 16 | 0x3040u; }

void WriteTga(const std::string& path, DWORD argb) { WriteSolidTga(path, 4, 4, argb); }

class AnimationTest : public ::testing::Test {
 protected:
  // The frame files must exist before any Create reads the group. The app is set up on the window
  // before the engine. One engine frame runs at the starting time, so the first Step of each test
  // adds only its own dt.
  void SetUp() override {
    for (int i = 0; i < 10; ++i) WriteTga(dir.file("f" + std::to_string(i) + ".tga"), FrameColor(i));
    std::ofstream(dir.file("empty.ini")) << "[x]\n";  // a file that gives a group without frames
    wnd = OpenEngineWindow("animation");
    app = new LoopApp;
    ASSERT_EQ(app->InitApp(wnd), 1);
    engine = new AnimEngine;
    ASSERT_GE(engine->InitEngine(wnd, 800, 600, 0), 0);
    app->SetAppTime(now);
    engine->_UpdateEngine();
  }
  // Tears down in the reverse order of SetUp: the engine, then the app, then the window.
  void TearDown() override {
    delete engine;
    delete app;
    CloseEngineWindow();
  }
  // One engine frame of dt units; `a` updates in it and its result is returned.
  long Step(CZqAnimation& a, DWORD dt) {
    // The value stays -2 if the engine frame never called the hook. In these tests Update returns
    // the number of frames stepped, 0, or -1.
    long result = -2;
    engine->onUpdate = [&] { result = a.Update(); };
    now += dt;
    app->SetAppTime(now);
    engine->_UpdateEngine();
    // Cleared before returning, so no later frame calls a lambda that refers to this call's a and
    // result.
    engine->onUpdate = nullptr;
    return result;
  }
  // The frames after each of n steps of dt.
  std::vector<long> Frames(CZqAnimation& a, DWORD dt, int n) {
    std::vector<long> out;
    for (int i = 0; i < n; ++i) {
      Step(a, dt);
      // Records the frame after each step, not Update's return value.
      out.push_back(a.GetCurrentFrameEx());
    }
    return out;
  }
  // Appends description fields to the group name. For example, G(",3") gives "f%d.tga#0;9,3":
  // frame files f0..f9 with current frame 3.
  std::string G(const std::string& fields = "") const { return std::string(kGroup) + fields; }
  // The back buffer has no alpha: colours only.
  DWORD Px(long x, long y) {
    return engine->GetBackSurface()->GetPixelInfo(x, y, nullptr, nullptr, nullptr, nullptr) & 0xFFFFFFu;
  }

  ScratchDir dir;
  HWND wnd = nullptr;
  LoopApp* app = nullptr;
  AnimEngine* engine = nullptr;
  // The manual application time; Step adds each dt to it.
  DWORD now = 100000;
};

TEST_F(AnimationTest, DescriptionFieldsAndDefaults) {
  // After the group name, the fields are the current, first and last frame, then the delay and the
  // mode word, in that order. Case holds what each should yield.
  struct Case {
    std::string text;
    int result;
    long cur, first, last, count;
    DWORD delay;
    long mode;
  };
  // A missing first or last frame takes the current one, and a first beyond the last collapses
  // both to it (",7,9,3" gives 7..7). A delay of zero or less keeps the group's 1000. Mode words
  // match exactly and only as the last field: loop and loop_back give 1, rotate 3, rotate_back 4,
  // while "Loop", "loop " or a field after it give 0. Numbers take their leading digits (" 2x" is
  // 2, "700ms" is 700). A file that does not load fails with all zeros and delay 300.
  const std::vector<Case> cases = {
      {G(), 1, 0, 0, 9, 10, 1000, 0},  // the group's default delay, stopped
      {G(","), 1, 0, 0, 9, 10, 1000, 0},
      {G(",3"), 1, 3, 3, 3, 1, 1000, 0},
      {G(",4,1"), 1, 4, 1, 4, 4, 1000, 0},
      {G(",7,9,3"), 1, 7, 7, 7, 1, 1000, 0},
      {G(",0,0,9,700"), 1, 0, 0, 9, 10, 700, 0},
      {G(",0,0,9,1000,loop"), 1, 0, 0, 9, 10, 1000, 1},
      {G(",0,0,9,1000,loop_back"), 1, 0, 0, 9, 10, 1000, 1},
      {G(",5,2,8,500,rotate"), 1, 5, 2, 8, 7, 500, 3},
      {G(",5,2,8,500,rotate_back"), 1, 5, 2, 8, 7, 500, 4},
      {G(",1,0,9,0,loop"), 1, 1, 0, 9, 10, 1000, 1},
      {G(",1,0,9,-5,loop"), 1, 1, 0, 9, 10, 1000, 1},
      {G(",0,0,9,1000,Loop"), 1, 0, 0, 9, 10, 1000, 0},
      {G(",0,0,9,1000,loop "), 1, 0, 0, 9, 10, 1000, 0},
      {G(",0,0,9,1000,loop,x"), 1, 0, 0, 9, 10, 1000, 0},
      {G(",0,0,9,1000,"), 1, 0, 0, 9, 10, 1000, 0},
      {G(", 2x,+1junk,8;,700ms,rotate"), 1, 2, 1, 8, 8, 700, 3},
      {G(",x,y,z"), 1, 0, 0, 0, 1, 1000, 0},
      // Absurd frame numbers stay within a countable range.
      {G(",99999999999,-99999999999,5"), 1, 0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x7FFFFFFF, 1000, 0},
      {G(",1,0,9,99999999999"), 1, 1, 0, 9, 10, 0x7FFFFFFF, 0},
      {"empty.ini", 1, 0, 0, -1, 1, 1000, 0},
      {"missing.tga", 0, 0, 0, 0, 0, 300, 0},
      {"missing.tga,0,0,9,1000,loop", 0, 0, 0, 0, 0, 300, 0},
      {"", 0, 0, 0, 0, 0, 300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CZqAnimation a(engine);
    // Create's result and IsReady agree in every case, and the key echoes the text even when
    // Create fails.
    EXPECT_EQ(a.Create(c.text.c_str()), c.result);
    EXPECT_STREQ(a.GetKey(), c.text.c_str());
    EXPECT_EQ(a.IsReady(), c.result);
    EXPECT_EQ(a.GetCurrentFrameEx(), c.cur);
    EXPECT_EQ(a.GetFirstFrame(), c.first);
    EXPECT_EQ(a.GetLastFrame(), c.last);
    EXPECT_EQ(a.GetFrameCount(), c.count);
    EXPECT_EQ(a.GetFrameDelay(), c.delay);
    EXPECT_EQ(a.GetMode(), c.mode);
    EXPECT_EQ(a.IsPlaying(), c.mode != 0);
  }
  // A null description fails and leaves an empty key.
  CZqAnimation none(engine);
  EXPECT_EQ(none.Create(nullptr), 0);
  EXPECT_STREQ(none.GetKey(), "");
  // Built without an engine, so Create fails after storing the key, yet Update and Draw can still
  // be called on it.
  CZqAnimation detached;
  EXPECT_EQ(detached.Create(G(",0,0,9,1000,loop").c_str()), 0) << "no engine";
  EXPECT_STREQ(detached.GetKey(), G(",0,0,9,1000,loop").c_str());
  EXPECT_EQ(detached.Update(), -1);
  EXPECT_EQ(detached.Draw(0, 0, 0, 1, 1, 1, 0, 0xFFFFFF), 0);
}

TEST_F(AnimationTest, DescriptionLengthLimits) {
  // The fields after the group name: 99 characters are read, the rest is ignored.
  const std::string pad(99 - std::string("0,0,9,1000,loop").size(), ' ');
  // Holds only what a cut can change: the last frame and the mode.
  struct Case {
    std::string text;
    long last, mode;
  };
  // Each "./" prefix names the same file. Starting from G()'s 11 characters, 491 prefixes of 2
  // make exactly 993, and ",3,1,8" brings the text to 999.
  std::string longName = G();
  while (longName.size() < 993) longName = "./" + longName;  // 993 characters, still the group
  const std::vector<Case> cases = {
      {G("," + pad + "0,0,9,1000,loop"), 9, 1},   // exactly 99
      {G(", " + pad + "0,0,9,1000,loop"), 9, 0},  // 100: the mode word loses its last letter
      {longName + ",3,1,8", 8, 0},                // exactly 999
      {"./" + longName + ",3,1,8", 3, 0},         // 1001: ",8" is cut off, last = cur
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    CZqAnimation a(engine);
    // Every length still creates the animation; a cut only drops trailing fields.
    ASSERT_EQ(a.Create(c.text.c_str()), 1);
    EXPECT_EQ(a.GetLastFrame(), c.last);
    EXPECT_EQ(a.GetMode(), c.mode);
    EXPECT_EQ(std::string(a.GetKey()), c.text) << "the key keeps the whole text";
  }
}

// Each case starts at the description's current frame unless start calls Play. Play's first
// argument picks the mode as in the description (1 loop, 2 backward loop, 3 rotate, 4
// rotate_back), and its last argument gives a delay in seconds.
TEST_F(AnimationTest, EveryModesFrameSequence) {
  struct Case {
    const char* name;
    std::string text;
    std::function<void(CZqAnimation&)> start;
    DWORD dt;
    std::vector<long> frames;
  };
  // In rotate, each end frame shows for two delays (5 6 7 8 8 7 … 2 2 3) because the direction
  // turns on it. With half delays the frame advances on every second step. A delay of 0.02 s
  // becomes 200 units, one frame per 200-unit step.
  const std::vector<Case> cases = {
      {"loop", G(",0,0,9,1000,loop"), nullptr, 1000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}},
      {"loop_back plays forward",
       G(",0,0,9,1000,loop_back"),
       nullptr,
       1000,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}},
      {"rotate", G(",5,2,8,500,rotate"), nullptr, 500, {6, 7, 8, 8, 7, 6, 5, 4, 3, 2, 2, 3, 4}},
      {"rotate_back", G(",5,2,8,500,rotate_back"), nullptr, 500, {4, 3, 2, 2, 3, 4, 5, 6, 7, 8, 8, 7}},
      {"backward loop",
       G(",0,0,9,1000"),
       [](CZqAnimation& a) { a.Play(2, 1, 0, 0, 0); },
       1000,
       {8, 7, 6, 5, 4, 3, 2, 1, 0, 9, 8}},
      {"rotate restarts at first",
       G(",5,2,8,500"),
       [](CZqAnimation& a) { a.Play(3, 1, 0, 0, 0); },
       500,
       {3, 4, 5, 6, 7, 8, 8, 7}},
      {"rotate_back restarts at last",
       G(",5,2,8,500"),
       [](CZqAnimation& a) { a.Play(4, 1, 0, 0, 0); },
       500,
       {7, 6, 5, 4, 3, 2, 2, 3}},
      {"half delays", G(",0,0,9,1000,loop"), nullptr, 500, {0, 1, 1, 2, 2, 3}},
      {"delay in seconds", G(",0,0,9"), [](CZqAnimation& a) { a.Play(1, 1, 0, 0, 0.02f); }, 200, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZqAnimation a(engine);
    ASSERT_EQ(a.Create(c.text.c_str()), 1);
    // Runs before any step. Modes 3 and 4 move the frame to the first (2) or last (8) frame of the
    // range, which is why those sequences begin at 3 and 7.
    if (c.start) c.start(a);
    EXPECT_EQ(Frames(a, c.dt, (int)c.frames.size()), c.frames);
  }
}

TEST_F(AnimationTest, OneLongFrameStepsLikeManyShortOnes) {
  // Whatever the elapsed time, one update lands where single steps would.
  for (const char* mode : {"loop", "rotate", "rotate_back"}) {
    // Compares k steps of 100 with one step of 100k + 37. The long step returns k, keeps 37 units
    // toward the next frame, and ends on the same frame and direction. For example, with k = 12,
    // rotate from 5 over 2..8 crosses both turns and lands on 3.
    for (int k = 0; k < 40; ++k) {
      SCOPED_TRACE(std::string(mode) + " " + std::to_string(k));
      CZqAnimation slow(engine), fast(engine);
      const std::string text = G(",5,2,8,100,") + mode;
      ASSERT_EQ(slow.Create(text.c_str()), 1);
      ASSERT_EQ(fast.Create(text.c_str()), 1);
      for (int i = 0; i < k; ++i) Step(slow, 100);
      EXPECT_EQ(Step(fast, 100 * k + 37), k);
      EXPECT_EQ(fast.GetCurrentFrameEx(), slow.GetCurrentFrameEx());
      // The direction matches too: the next steps agree.
      EXPECT_EQ(Frames(fast, 100, 9), Frames(slow, 100, 9));
    }
  }
  CZqAnimation a(engine);
  ASSERT_EQ(a.Create(G(",0,0,9,1,loop").c_str()), 1);
  // Hands the next frame an elapsed time the engine's own clock would cut down. With delay 1 that
  // is 4000000003 steps, which Update reports as such. Since 4000000003 mod 10 = 3, the loop from
  // 0 lands on frame 3.
  engine->SetElapsed(4000000003u);
  EXPECT_EQ(a.Update(), 4000000003l) << "no frame-by-frame stepping";
  EXPECT_EQ(a.GetCurrentFrameEx(), 3);
}

TEST_F(AnimationTest, LongFrameKeepsTheRemainderAndZeroDelayCountsAsOne) {
  CZqAnimation a(engine);
  ASSERT_EQ(a.Create(G(",0,0,9,1000,loop").c_str()), 1);
  // With delay 1000, 2500 units step two frames and keep 500. Another 499 make 999, still no
  // frame; the next 1 reaches 1000 and steps to frame 3.
  EXPECT_EQ(Step(a, 2500), 2);
  EXPECT_EQ(a.GetCurrentFrameEx(), 2);
  EXPECT_EQ(Step(a, 499), 0);
  EXPECT_EQ(Step(a, 1), 1) << "500 units were kept";
  EXPECT_EQ(a.GetCurrentFrameEx(), 3);

  // A delay of 0 counts as 1 unit, so 7 units step 7 frames, and 3 + 7 = 10 wraps to 0 in 0..9.
  a.SetFrameDelay(0);
  EXPECT_EQ(Step(a, 7), 7);
  EXPECT_EQ(a.GetCurrentFrameEx(), 0);
}

TEST_F(AnimationTest, PlayToEndAndPlayToStartStopAfterOnePass) {
  CZqAnimation a(engine);
  ASSERT_EQ(a.Create(G(",4,0,9,1000,loop").c_str()), 1);
  // PlayToEnd moves to the first frame, 0, and sets a limit of 9999, which is 10 frames × 1000
  // units − 1.
  a.PlayToEnd(1, 0);
  EXPECT_EQ(a.GetCurrentFrameEx(), 0);
  EXPECT_EQ(a.GetTimeLimit(), 9999u);
  EXPECT_EQ(Frames(a, 1000, 9), (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(a.IsPlaying());
  // The tenth step brings the elapsed time to 10000, past 9999. Update returns −1, playing stops
  // and the frame stays 9; later updates keep returning −1.
  EXPECT_EQ(Step(a, 1000), -1);
  EXPECT_FALSE(a.IsPlaying());
  EXPECT_EQ(a.GetCurrentFrameEx(), 9);
  EXPECT_EQ(Step(a, 5000), -1);
  EXPECT_EQ(a.GetCurrentFrameEx(), 9);

  // After PlayToStart the frame is 9, the last, and the pass counts down to 0 with the same kind
  // of end.
  a.PlayToStart(1, 0);
  EXPECT_EQ(a.GetCurrentFrameEx(), 9);
  EXPECT_EQ(Frames(a, 1000, 9), (std::vector<long>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(Step(a, 1000), -1);
  EXPECT_EQ(a.GetCurrentFrameEx(), 0);

  // A pass timed in seconds runs at that delay to the end.
  a.PlayToEnd(1, 0.05f);
  // 0.05 s becomes a delay of 500 units, and the pass still runs to frame 9.
  EXPECT_EQ(a.GetFrameDelay(), 500u);
  EXPECT_EQ(Frames(a, 500, 9), (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(Step(a, 500), -1);
  EXPECT_EQ(a.GetCurrentFrameEx(), 9);

  // Time past the limit steps no frame, even in one long update.
  a.PlayToEnd(1, 0.1f);
  // A single update passes the limit: it returns −1, stops playing and leaves frame 9.
  EXPECT_EQ(Step(a, 50000), -1) << "ending now";
  EXPECT_FALSE(a.IsPlaying());
  EXPECT_EQ(a.GetCurrentFrameEx(), 9);
}

TEST_F(AnimationTest, TimeLimitOfPassesAndExtraTime) {
  CZqAnimation a(engine);
  ASSERT_EQ(a.Create(G(",0,0,9,1000").c_str()), 1);
  // Two passes of 10 frames at 1000 units plus 500 extra units give 2 × 10 × 1000 + 500 = 20500.
  a.Play(1, 1, 2.0f, 500.0f, 0);
  EXPECT_EQ(a.GetTimeLimit(), 20500u);
  // Twenty steps complete both passes, so the loop is back at frame 0 (20 mod 10).
  for (int i = 0; i < 20; ++i) ASSERT_EQ(Step(a, 1000), 1) << i;
  EXPECT_EQ(a.GetCurrentFrameEx(), 0);
  EXPECT_EQ(Step(a, 1000), -1) << "the last 500 units step nothing";
  EXPECT_EQ(a.GetCurrentFrameEx(), 0);

  // Nonsense limits neither wrap nor end the animation at once.
  for (float passes : {-1.0f, 1e30f, std::numeric_limits<float>::quiet_NaN()}) {
    // −1 and NaN give a limit of 0, which does not end the animation, while 1e30 saturates at
    // 0xFFFFFFFF instead of wrapping. Each still steps one frame.
    a.Play(1, 1, passes, 0, 0);
    EXPECT_EQ(a.GetTimeLimit(), passes > 0 ? 0xFFFFFFFFu : 0u) << passes;
    EXPECT_EQ(Step(a, 1000), 1) << passes;
  }
}

TEST_F(AnimationTest, PlayToReframeRewindsThenStops) {
  CZqAnimation a(engine);
  ASSERT_EQ(a.Create(G(",0,0,9,1000").c_str()), 1);
  // With a first argument of 0, PlayToReframe leaves the animation stopped.
  a.PlayToReframe(0, 3, 2, 1, 0);
  EXPECT_FALSE(a.IsPlaying()) << "flag 0 does nothing";

  // From frame 0, nine steps reach 9. Each rewind then jumps back 3 frames to 6, on a step that
  // returns 0. After two rewinds, the step after the next arrival at 9 returns −1 and ends play.
  a.PlayToReframe(1, 3, 2, 1, 0);
  std::vector<long> frames, results;
  for (int i = 0; i < 18; ++i) {
    results.push_back(Step(a, 1000));
    frames.push_back(a.GetCurrentFrameEx());
  }
  EXPECT_EQ(frames, (std::vector<long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 6, 7, 8, 9, 6, 7, 8, 9, 9}));
  EXPECT_EQ(results, (std::vector<long>{1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, -1}));
  EXPECT_FALSE(a.IsPlaying());

  // Rewinds further back than the pass is long stay in the range.
  a.PlayToReframe(1, 25, 1, 1, 0);
  // Nine steps reach frame 9 and the tenth rewinds 25 frames. 9 − 25 = −16, which wraps into the
  // ten frames 0..9 as 4.
  for (int i = 0; i < 10; ++i) Step(a, 1000);
  EXPECT_EQ(a.GetCurrentFrameEx(), 4);  // 9 - 25 within 0..9
  EXPECT_TRUE(a.IsPlaying());
}

TEST_F(AnimationTest, UpdateResultsOfStillAndStoppedAnimations) {
  CZqAnimation notReady(engine);
  // An animation that was never created returns −1 and cannot be started.
  EXPECT_EQ(Step(notReady, 1000), -1);
  notReady.Play(1, 1, 0, 0, 0);
  EXPECT_FALSE(notReady.IsPlaying());

  CZqAnimation still(engine);
  ASSERT_EQ(still.Create(G(",3").c_str()), 1);
  // A range of one frame plays but has nothing to step, so every update returns 0.
  still.Play(1, 1, 0, 0, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Step(still, 5000), 0);
  EXPECT_EQ(still.GetCurrentFrameEx(), 3);

  CZqAnimation stopped(engine);
  ASSERT_EQ(stopped.Create(G().c_str()), 1);
  // Mode 0 from the description means it is not playing, so Update returns −1.
  EXPECT_EQ(Step(stopped, 5000), -1);
  EXPECT_EQ(stopped.GetCurrentFrameEx(), 0);

  // A frame set outside the range comes back into it on the next update.
  ASSERT_EQ(stopped.Create(G(",0,0,9,1000,loop").c_str()), 1);
  // An out-of-range frame wraps into 0..9 on the next update: 25 gives 5 and −1 gives 9. One unit
  // is under the 1000-unit delay, so no frame steps and Update returns 0.
  stopped.SetCurrentFrameEx(25);
  EXPECT_EQ(Step(stopped, 1), 0);
  EXPECT_EQ(stopped.GetCurrentFrameEx(), 5);
  stopped.SetCurrentFrameEx(0xFFFFFFFFu);  // -1
  EXPECT_EQ(Step(stopped, 1), 0);
  EXPECT_EQ(stopped.GetCurrentFrameEx(), 9);

  // Cleanup restores the state of a failed Create: not ready, delay 300, empty key.
  stopped.Cleanup();
  EXPECT_FALSE(stopped.IsReady());
  EXPECT_EQ(stopped.GetFrameDelay(), 300u);
  EXPECT_STREQ(stopped.GetKey(), "");
  EXPECT_EQ(Step(stopped, 1000), -1);
}

TEST_F(AnimationTest, AStillPicturePlayedForATimeEndsWhenItsTimeIsOver) {
  CZqAnimation still(engine);
  ASSERT_EQ(still.Create(G(",3,3,3,1000").c_str()), 1);
  ASSERT_EQ(still.GetFrameCount(), 1);
  // A single frame played to its end still gets a limit; ten 100-unit steps make up the 1000 units
  // it takes.
  still.PlayToEnd(1, 0);
  EXPECT_TRUE(still.IsPlaying());
  long result = 0;
  int steps = 0;
  for (; steps < 100 && result != -1; ++steps) result = Step(still, 100);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(steps, 10);  // one frame's delay of 1000 units, as a longer pass times each frame
  EXPECT_FALSE(still.IsPlaying());
  EXPECT_EQ(still.GetCurrentFrameEx(), 3);

  // To a reframe: its rewinds, then the end.
  still.PlayToReframe(1, 0, 2, 1, 0);
  // Each of the two rewinds sends play back through the one frame before the end, so this takes
  // more than ten steps.
  for (steps = 0, result = 0; steps < 100 && result != -1; ++steps) result = Step(still, 100);
  EXPECT_EQ(result, -1);
  EXPECT_GT(steps, 10);
  EXPECT_FALSE(still.IsPlaying());
}

TEST_F(AnimationTest, SetPos) {
  CZqAnimation a(engine);
  ASSERT_EQ(a.Create(G().c_str()), 1);
  // SetPos counts from the first frame and stops at the last, so position 10 in 0..9 gives 9.
  a.SetPos(10);
  EXPECT_EQ(a.GetCurrentFrameEx(), 9);
  ASSERT_EQ(a.Create(G(",2,2,7").c_str()), 1);
  // In 2..7, positions 0, 3 and 5 give 2, 5 and 7, while 6, 99 and −1 all land on the last frame,
  // 7.
  for (auto [pos, frame] :
       std::vector<std::pair<int, long>>{{0, 2}, {3, 5}, {5, 7}, {6, 7}, {-1, 7}, {99, 7}}) {
    a.SetPos(pos);
    EXPECT_EQ(a.GetCurrentFrameEx(), frame) << pos;
  }
}

TEST_F(AnimationTest, DrawPaintsTheCurrentFrameOrNothing) {
  CZqSurface* back = engine->GetBackSurface();
  back->Clear(back->ConvertColor(0xFF000000));
  // The frames are opaque, so a painted pixel reads back as the frame's colour over the black
  // clear.
  engine->PreparePaint(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, D3DTOP_MODULATE);

  CZqAnimation a(engine);
  ASSERT_EQ(a.Create(G(",4,0,9,1000,loop").c_str()), 1);
  // Draw returns 0 whether or not it paints. Frame 4 covers 100..103 in each direction.
  EXPECT_EQ(a.Draw(100, 100, 0.0f, 1, 1, 1.0f, 0.0f, 0xFFFFFF), 0);
  EXPECT_EQ(Px(101, 101), FrameColor(4) & 0xFFFFFFu);
  EXPECT_EQ(Px(105, 101), 0u) << "a 4x4 frame";
  Step(a, 1000);
  // After one step the frame is 5; scaled by 2 it covers 200..207 by 100..107.
  EXPECT_EQ(a.DrawFast(200, 100, 0.0f, 2, 2, 1.0f, 0xFFFFFF), 0);
  EXPECT_EQ(Px(206, 106), FrameColor(5) & 0xFFFFFFu) << "scaled to 8x8";
  ASSERT_NE(a.GetCurrentFrame(), nullptr);
  EXPECT_EQ(a.GetCurrentFrame(), a.GetTextureGroup()->GetTexture(5));

  // No texture at the current frame: nothing is painted, the painter's full-screen quad least of all.
  back->Clear(back->ConvertColor(0xFF000000));
  // ",12" sets a frame beyond the files f0..f9, empty.ini gives a group with no frames, and
  // missing.tga fails to load.
  CZqAnimation outside(engine), empty(engine), missing(engine);
  ASSERT_EQ(outside.Create(G(",12").c_str()), 1);
  ASSERT_EQ(empty.Create("empty.ini"), 1);
  EXPECT_EQ(missing.Create("missing.tga"), 0);
  for (CZqAnimation* n : {&outside, &empty, &missing}) {
    EXPECT_EQ(n->GetCurrentFrame(), nullptr);
    EXPECT_EQ(n->Draw(100, 100, 0.0f, 1, 1, 1.0f, 0.0f, 0xFFFFFF), 0);
    EXPECT_EQ(n->DrawFast(100, 100, 0.0f, 1, 1, 1.0f, 0xFFFFFF), 0);
  }
  // The corners and centre stay black, so no call painted anything anywhere on the 800x600 buffer.
  for (auto [x, y] : std::vector<std::pair<long, long>>{{0, 0}, {101, 101}, {400, 300}, {799, 599}})
    EXPECT_EQ(Px(x, y), 0u) << x << "," << y;
}

TEST_F(AnimationTest, AnimationsShareTheirGroupUntilTheLastLetsGo) {
  CZqAnimation a(engine), b(engine);
  // Both descriptions name the same group, so the two animations hold a single group.
  ASSERT_EQ(a.Create(G(",1").c_str()), 1);
  ASSERT_EQ(b.Create(G(",2").c_str()), 1);
  EXPECT_EQ(a.GetTextureGroup(), b.GetTextureGroup());
  a.Cleanup();
  ASSERT_NE(b.GetCurrentFrame(), nullptr) << "b's user reference keeps the group";
  // Unlike Px on the back buffer, a texture read keeps its alpha, so frame 2 reads back with its
  // full 0xFF alpha.
  EXPECT_EQ(b.GetCurrentFrame()->GetPixelInfo(0, 0, nullptr, nullptr, nullptr, nullptr), FrameColor(2));
  // ReleaseObjects drops the frames' objects, and GetCurrentFrame brings them back.
  EXPECT_EQ(b.ReleaseObjects(), 0);
  ASSERT_NE(b.GetCurrentFrame(), nullptr) << "frames come back on demand";
  // Re-creating and moving to another engine give the group back.
  ASSERT_EQ(b.Create(G(",3").c_str()), 1);
  // SetZqEngine, even with the engine already in use, lets go of the group and leaves the
  // animation not ready until the next Create.
  b.SetZqEngine(engine);
  EXPECT_FALSE(b.IsReady());
  ASSERT_EQ(b.Create(G(",3").c_str()), 1);
}

}  // namespace
