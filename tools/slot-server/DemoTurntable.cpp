// The demo server's turntable machines: bet, spin ("luck") and the bonus game, paid from the book.
#include <cstring>

#include "Balances.h"
#include "DemoMode.h"
#include "SlotServer.h"
#include "TurntableTable.h"

namespace {

// True only for a non-empty run of ASCII digits at most `most` long; with 9 the value stays below
// a billion, so the atoll after it cannot overflow.
bool Digits(const char* s, size_t most) {
  if (!*s || std::strlen(s) > most) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

}  // namespace

// The win goes both to the player's book credits (a player new to the book starts from
// startCredits) and to turntableWon, which sums the spin and bonus pays of the open round so its
// total can be recorded when it closes; a win of zero or less changes nothing.
void CDemoMode::PayTurntable(int64_t win) {
  if (win <= 0) return;
  m_Book.SetCredits(m_pS->user, m_Book.Credits(m_pS->user, m_Options.startCredits) + win);
  m_pS->turntableWon += win;
}

void CDemoMode::TurntableBet(CSlotServer& server, char** fields, int count) {
  // 1530 1 credits 1 slot-id user: one to three bet units, one line each, paid from the book.
  std::string gameKey;
  int betUnit = 0;
  MachineOf(m_pS->slotType, &gameKey, &betUnit);
  // Anything but one to nine digits in field 1 counts as a bet of 0 and is refused below.
  const int64_t bet = count >= 2 && Digits(fields[1], 9) ? std::atoll(fields[1]) : 0;
  const char* refusal = nullptr;
  // The checks run in order and the first failure is reported; with a bet unit of 10, "30" is
  // three units and passes, "25" fails the remainder test and "40" is four units, over
  // kTurntableLines.
  if (bet <= 0 || bet % betUnit != 0 || bet / betUnit > kTurntableLines)
    refusal = "bet refused: not one to three bet units";
  else if (m_pTurntable->HasRound(m_pS->user))
    refusal = "bet refused: the last round is still open";
  else if (bet > m_Book.Credits(m_pS->user, m_Options.startCredits))
    refusal = "bet refused: not enough credits";
  else if (!m_pTurntable->Open(m_pS->user, gameKey, betUnit, int(bet / betUnit)))
    refusal = "bet refused: the pay table has no such machine";
  if (refusal) {
    Log("!", refusal);
    RefuseBet(server);
    return;
  }
  // The charge comes only after Open has accepted the round, so a refused bet leaves the book
  // untouched; the tallies are reset for the new round.
  m_Book.SetCredits(m_pS->user, m_Book.Credits(m_pS->user, m_Options.startCredits) - bet);
  m_pS->turntableBet = bet;
  m_pS->turntableWon = 0;
  m_pS->turntableJackpot = false;
  Reply(server, "1531 " + std::to_string(m_pS->slotId) + " 1 " + std::to_string(bet));
}

void CDemoMode::TurntableLuck(CSlotServer& server, char** fields, int count) {
  if (!m_pS->session || !m_pTurntable || KindOf(m_pS->slotType) != 0) {
    Log("!", "spin outside a turntable session ignored");
    return;
  }
  if (count != 1 || std::strcmp(fields[0], "luck") != 0) {
    Log("!", "1540 is not \"1540 luck\": ignored");
    return;
  }
  STurntableSpin spin;
  // Spin fails when the player has no round opened by TurntableBet.
  if (!m_pTurntable->Spin(m_pS->user, &spin)) {
    Log("!", "spin without an accepted bet ignored");
    return;
  }
  PayTurntable(spin.win);
  m_pS->turntableJackpot = spin.jackpot;
  // A spin that leads to a bonus leaves the round open: it is recorded here only when no bonus
  // follows, otherwise TurntableBonus records it with the bonus prize included.
  if (!spin.bonus)
    m_Book.AddRound(m_pS->session, m_pS->user, m_pS->turntableBet, m_pS->turntableWon, spin.jackpot);
  Reply(server, spin.ReplyText());
  SendCredits(server);
}

void CDemoMode::TurntableBonus(CSlotServer& server, char** fields, int count) {
  if (!m_pS->session || !m_pTurntable || KindOf(m_pS->slotType) != 0) {
    Log("!", "bonus request outside a turntable session ignored");
    return;
  }
  // Fifteen values of 0 or 1: a 1 in place 1 to 10 is the box picked, none lets the machine
  // choose (the bonus wheel, auto-play).
  int box = -1;
  bool valid = count == 15;
  for (int i = 0; valid && i < count; ++i) {
    const char* v = fields[i];
    valid = (v[0] == '0' || v[0] == '1') && !v[1];
    if (valid && v[0] == '1') {
      // box < 0 rejects a second 1, and the index test rejects a 1 beyond the boxes; "0 0 1 0 ..."
      // picks box 2, all zeros keep box -1.
      valid = box < 0 && i < kTurntableMaxBoxes;
      box = i;
    }
  }
  if (!valid) {
    Log("!", "1550 without fifteen values of 0 or 1 picking at most one box: ignored");
    return;
  }
  int64_t prize = 0;
  int target = 0;
  if (!m_pTurntable->Bonus(m_pS->user, box, &prize, &target)) {
    Log("!", "bonus request without a bonus to play ignored");
    return;
  }
  PayTurntable(prize);
  // The bonus closes the round: its bet, the spin and bonus pays together, and the jackpot flag
  // kept from the spin.
  m_Book.AddRound(m_pS->session, m_pS->user, m_pS->turntableBet, m_pS->turntableWon, m_pS->turntableJackpot);
  // The target index is sent as a letter: 0 is 'a', 2 is 'c'.
  Reply(server, "1551 " + std::to_string(prize) + " " + std::string(1, char('a' + target)));
  SendCredits(server);
}

void CDemoMode::SettleTurntable() {
  int64_t bet = 0, won = 0;
  bool jackpot = false;
  if (!m_pS->Settles() || !m_pTurntable || !m_pTurntable->Settle(m_pS->user, &bet, &won, &jackpot)) return;
  // What the round has not paid yet: the spin when it never came, the bonus when it was not played.
  Log("!", "turntable round left open: played out and paid");
  // Only what the round has not yet credited is paid: a spin that already paid 40 of a reported
  // 100 adds 60, after which turntableWon holds the full 100 for the record.
  PayTurntable(won - m_pS->turntableWon);
  m_Book.AddRound(m_pS->session, m_pS->user, bet, m_pS->turntableWon, jackpot);
}
