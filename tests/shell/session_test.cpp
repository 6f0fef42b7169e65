// A started client: the fatal conditions of the session, the close gate, muting and the window's
// size limits.
#include "shell_harness.h"

namespace shelltest {
namespace {

class SessionTest : public ShellTest {};

// Each case starts a fresh client against its own server script; the client must end with exit
// code 0, exactly one error box owned by a window, and no "1599 quit" request.
TEST_F(SessionTest, FatalConditionsShowTheirBoxAndEndTheClient) {
  struct Case {
    const char* name;
    std::string script;
    const char* text;
  };
  const std::string join = kJoinScript;
  const Case cases[] = {
      {"occupied", "expect 1500 *\nreply 1501 0\nsilent\n", kOccupiedText},
      {"entry refused", "expect 1500 *\nreply 1501 1\nexpect 1510 3\nreply 1511 0\nsilent\n",
       kOverConnectText},
      // No message for 30 s after the keep-alive that followed 30 s of silence.
      {"disconnect", join + "silent\n", kDisconnectText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown and SetUp give every case a fresh harness: the first pass clears what the fixture's
    // own SetUp built, and the framework tears down the last case after the body returns.
    TearDown();
    SetUp();
    // Silence is waited out in big steps once the game is up.
    observe = [&] {
      // Once the game is ready, each call moves the clock on 2000 ms, so a 30 s silence passes in
      // fifteen calls instead of thirty real seconds.
      if (g_bGameReady) zqAdvanceClock(2000);
    };
    EXPECT_EQ(StartAgainstServer(c.script), 0);
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_TRUE(boxes[0].flags & MB_ICONERROR);
    EXPECT_NE(boxes[0].owner, nullptr);
    EXPECT_EQ(Count("1599 quit"), 0) << "the server never hears a goodbye it could answer";
    // Only the disconnect case gets past the join, so only it is checked for exactly one "503
    // hello" before the client gave up.
    if (std::string(c.name) == "disconnect") {
      EXPECT_EQ(Count("503 hello"), 1);
    }
  }
}

// Starts, joins and loads the game; then `act` runs once on the pump turn after the game is ready.
class GateTest : public SessionTest {
 protected:
  // The lambda is mutable and holds its own copy of turn, starting at -1, so the first call after
  // the game is ready passes 0, the next 1, and so on. act runs on every such call, which is why
  // the tests switch on the turn.
  int RunWith(std::function<void(int turn)> act) {
    int turn = -1;
    observe = [this, act, turn]() mutable {
      if (!g_bGameReady || !g_pMainFrame) return;
      act(++turn);
    };
    // Returns the client's exit code once the script and the window are done.
    return StartAgainstServer(std::string(kJoinScript) + "silent\n");
  }
};

// On turn 0 the wheel is marked turning and three kinds of close arrive; by turn 40 all three must
// have been swallowed. Then the wheel stops and two closes arrive together, and only one quit may
// result.
TEST_F(GateTest, ACloseDuringARoundIsSwallowedAndTheOneAfterItSendsOneQuit) {
  HWND frame = nullptr;
  size_t requestsDuringRound = 0;
  const int exitCode = RunWith([&](int turn) {
    CSlotGame* game = g_pSlotGame;
    switch (turn) {
      case 0:
        frame = g_hMainWnd;
        game->m_nTurntableState = 1;
        // The close box, a close command and a plain close: all three while the wheel turns.
        zqInjectClose(frame);
        // 0xF060 is the value of SC_CLOSE, sent here as a WM_COMMAND.
        PostMessageA(frame, WM_COMMAND, 0xF060, 0);
        PostMessageA(frame, WM_CLOSE, 0, 0);
        break;
      case 40:
        EXPECT_TRUE(IsWindow(frame));
        EXPECT_EQ(g_bExiting, 0);
        // The request count at this point lets the end of the test show that the quit was the only
        // request sent after the round.
        requestsDuringRound = server->Requests().size();
        game->m_nTurntableState = 0;
        zqInjectClose(frame);
        PostMessageA(frame, WM_CLOSE, 0, 0);
        break;
    }
  });
  EXPECT_EQ(exitCode, 0);
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(g_pMainFrame, nullptr);
  EXPECT_EQ(Count("1599 quit"), 1);
  EXPECT_EQ(server->Requests().back(), "1599 quit");
  // Exactly one request followed turn 40, and the line above shows it was the quit.
  EXPECT_EQ(requestsDuringRound + 1, server->Requests().size());
  EXPECT_EQ(g_bQuitSent, 1);
  EXPECT_TRUE(Boxes().empty());
}

// A close is swallowed first while auto-play runs (three rounds queued), then at turn 10 while an
// auto-stop is still pending. At turn 20, with g_bExiting set, the close goes through and one quit
// is sent.
TEST_F(GateTest, AutoPlayAndAPendingAutoStopKeepTheWindowOpenUntilAGameExitBegins) {
  HWND frame = nullptr;
  RunWith([&](int turn) {
    CSlotGame* game = g_pSlotGame;
    switch (turn) {
      case 0:
        frame = g_hMainWnd;
        game->m_nAutoPlay = 3;
        game->StartAutoPlay();
        PostMessageA(frame, WM_CLOSE, 0, 0);
        break;
      case 10:
        EXPECT_TRUE(IsWindow(frame));
        game->StopAutoPlay();
        game->m_bAutoStopRequested = 1;
        PostMessageA(frame, WM_CLOSE, 0, 0);
        break;
      case 20:
        EXPECT_TRUE(IsWindow(frame));
        EXPECT_EQ(Count("1599 quit"), 0);
        // The game's own exit has begun: every close goes through, whatever the round.
        g_bExiting = 1;
        PostMessageA(frame, WM_CLOSE, 0, 0);
        break;
    }
  });
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(Count("1599 quit"), 1);
}

// Every record checks that sound and media volume stay equal and logs the level: 0 while shown and
// active, -10000 while inactive or minimised.
TEST_F(GateTest, DeactivatingAndMinimisingMuteSoundAndMediaAndComingBackRestoresThem) {
  std::vector<std::pair<std::string, long>> seen;
  RunWith([&](int turn) {
    CMainFrame* f = g_pMainFrame;
    auto record = [&](const char* what) {
      EXPECT_EQ(f->GetSoundVolume(), f->GetMediaVolume()) << what;
      seen.emplace_back(what, f->GetSoundVolume());
    };
    switch (turn) {
      case 0:
        record("started");
        zqInjectActivation(FALSE);
        record("deactivated");
        EXPECT_TRUE(f->IsWindowVisible());
        zqInjectActivation(TRUE);
        record("activated");
        zqInjectMinimize(g_hMainWnd, TRUE);
        record("minimised");
        zqInjectMinimize(g_hMainWnd, FALSE);
        record("restored");
        // Sound and game go on while minimised or inactive.
        zqInjectMinimize(g_hMainWnd, TRUE);
        break;
      case 20:
        EXPECT_TRUE(g_pMainFrame->IsIconic());
        zqInjectMinimize(g_hMainWnd, FALSE);
        zqInjectClose(g_hMainWnd);
        break;
    }
  });
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, long>>{{"started", 0},
                                                             {"deactivated", -10000},
                                                             {"activated", 0},
                                                             {"minimised", -10000},
                                                             {"restored", 0}}));
}

// The frame opens at 728x567 in the middle of the screen. On a 1024x768 screen, for example, left
// is (1024-728)/2 = 148 and top is (768-567)/2 = 100, since integer division drops the half.
TEST_F(GateTest, TheWindowKeepsItsSizeLimitsAndIsCentredWhenMaximised) {
  RunWith([&](int turn) {
    if (turn != 0) return;
    HWND w = g_hMainWnd;
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 728);
    EXPECT_EQ(r.bottom - r.top, 567);
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(r.left, (screenW - 728) / 2);
    EXPECT_EQ(r.top, (screenH - 567) / 2);

    struct Case {
      POINT minIn, maxIn, minOut, maxOut;
    };
    // The engine puts its own limits in first; the frame narrows them.
    for (const Case& c : {Case{{100, 100}, {2000, 2000}, {648, 507}, {808, 627}}}) {
      MINMAXINFO info{};
      info.ptMinTrackSize = c.minIn;
      info.ptMaxTrackSize = c.maxIn;
      SendMessageA(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
      EXPECT_EQ(info.ptMinTrackSize.x, c.minOut.x);
      EXPECT_EQ(info.ptMinTrackSize.y, c.minOut.y);
      EXPECT_EQ(info.ptMaxTrackSize.x, c.maxOut.x);
      EXPECT_EQ(info.ptMaxTrackSize.y, c.maxOut.y);
    }

    // A maximised window is held to the 808x627 maximum and centred again by the same halving
    // rule.
    ShowWindow(w, SW_MAXIMIZE);
    GetWindowRect(w, &r);
    EXPECT_LE(r.right - r.left, 808);
    EXPECT_LE(r.bottom - r.top, 627);
    EXPECT_EQ(r.left, (screenW - (r.right - r.left)) / 2);
    EXPECT_EQ(r.top, (screenH - (r.bottom - r.top)) / 2);
    // The view fills the frame's client area.
    RECT client, view;
    GetClientRect(w, &client);
    GetWindowRect(g_pMainFrame->GetView().m_hWnd, &view);
    EXPECT_EQ(view.right - view.left, client.right);
    EXPECT_EQ(view.bottom - view.top, client.bottom);
    // The expected title contains raw non-ASCII bytes, and EXPECT_STREQ compares them byte for
    // byte with what GetWindowTextA returns.
    char title[64] = "";
    GetWindowTextA(w, title, sizeof title);
    EXPECT_STREQ(title, "Ombrel\xA9\xD4\xC5\x51\xC0\x5D(V1006)");
    zqInjectClose(w);
  });
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

// The first branch runs once, before the game is ready: a Space there must leave the hover flag
// and the play time untouched. Once ready, each row must clear the hover flag and stamp the time
// only where the row says so.
TEST_F(GateTest, KeysActOnlyOnceTheGameIsReadyAndStampThePlayTimeAsTheTableSays) {
  bool checkedBeforeReady = false;
  observe = [&] {
    if (!checkedBeforeReady && g_pMainFrame && game && !g_bGameReady) {
      checkedBeforeReady = true;
      game->m_bSpinHover = 1;
      SendMessageA(g_pMainFrame->GetView().m_hWnd, WM_KEYDOWN, VK_SPACE, 1);
      EXPECT_EQ(game->m_bSpinHover, 1);
      EXPECT_EQ(game->m_dwLastPlayTime, 0u);
    }
    if (!g_bGameReady || !g_pMainFrame) return;
    struct Case {
      UINT vk;
      int state;
      int locked;
      bool stamps;
    };
    const Case cases[] = {
        {VK_TAB, 0, 0, true}, {VK_TAB, 1, 0, false}, {VK_RETURN, 1, 0, true}, {VK_SPACE, 0, 1, true},
        {'F', 0, 0, true},    {VK_ADD, 0, 0, false}, {'Q', 0, 0, false},      {VK_SUBTRACT, 1, 0, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.vk);
      game->m_nTurntableState = c.state;
      g_bSpinLocked = c.locked;
      game->m_bSpinHover = 1;
      game->m_dwLastPlayTime = 1;
      SendMessageA(g_pMainFrame->GetView().m_hWnd, WM_KEYDOWN, c.vk, 1);
      EXPECT_EQ(game->m_bSpinHover, 0);
      EXPECT_EQ(game->m_dwLastPlayTime, c.stamps ? timeGetTime() : 1u);
    }
    game->m_nTurntableState = 0;
    g_bSpinLocked = 0;
    // Clearing observe stops further calls, so the table runs on a single pass.
    observe = nullptr;
    zqInjectClose(g_hMainWnd);
  };
  EXPECT_EQ(StartAgainstServer(std::string(kJoinScript) + "silent\n"), 0);
  EXPECT_TRUE(checkedBeforeReady);
  // A locked spin and a spin outside the idle state ask the server for nothing.
  EXPECT_EQ(Count("1599 quit"), 1);
  // No request starting with "1530" went out, not even from the unlocked Space presses in the
  // table.
  for (const std::string& r : server->Requests()) EXPECT_NE(r.rfind("1530", 0), 0u) << r;
}

}  // namespace
}  // namespace shelltest

