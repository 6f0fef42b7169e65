// The sample games' frames drawn where they differ from the last one, against the same frames
// drawn whole: each run goes in a fresh process of this program (the game's state and its
// random cards start alike there), and every presented frame of the two runs must match.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "games/pieces/BonusPanel.h"
#include "games/pieces/CardAnimSet.h"
#include "games/pieces/CardReel.h"
#include "games/pieces/StartPolePanel.h"
#include "games/pieces/Turntable.h"
#include "slot_game_fixture.h"
#include "zqplatform/display_hooks.h"

namespace gamestest {
namespace {

constexpr int kIdleFrames = 150;
constexpr int kBusyFrames = 250;

class StylesEngine : public CZqEngine {
 public:
  CZqUIPanel* UI_New_Register(CZqUIPanel* parent, std::string style) override {
    if (style == "start_pole") return parent ? new CStartPolePanel(parent) : nullptr;
    if (style == "bonus_panel") return parent ? new CBonusPanel(parent) : nullptr;
    return CZqEngine::UI_New_Register(parent, std::move(style));
  }
};

class DamageRun : public SlotGameTest {
 protected:
  CZqEngine* MakeEngine() override { return new StylesEngine; }

  // A hash of every frame presented into the game's window, one a pass.
  uint64_t PresentedHash() {
    int w = 0, h = 0;
    const DWORD* px = zqDisplayPresentedFrame(wnd, &w, &h);
    uint64_t x = 1469598103934665603ull;
    if (!px) return 0;
    for (size_t i = 0; i < size_t(w) * h; ++i) x = (x ^ px[i]) * 1099511628211ull;
    return x;
  }
  void Pass(std::vector<uint64_t>& out) {
    zqAdvanceClock(16);
    app->DoIdle();
    out.push_back(PresentedHash());
  }
  CZqSource pack;
};

// The run a child process makes: ZQ_DAMAGE_RUN="<game> <whole 0|1> <out file>".
TEST_F(DamageRun, DISABLED_Frames) {
  const char* spec = std::getenv("ZQ_DAMAGE_RUN");
  ASSERT_TRUE(spec);
  int which = 0, whole = 0;
  char out[512] = {};
  ASSERT_EQ(std::sscanf(spec, "%d %d %511s", &which, &whole, out), 3);
  zqDisplayForceFullRedraw(whole);
  const std::string index = std::string(ZQ_BIN_DIR) + "/../data/demo/Data.Zqs";
  ASSERT_EQ(pack.Load(index.c_str()), 1) << index;
  engine->SetSource(&pack);
  static const char* const folders[] = {"Sudrane\\配置\\游戏", "Banvik\\配置\\游戏", "Ferlo\\配置\\游戏"};
  NewGame();
  Join();
  game->m_nCredits = 1000;
  game->m_nBetUnit = 10;
  ASSERT_EQ(game->LoadGame(Gbk(folders[which]).c_str()), 1);
  // The reels' load drew their cards from a seed of the time of day: drawn again from a fixed one.
  zq_srand(7);
  for (CCardReel* reel : game->m_CardReels)
    if (which == 1)
      reel->FillRandomCards();
    else
      reel->FillRandomTiles();
  std::vector<uint64_t> hashes;
  // The idle screen: the marquee and the game's own still effects.
  for (int i = 0; i < kIdleFrames; ++i) Pass(hashes);
  int round = 0;
  auto busy = [&] {
    if (which == 0) {
      // The wheels turning towards new cards, started again once they stand, and the show-box
      // and jackpot effects over them.
      bool standing = true;
      for (CTurntable* t : game->m_Turntables) standing &= t->IsStanding() != 0;
      if (standing || game->m_nTurntableState != 1) {
        int symbols[3] = {round % 10, (round + 3) % 10, (round + 7) % 10};
        for (CTurntable* t : game->m_Turntables) t->SetResult(symbols);
        game->m_bCardsTurning = 1;
        game->m_nTurntableState = 1;
        ++round;
      }
      for (CSlotEffect* e : {game->m_pShowBoxEffect.get(), game->m_pResultEffects[4].get()})
        if (e && !e->m_aniEffect.IsPlaying()) e->m_aniEffect.PlayToEnd(1, 0.0f);
    } else if (which == 1) {
      // A deal with every win effect, the blinking win frame, win digits and the lit pay table.
      if (round == 0) {
        game->m_bWin = 1;
        game->m_bShowZPD = game->m_bShowStar = game->m_bShowPMD = game->m_bShowLight = 1;
        game->m_bPayTableLit = 1;
        game->m_rcHandRow = SScreenRect(180, 100, 620, 115);
        game->m_rcHandCell = SScreenRect(380, 100, 460, 115);
        if (game->m_WinBlink) game->m_WinBlink->Show(1);
        game->m_nRoundWin = 1250;
        game->ShowWinDigits(1);
      }
      if (round == 0 || game->CardReel(1)->GetState() != CCardReel::kCardSpin) {
        static const char* const codes[] = {"a0", "k1", "l2", "m3", "j0", "b1", "c2", "d3"};
        int i = 0;
        for (CCardReel* reel : game->m_CardReels) reel->SetResultCard(codes[(round + i++) % 8]);
        game->m_bCardsTurning = 1;
        game->m_nTurntableState = 1;
        game->m_nCardState = 5;
        ++round;
      }
    } else {
      // The reels spinning with the win lines blinking.
      if (round == 0 || game->m_nMahjongState != 1) {
        static const char* const columns[] = {"abc", "def", "fed", "cba"};
        int i = 0;
        for (CCardReel* reel : game->m_CardReels) reel->Start(columns[(round + i++) % 4]);
        game->m_nMahjongState = 1;
        const int lines[3] = {1, 1, 1};
        if (game->m_pWinLineBlink) {
          game->m_pWinLineBlink->SetLines(lines);
          game->m_pWinLineBlink->Blink();
        }
        ++round;
      }
    }
  };
  for (int i = 0; i < kBusyFrames; ++i) {
    busy();
    Pass(hashes);
  }
  // And idle again once it is over.
  for (int i = 0; i < kIdleFrames; ++i) Pass(hashes);
  std::ofstream f(out);
  for (uint64_t h : hashes) f << h << "\n";
}

std::vector<uint64_t> RunInChild(int which, bool whole, const std::string& out) {
  std::string self(4096, '\0');
  self.resize(size_t(std::max<ssize_t>(readlink("/proc/self/exe", self.data(), self.size()), 0)));
  setenv("ZQ_DAMAGE_RUN", (std::to_string(which) + " " + (whole ? "1" : "0") + " " + out).c_str(), 1);
  const std::string cmd = "'" + self +
                          "' --gtest_also_run_disabled_tests --gtest_filter=DamageRun.DISABLED_Frames "
                          ">/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "game " << which << (whole ? " whole" : " in part");
  unsetenv("ZQ_DAMAGE_RUN");
  std::vector<uint64_t> hashes;
  std::ifstream f(out);
  for (uint64_t h; f >> h;) hashes.push_back(h);
  return hashes;
}

TEST(DamageTest, EverySampleGameKindPresentsTheSameFramesAsWhenDrawnWhole) {
  ScratchDir dir;
  for (int which : {0, 1, 2}) {
    SCOPED_TRACE(which == 0 ? "turntables" : which == 1 ? "poker" : "mahjong");
    const std::vector<uint64_t> whole = RunInChild(which, true, dir.file("whole"));
    const std::vector<uint64_t> part = RunInChild(which, false, dir.file("part"));
    ASSERT_EQ(whole.size(), size_t(2 * kIdleFrames + kBusyFrames));
    ASSERT_EQ(part.size(), whole.size());
    int differ = 0, first = -1, changes = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
      if (whole[i] != part[i] && differ++ == 0) first = int(i);
      if (i && whole[i] != whole[i - 1]) ++changes;
    }
    EXPECT_EQ(differ, 0) << "first at frame " << first;
    // The frames moved: the comparison saw something change.
    EXPECT_GT(changes, kBusyFrames / 2);
  }
}

}  // namespace
}  // namespace gamestest
