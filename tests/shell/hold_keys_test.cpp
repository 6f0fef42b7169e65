// The hold keys of the card kind: a key flips a HOLD button's look and its mark together, and
// neither once the draw has gone out.
#include "shell_harness.h"

namespace shelltest {
namespace {

class HoldKeysTest : public ShellTest {};

TEST_F(HoldKeysTest, AHoldKeyAfterTheDrawLeavesTheButtonAndItsMarkAsSent) {
  WriteFile("leaf.ini", "[SETING]\nsize=10,10\nvisible=true\nenable=true\n");
  bool done = false;
  observe = [&] {
    if (done || !g_bGameReady || !g_pMainFrame || !game) return;
    done = true;
    auto* button = new CZqUIPanel(game->GetMainUI());
    auto* mark = new CZqUIPanel(game->GetMainUI());
    ASSERT_EQ(button->Create("leaf.ini", SScreenPoint(0, 0), "HOLD1"), 1);
    ASSERT_EQ(mark->Create("leaf.ini", SScreenPoint(20, 0), "HINT1"), 1);
    mark->SetVisible(0);
    g_nGameType = 1;
    game->m_nCardState = 4;
    HWND view = g_pMainFrame->GetView().m_hWnd;
    // The holds are open: button and mark flip together.
    SendMessageA(view, WM_KEYDOWN, 'A', 1);
    EXPECT_TRUE(button->IsChecked());
    EXPECT_TRUE(mark->IsVisible());
    // The draw went out: neither moves.
    game->m_bDrawPending = 1;
    g_bSpinLocked = 1;
    SendMessageA(view, WM_KEYDOWN, 'A', 1);
    EXPECT_TRUE(button->IsChecked());
    EXPECT_TRUE(mark->IsVisible());
    game->m_nCardState = 0;
    game->m_bDrawPending = 0;
    g_bSpinLocked = 0;
    g_nGameType = 0;
    zqInjectClose(g_hMainWnd);
  };
  EXPECT_EQ(StartAgainstServer(std::string(kJoinScript) + "silent\n"), 0);
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace shelltest