namespace shelltest {
namespace {

// Each busy row must keep the window open with no exit begun and no quit sent, and an unknown kind
// (5) blocks the close too. The last setup shows that the poker kind ignores m_bAutoPlaying.
TEST_F(GateTest, TheCloseGateAsksEachKindForItsOwnRoundState) {
  HWND frame = nullptr;
  RunWith([&](int turn) {
    if (turn != 0) return;
    CSlotGame* game = g_pSlotGame;
    frame = g_hMainWnd;
    const struct {
      const char* what;
      int kind, card, mahjong, autoPlay, stopRequested;
    } busy[] = {
        {"poker cards out", 1, 3, 0, 0, 0},   {"mahjong round", 2, 0, 5, 0, 0},
        {"mahjong auto-play", 2, 0, 0, 1, 0}, {"mahjong auto-play stop asked", 2, 0, 0, 0, 1},
        {"unknown kind", 5, 0, 0, 0, 0},
    };
    for (const auto& b : busy) {
      SCOPED_TRACE(b.what);
      g_nGameType = b.kind;
      game->m_nCardState = b.card;
      game->m_nMahjongState = b.mahjong;
      game->m_bAutoPlaying = b.autoPlay;
      game->m_bAutoStopRequested = b.stopRequested;
      // SendMessageA is handled before it returns, so the checks that follow already see the
      // gate's decision for both closes.
      SendMessageA(frame, WM_CLOSE, 0, 0);
      SendMessageA(frame, WM_COMMAND, 0xF060, 0);
      EXPECT_TRUE(IsWindow(frame));
      EXPECT_EQ(g_bExiting, 0);
      EXPECT_EQ(g_bQuitSent, 0);
    }
    // The poker kind has no auto-play: idle cards are enough.
    g_nGameType = 1;
    game->m_nCardState = game->m_nMahjongState = 0;
    game->m_bAutoStopRequested = 0;
    game->m_bAutoPlaying = 1;
    PostMessageA(frame, WM_CLOSE, 0, 0);
  });
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(Count("1599 quit"), 1);
}

// RequestExit sets g_bExiting at once, so the close box that follows goes through without a second
// quit.
TEST_F(GateTest, AfterTheExitButtonASecondCloseSendsNoSecondQuit) {
  HWND frame = nullptr;
  const int exitCode = RunWith([&](int turn) {
    if (turn != 0) return;
    frame = g_hMainWnd;
    g_pSlotGame->RequestExit();  // what the exit button does
    EXPECT_EQ(g_bExiting, 1);
    PostMessageA(frame, WM_CLOSE, 0, 0);  // and the close box right after
  });
  EXPECT_EQ(exitCode, 0);
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(Count("1599 quit"), 1);
  EXPECT_EQ(server->Requests().back(), "1599 quit");
}

// A main UI with the marquee, given to the game once it is ready.
class TimersTest : public GateTest {
 protected:
  void SetUp() override {
    GateTest::SetUp();
    // The [MONEY] and [WEEK] entries supply the marquee texts checked below: "short", "none left"
    // and "week %d %d %d", which shows as "week 0 0 0".
    WriteFile("text", std::string("[TEXT]\nconnect=") + kConnectText + "\ntoolong=" + kTooLongText +
                          "\nwelcome=hello\n[MONEY]\nnot_enough=short\nno_money=none left\n"
                          "[WEEK]\nmessage=week %d %d %d\n[FONT]\ncharset=1\nsize=12\n");
    WriteFile("leaf.ini", "[SETING]\nsize=10,10\nvisible=true\nenable=true\n");
    WriteFile("marquee-ui.ini",
              zqUtf8ToGbk("[SETING]\nsize=800,600\nvisible=true\nenable=true\n"
                          "[ITEM_1]\nstyle=active_caption\nname=活动字幕\nconfig=leaf.ini\n"));
  }
  static std::string Marquee() {
    CZqUIPanel* p = g_pMainFrame->FindUIFromName(zqUtf8ToGbk("活动字幕").c_str());
    // Returns "(none)" when the panel is missing, so a comparison fails with a readable value.
    return p ? p->GetCaption() : "(none)";
  }
};

// observe moves through phases recorded as elapsed times: the warning shown, the marquee restored,
// no money, and the exit beginning. Restoring must come 1500 to 1560 ms after the warning, and the
// exit 8000 to 8060 ms after no money.
TEST_F(TimersTest, TheFramesTimersEndTheWarningAfterOneAndAHalfSecondsAndLeaveEightSecondsAfterNoMoney) {
  DWORD warned = 0, restored = 0, noMoney = 0, exiting = 0;
  observe = [&] {
    CSlotGame* game = g_pSlotGame;
    if (!g_pMainFrame || !game) return;
    if (!warned) {
      // Ready, with the second entry's credits.
      if (!g_bGameReady || game->m_nCredits != 1000) return;
      ASSERT_EQ(game->GetMainUI()->Create("marquee-ui.ini", SScreenPoint(0, 0), nullptr), 1);
      // A repeated bet of two units with 15 credits: the warning.
      game->m_nCredits = 15;
      game->m_nLastBet = 2;
      SendMessageA(g_pMainFrame->GetView().m_hWnd, WM_KEYDOWN, VK_SPACE, 1);
      EXPECT_EQ(Marquee(), "short");
      warned = Elapsed();
    } else if (!restored) {
      // Until the timer ends the warning, the marquee still reads "short".
      if (Marquee() == "short") return;
      EXPECT_EQ(Marquee(), "week 0 0 0");
      restored = Elapsed();
      // Credits below one unit at a round end: no money, and the game leaves by itself.
      game->m_nCredits = 5;
      EXPECT_EQ(game->CheckCredits(), 0);
      EXPECT_EQ(Marquee(), "none left");
      noMoney = Elapsed();
    } else if (!exiting && g_bExiting) {
      exiting = Elapsed();
    }
  };
  EXPECT_EQ(StartAgainstServer(std::string(kJoinScript) + "silent\n"), 0);
  ASSERT_NE(exiting, 0u);
  EXPECT_GE(restored - warned, 1500u);
  EXPECT_LE(restored - warned, 1560u);
  EXPECT_GE(exiting - noMoney, 8000u);
  EXPECT_LE(exiting - noMoney, 8060u);
  EXPECT_EQ(Count("1599 quit"), 1);
  EXPECT_TRUE(Boxes().empty());
}

// Counts the application's idle passes by the time each one starts.
class PassProbe : public CZqTask {
 public:
  // With ready and active set, the probe's OnLoop records the start time of each pass.
  PassProbe() { m_bReady = m_bActive = 1; }
  void OnLoop(DWORD) override { times.push_back(timeGetTime()); }
  std::vector<DWORD> times;
};

TEST_F(GateTest, InactiveTheClientGoesOnTakingRepliesAndUpdatingTheGameWithAPassEvery30ms) {
  PassProbe probe;
  bool deactivated = false, done = false;
  observe = [&] {
    CSlotGame* game = g_pSlotGame;
    if (done || !g_bGameReady || !g_pMainFrame || !game) return;
    if (!deactivated) {
      if (game->m_nCredits != 1000) return;
      // The probe is a stack object. It is registered here with 1 and removed with 0 before the
      // test returns.
      CZqFunc::GetZqApp()->SetTask(&probe, 1);
      zqInjectActivation(FALSE);
      EXPECT_EQ(g_pMainFrame->GetSoundVolume(), -10000);
      game->m_dwLastPlayTime = 0;
      // A request out and its reply in, both while inactive.
      g_NetTask.SendEnterGame();
      deactivated = true;
      return;
    }
    // Waiting for forty passes gives 39 intervals, at least 1170 ms of inactive running.
    if (game->m_nCredits != 2500 || probe.times.size() < 40) return;
    done = true;
    CZqFunc::GetZqApp()->SetTask(&probe, 0);
    EXPECT_NE(game->m_dwLastPlayTime, 0u);  // the game was updated
    // Every pair of consecutive passes must start exactly 30 ms apart.
    for (size_t i = 1; i < probe.times.size(); ++i) EXPECT_EQ(probe.times[i] - probe.times[i - 1], 30u) << i;
    zqInjectActivation(TRUE);
    zqInjectClose(g_hMainWnd);
  };
  EXPECT_EQ(StartAgainstServer(std::string(kJoinScript) + "expect 1510 3\nreply 1521 1 0 2500\nsilent\n"), 0);
  EXPECT_TRUE(done);
  EXPECT_EQ(Count("1599 quit"), 1);
}

}  // namespace
}  // namespace shelltest
