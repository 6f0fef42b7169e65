// The server's replies as the game takes them: captions, credits, round states and requests.
#include <algorithm>

#include "games/pieces/Turntable.h"
#include "slot_game_fixture.h"

namespace gamestest {
namespace {

// A wheel of n lines that keeps the symbols it was given.
class RecordingTurntable : public CTurntable {
 public:
  // Sets the base's line count, which is how many symbols SetResult copies from each call.
  explicit RecordingTurntable(int lines) { m_nLines = lines; }
  // Copies exactly m_nLines ints from the given pointer, so whoever calls it must pass at least
  // that many symbols.
  void SetResult(const int* symbols) override { got.assign(symbols, symbols + m_nLines); }
  std::vector<int> got;
};

// Each test starts from a new game loaded from game.ini, and feeds replies straight into the
// game's handlers without a server.
class RepliesTest : public SlotGameTest {
 protected:
  void SetUp() override {
    SlotGameTest::SetUp();
    NewGame();
    ASSERT_EQ(game->LoadGame("game.ini"), 1);
  }
  // Splits the text into fields and calls the handler through the member pointer; the local Fields
  // object outlives the call, so the char** it hands out stays valid throughout.
  void Reply(void (CSlotGame::*handler)(char**), const std::string& fields) {
    Fields f(fields);
    (game.get()->*handler)(f.get());
  }
};

// The week text needs credits of three times the unit from the reply, 3 × 10 = 30: at 29 the
// marquee keeps the welcome text and m_nWeek1 stays 0; at 30 it shows 5 and 6 from the reply and
// the pool 8 from m_nWeek3.
TEST_F(RepliesTest, EnterReplySetsTheUnitAndTheWeekTextOnlyWithCreditsForThreeBets) {
  game->m_nCredits = 29;
  Reply(&CSlotGame::OnEnterReply, "1 x 1 y 10 z 5 w 6");
  EXPECT_EQ(Caption("筹码面值"), "10");
  EXPECT_EQ(Caption("活动字幕"), Gbk("欢迎光临"));
  EXPECT_EQ(game->m_nWeek1, 0);

  game->m_nCredits = 30;
  game->m_nWeek3 = 8;
  Reply(&CSlotGame::OnEnterReply, "1 x 1 y 10 z 5 w 6");
  EXPECT_EQ(Caption("活动字幕"), Gbk("本周第5期 6人 奖池8"));
}

// Kind 2 reads two extra trailing fields; the first, 700, sets both pool values, and a later 900
// changes neither the target nor the caption.
TEST_F(RepliesTest, OnlyTheFirstEnterReplyInTheMahjongKindSetsThePool) {
  g_nGameType = 2;
  Reply(&CSlotGame::OnEnterReply, "1 x 1 y 10 z 5 w 6 700 3");
  EXPECT_EQ(game->m_nNewPool, 700);
  EXPECT_EQ(game->m_nPoolTarget, 700);
  EXPECT_EQ(Caption("pool"), "700");
  Reply(&CSlotGame::OnEnterReply, "1 x 1 y 10 z 5 w 6 900 3");
  EXPECT_EQ(game->m_nPoolTarget, 700);
  EXPECT_EQ(Caption("pool"), "700");
}

TEST_F(RepliesTest, WeekNotifyReformatsTheMarqueeOnlyForANewValue) {
  game->m_nWeek1 = 1;
  game->m_nWeek2 = 2;
  Reply(&CSlotGame::OnWeekNotify, "3");
  EXPECT_EQ(Caption("活动字幕"), Gbk("本周第1期 2人 奖池3"));
  Panel("活动字幕")->SetCaption("other");
  // The same value 3 again counts as no news, so the caption set by hand survives.
  Reply(&CSlotGame::OnWeekNotify, "3");
  EXPECT_EQ(Caption("活动字幕"), "other");

  // A flashing warning keeps the marquee; the value waits for the next notice.
  auto* marquee = dynamic_cast<ZQ_UI_ActiveCaption*>(Panel("活动字幕"));
  ASSERT_NE(marquee, nullptr);
  marquee->SetFlash(1);
  Reply(&CSlotGame::OnWeekNotify, "9");
  EXPECT_EQ(Caption("活动字幕"), "other");
  // A notice that arrives during the flash is dropped rather than stored, so the later 9 is still
  // new once the flash ends.
  EXPECT_EQ(game->m_nWeek3, 3);
  marquee->SetFlash(0);
  Reply(&CSlotGame::OnWeekNotify, "9");
  EXPECT_EQ(Caption("活动字幕"), Gbk("本周第1期 2人 奖池9"));

  game->UnloadGame();  // no marquee: the value is only kept
  Reply(&CSlotGame::OnWeekNotify, "4");
  EXPECT_EQ(game->m_nWeek3, 4);
}

// The third field is the server's total; credits become the total minus m_nRoundWin, so 150 − 20 =
// 130. A total past int range ends at 2147483647, and an empty field gives 0.
TEST_F(RepliesTest, MoneyNotifyCorrectsCreditsLessTheWinStillCounted) {
  const struct {
    int credits, win;
    const char* total;
    int expectedCredits;
    const char* caption;
  } cases[] = {
      {100, 20, "120", 100, "0"},  // total = credits + uncounted win: nothing changes
      {100, 20, "150", 130, "130"}, {100, 0, "0", 0, "0"}, {100, 0, "99999999999", 2147483647, "2147483647"},
      {100, 0, "", 0, "0"},
  };
  for (const auto& c : cases) {
    // Resetting the shown chips to 0 makes it visible in each case whether the caption was
    // rewritten.
    game->SetPlayerChips(0);
    game->m_nCredits = c.credits;
    game->m_nRoundWin = c.win;
    Reply(&CSlotGame::OnMoneyNotify, std::string("1 2 ") + c.total);
    EXPECT_EQ(game->m_nCredits, c.expectedCredits) << c.total;
    EXPECT_EQ(Caption("玩家筹码"), c.caption) << c.total;
  }
}

TEST_F(RepliesTest, BetReplyAsksForTheResultAndCountsAutoPlay) {
  Join();
  game->SetBetUnit(10);
  game->m_pControlPanel = SubPanel("control");
  game->m_pAutoStopPanel = SubPanel("autostop");
  // The auto-stop panel is detached and disabled first, so attaching and enabling it can only come
  // from the reply.
  game->GetMainUI()->DelSubPanel(game->m_pAutoStopPanel);
  game->m_pAutoStopPanel->SetEnable(0);
  game->m_nAutoPlay = 3;
  game->m_bBetPending = 1;

  // The accepted amount over the unit gives the bet: 30 / 10 = 3. The reply also spends one
  // auto-play turn, taking the count from 3 to 2.
  game->OnBetReply(30);
  Exchange(3);
  EXPECT_EQ(Requests().back(), "1540 luck");
  EXPECT_EQ(game->m_nBet, 3);
  EXPECT_EQ(Caption("下注筹码"), "3");
  EXPECT_EQ(Caption("autoplay"), "2");
  EXPECT_EQ(game->IsAutoPlay(), 1);
  EXPECT_FALSE(Panel("退出")->IsEnable());
  const auto& shown = game->GetMainUI()->GetSubPanels();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), game->m_pControlPanel), 0);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), game->m_pAutoStopPanel), 1);
  EXPECT_TRUE(game->m_pAutoStopPanel->IsEnable());
}

