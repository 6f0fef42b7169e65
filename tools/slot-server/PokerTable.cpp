/*
 * Runs video-poker rounds, one per player in m_Rounds. Open records a bet. Deal shuffles a fresh
 * deck and gives its top five cards with suggested holds. Draw replaces the unheld cards from that
 * same deck, pays the rank from the pay table and erases the round. Settle finishes a left round
 * with every card held. Saved and Restore turn an open round into text and back, rebuilding a deck
 * without the dealt hand.
 */
#include "PokerTable.h"

#include <algorithm>
#include <sstream>

std::string SPokerResult::ReplyText(int slotId, const CPokerPayTable& pays) const {
  // Jackpot outranks an ordinary win, so a royal flush that pays still reports 3.
  const char kind = jackpot ? '3' : win > 0 ? '1' : '0';
  std::string text = "1543 " + std::to_string(slotId) + " " + std::to_string(win) + " " + kind;
  for (const SPokerCard& card : cards) text += " " + PokerCardCode(card);
  for (int hold : holds) text += hold ? " 1" : " 0";
  text += ' ';
  text += pays.Pay(hand).letter;
  return text;
}

CPokerTable::CPokerTable(const CPokerPayTable& pays, uint32_t seed) : m_Pays(pays), m_Random(seed) {}

uint32_t CPokerTable::Below(uint32_t n) {
  // Drawn again above the last whole multiple of n, so no value is favoured.
  const uint32_t limit = 0xFFFFFFFFu - 0xFFFFFFFFu % n;
  uint32_t r;
  do r = static_cast<uint32_t>(m_Random());
  while (r >= limit);
  return r % n;
}

void CPokerTable::Shuffle(SRound& round) {
  // Card i gets rank i % 13 and suit i / 13, so 0 and 13 are the first rank of the first and
  // second suits.
  for (int i = 0; i < kPokerDeckSize; ++i) round.deck[i] = SPokerCard{i % 13, i / 13};
  // Fisher–Yates: position i swaps with one of positions 0..i, chosen evenly.
  for (int i = kPokerDeckSize - 1; i > 0; --i) std::swap(round.deck[i], round.deck[Below(uint32_t(i) + 1)]);
  round.next = 0;
}

bool CPokerTable::Open(const std::string& user, int64_t bet) {
  if (HasRound(user) || bet <= 0) return false;
  SRound& round = m_Rounds[user];
  round.bet = bet;
  return true;
}

void CPokerTable::DealInto(SRound& round) {
  Shuffle(round);
  SPokerResult& r = round.dealtHand;
  // The hand is always the top of the deck, which leaves next at five for the draw.
  for (SPokerCard& card : r.cards) card = round.deck[round.next++];
  SuggestPokerHolds(r.cards, r.holds);
  r.hand = RankPokerHand(r.cards);
  r.bet = round.bet;
  r.win = 0;
  r.jackpot = false;
  round.dealt = true;
}

bool CPokerTable::Deal(const std::string& user, SPokerResult* result) {
  auto it = m_Rounds.find(user);
  if (it == m_Rounds.end() || it->second.dealt) return false;
  DealInto(it->second);
  *result = it->second.dealtHand;
  return true;
}

bool CPokerTable::Draw(const std::string& user, const int (&holds)[kPokerHandSize], SPokerResult* result) {
  auto it = m_Rounds.find(user);
  if (it == m_Rounds.end() || !it->second.dealt) return false;
  SRound& round = it->second;
  SPokerResult r = round.dealtHand;
  for (int i = 0; i < kPokerHandSize; ++i) {
    r.holds[i] = holds[i] ? 1 : 0;
    // Replacements come from the deck in hand order: discarding cards 1 and 3 gives them the next
    // two deck cards in turn.
    if (!r.holds[i]) r.cards[i] = round.deck[round.next++];
  }
  r.hand = RankPokerHand(r.cards);
  r.win = m_Pays.Pay(r.hand).pays * round.bet;
  r.jackpot = r.hand == kPokerRoyalFlush;
  m_Rounds.erase(it);
  *result = r;
  return true;
}

bool CPokerTable::Settle(const std::string& user, SPokerResult* result) {
  auto it = m_Rounds.find(user);
  if (it == m_Rounds.end()) return false;
  if (!it->second.dealt) DealInto(it->second);
  // Holding every card pays the dealt hand as it stands and takes no further card from the deck.
  const int all[kPokerHandSize] = {1, 1, 1, 1, 1};
  return Draw(user, all, result);
}

std::string CPokerTable::Saved(const std::string& user) const {
  auto it = m_Rounds.find(user);
  if (it == m_Rounds.end()) return std::string();
  std::string text = std::to_string(it->second.bet);
  if (it->second.dealt)
    for (const SPokerCard& card : it->second.dealtHand.cards) text += " " + PokerCardCode(card);
  return text;
}

bool CPokerTable::Restore(const std::string& user, const std::string& text) {
  std::istringstream in(text);
  SRound round;
  if (HasRound(user) || !(in >> round.bet) || round.bet <= 0) return false;
  std::string code;
  int count = 0;
  SPokerCard cards[kPokerHandSize];
  for (; count < kPokerHandSize && in >> code; ++count)
    if (!ParsePokerCard(code.c_str(), &cards[count])) return false;
  // Only the bare bet or the bet with exactly five cards is accepted, and a sixth token rejects
  // the text too.
  if ((count != 0 && count != kPokerHandSize) || in >> code) return false;
  if (count == kPokerHandSize) {
    // The deck goes on with the cards not dealt, so a draw stays sound.
    Shuffle(round);
    // Saved keeps no deck order, so cards drawn after a restore come from a fresh shuffle of those
    // not in the hand.
    SPokerCard rest[kPokerDeckSize];
    int next = kPokerHandSize;
    for (const SPokerCard& c : round.deck) {
      if (std::find(cards, cards + kPokerHandSize, c) != cards + kPokerHandSize) continue;
      // A repeated card in the hand skips one deck card fewer, so one card too many is left for
      // rest and this bound is reached.
      if (next >= kPokerDeckSize) return false;  // a card twice
      rest[next++] = c;
    }
    // rest[0..4] stays unused; the hand goes in front so that next = 5 matches a round dealt here.
    std::copy(rest + kPokerHandSize, rest + kPokerDeckSize, round.deck + kPokerHandSize);
    std::copy(cards, cards + kPokerHandSize, round.deck);
    round.next = kPokerHandSize;
    SPokerResult& r = round.dealtHand;
    std::copy(cards, cards + kPokerHandSize, r.cards);
    SuggestPokerHolds(r.cards, r.holds);
    r.hand = RankPokerHand(r.cards);
    r.bet = round.bet;
    round.dealt = true;
  }
  m_Rounds[user] = round;
  return true;
}