// Both replies are dropped: the first because the wheels are turning (state 1), the second because
// the bet unit is 0.
TEST_F(RepliesTest, BetReplyIsIgnoredDuringARoundOrWithoutABetUnit) {
  Join();
  game->m_bBetPending = 1;
  game->m_nTurntableState = 1;
  game->SetBetUnit(10);
  game->OnBetReply(20);
  game->m_nTurntableState = 0;
  game->SetBetUnit(0);
  game->OnBetReply(20);
  // With exactly three requests and the hello last, no luck request went out between them.
  g_NetTask.SendHello();  // a marker: the next request the server sees
  Exchange(3);
  EXPECT_EQ(Requests().back(), "503 hello");
  EXPECT_EQ(Requests().size(), 3u);
  EXPECT_EQ(game->m_nBet, 0);
  EXPECT_TRUE(Panel("退出")->IsEnable());
}

// A refusal while a bet waits clears the wait, unlocks the spin, re-enables every button and
// flashes the warning until RestoreMarquee puts back the week text, here all zeros.
TEST_F(RepliesTest, ARefusedBetGivesTheSpinBack) {
  game->m_nCredits = 100;
  game->m_bBetPending = 1;
  g_bSpinLocked = 1;
  game->EnableSpinButtons(0, 0, 0, 0);
  game->OnBetRefused();
  EXPECT_EQ(game->m_bBetPending, 0);
  EXPECT_EQ(g_bSpinLocked, 0);
  for (const char* name : {"一倍按钮", "最大按钮", "转动按钮", "转动杆", "退出"})
    EXPECT_TRUE(Panel(name)->IsEnable()) << name;
  EXPECT_EQ(Caption("活动字幕"), Gbk("筹码不足"));
  EXPECT_EQ(dynamic_cast<ZQ_UI_ActiveCaption*>(Panel("活动字幕"))->IsFlash(), 1);
  EXPECT_EQ(game->m_bWarningShown, 1);
  // The marquee timer's restore brings the week text back.
  game->RestoreMarquee();
  EXPECT_EQ(dynamic_cast<ZQ_UI_ActiveCaption*>(Panel("活动字幕"))->IsFlash(), 0);
  EXPECT_EQ(Caption("活动字幕"), Gbk("本周第0期 0人 奖池0"));
  EXPECT_EQ(game->m_bWarningShown, 0);

  // Without a bet waiting a refusal changes nothing.
  game->EnableSpinButtons(0, 0, 0, 0);
  g_bSpinLocked = 1;
  game->OnBetRefused();
  EXPECT_EQ(g_bSpinLocked, 1);
  EXPECT_FALSE(Panel("转动按钮")->IsEnable());
}

// Removing the control panel first shows that the refusal is what puts it back, while the
// auto-stop panel is taken away and the count is zeroed.
TEST_F(RepliesTest, ARefusedAutoPlayBetEndsTheAutoPlay) {
  game->m_pControlPanel = SubPanel("control");
  game->m_pAutoStopPanel = SubPanel("autostop");
  game->GetMainUI()->DelSubPanel(game->m_pControlPanel);
  game->m_nAutoPlay = 4;
  game->m_bAutoPlaying = 1;
  game->m_bBetPending = 1;
  game->OnBetRefused();
  EXPECT_EQ(game->IsAutoPlay(), 0);
  EXPECT_EQ(game->m_nAutoPlay, 0);
  EXPECT_EQ(Caption("autoplay"), "0");
  const auto& shown = game->GetMainUI()->GetSubPanels();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), game->m_pControlPanel), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), game->m_pAutoStopPanel), 0);
}

// The kind is the first character of the second field; a missing field, '0', '4' and 'x' all leave
// the round unstarted and unpaid.
TEST_F(RepliesTest, RoundResultWithAnUnknownKindIsIgnored) {
  game->m_bResultPending = 1;
  for (const char* fields : {"50", "50 0abc 1 1 1", "50 4abc 1 1 1", "50 xabc 1 1 1"}) {
    Reply(&CSlotGame::OnRoundResult, fields);
    EXPECT_EQ(game->m_nTurntableState, 0) << fields;
    EXPECT_EQ(game->m_nRoundWin, 0) << fields;
  }
}

// The letters map to symbols from 'a' = 0, and each wheel takes the next m_nLines of them in
// order: "abc" gives 0,1,2 and "def" gives 3,4,5. The trailing fields "1 0 1" fill m_anLineLit.
TEST_F(RepliesTest, RoundResultStartsTheWheelsWithTheirShareOfTheSymbols) {
  auto* first = new RecordingTurntable(3);
  auto* second = new RecordingTurntable(3);
  game->m_Turntables = {first, second};
  game->SetBet(2);
  game->m_bResultPending = 1;
  Reply(&CSlotGame::OnRoundResult, "40 1abcdefghijklmnopqrst 1 0 1");
  EXPECT_EQ(first->got, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(second->got, (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(game->m_nRoundWin, 40);
  EXPECT_EQ(game->m_nTurntableState, 1);
  EXPECT_EQ(game->m_bCardsTurning, 1);
  EXPECT_EQ(game->m_nLastBet, 2);
  EXPECT_EQ(game->m_bLeverPulled, 1);
  EXPECT_FALSE(Panel("退出")->IsEnable());
  EXPECT_EQ(Caption("中奖筹码"), "0");
  EXPECT_EQ(std::vector<int>(game->m_anLineLit, game->m_anLineLit + 3), (std::vector<int>{1, 0, 1}));

  // The lines light the marks by line number once the wheels have stopped.
  game->m_bLinesByFlag = 1;
  game->SetBet(2);
  EXPECT_TRUE(Panel("line1")->IsChecked());
  EXPECT_FALSE(Panel("line2")->IsChecked());
  EXPECT_TRUE(Panel("line3")->IsChecked());
}

TEST_F(RepliesTest, BonusAndJackpotResultsMarkTheRoundAndLightNoLine) {
  game->m_Turntables = {new RecordingTurntable(3)};
  game->m_bResultPending = 1;
  Reply(&CSlotGame::OnRoundResult, "0 2abc 1 1 1");
  EXPECT_EQ(game->m_bBonus, 1);
  EXPECT_EQ(std::vector<int>(game->m_anLineLit, game->m_anLineLit + 3), (std::vector<int>{0, 0, 0}));
  // The first result started the round, so the state goes back to 0 for the second result to be
  // taken.
  game->m_nTurntableState = 0;
  game->m_bResultPending = 1;
  Reply(&CSlotGame::OnRoundResult, "900 3abc 1 0 0");
  EXPECT_EQ(game->m_bJackpot, 1);
  EXPECT_EQ(game->m_anLineLit[0], 1);
}

// The multiple is win / (bet × unit): 60 / (2 × 10) = 3. A bet of 0 and a jackpot both give 0. In
// every case the win moves into the credits at once and the spin unlocks.
TEST_F(RepliesTest, StoppedWheelsAddTheWinAndAZeroBetGivesMultipleZero) {
  const struct {
    int bet, win, jackpot;
    int state, multiple;
  } cases[] = {{2, 60, 0, 6, 3}, {0, 60, 0, 6, 0}, {3, 0, 0, 1, 0}, {3, 600, 1, 4, 0}};
  for (const auto& c : cases) {
    game->SetBetUnit(10);
    game->m_nTurntableState = 1;
    game->m_nCredits = 100;
    game->m_nBet = c.bet;
    game->m_nRoundWin = c.win;
    game->m_bJackpot = c.jackpot;
    g_bSpinLocked = 1;
    game->OnReelsStopped();
    EXPECT_EQ(game->m_nTurntableState, c.state) << c.bet << " " << c.win;
    EXPECT_EQ(game->m_nMultiple, c.multiple) << c.bet << " " << c.win;
    EXPECT_EQ(game->m_nCredits, 100 + c.win);
    EXPECT_EQ(game->m_nRoundWin, 0);
    EXPECT_EQ(Caption("中奖筹码"), std::to_string(c.win));
    EXPECT_EQ(g_bSpinLocked, 0);
  }
}

// Without a bonus wheel the round waits in state 2, betting is closed, the pay table is shown and
// the bet marks are hidden.
TEST_F(RepliesTest, ABonusWithoutBonusWheelWaitsForThePlayersPick) {
  game->m_nTurntableState = 1;
  game->m_bBonus = 1;
  Panel("赔率表")->SetVisible(0);
  game->OnReelsStopped();
  EXPECT_EQ(game->m_nTurntableState, 2);
  EXPECT_EQ(game->m_bBettingOpen, 0);
  EXPECT_TRUE(Panel("赔率表")->IsVisible());
  for (const char* name : {"bet1", "bet2", "bet3"}) EXPECT_FALSE(Panel(name)->IsVisible()) << name;
}

// During auto-play the bonus request goes out with every pick field 0, and the state stays 1.
TEST_F(RepliesTest, ABonusDuringAutoPlayAsksForTheBonusAtOnce) {
  Join();
  game->m_nTurntableState = 1;
  game->m_bBonus = 1;
  game->m_bAutoPlaying = 1;
  game->OnReelsStopped();
  Exchange(3);
  EXPECT_EQ(Requests().back(), "1550 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  EXPECT_EQ(game->m_nTurntableState, 1);
  EXPECT_EQ(game->m_bBettingOpen, 0);
}

// Targets naming no loaded box, including an empty one, still move the round to state 4 with the
// win of 75.
TEST_F(RepliesTest, BonusResultForABoxThatIsNotLoadedStillAwardsTheRound) {
  for (const char* target : {"z", "", "a"}) {
    game->m_nTurntableState = 3;
    game->m_bBonusPending = 1;
    Reply(&CSlotGame::OnBonusResult, std::string("75 ") + target);
    EXPECT_EQ(game->m_nTurntableState, 4) << target;
    EXPECT_EQ(game->m_nRoundWin, 75) << target;
  }
}

// During auto-play the bonus win goes straight into the credits, 10 + 75 = 85, and the round jumps
// to state 6.
TEST_F(RepliesTest, BonusResultDuringAutoPlayCountsTheWinAtOnce) {
  game->m_bAutoPlaying = 1;
  game->m_nCredits = 10;
  game->m_bBonusPending = 1;
  Reply(&CSlotGame::OnBonusResult, "75 c");
  EXPECT_EQ(game->m_nCredits, 85);
  EXPECT_EQ(game->m_nRoundWin, 0);
  EXPECT_EQ(game->m_nTurntableState, 6);
  EXPECT_EQ(Caption("中奖筹码"), "75");
}

}  // namespace
}  // namespace gamestest
