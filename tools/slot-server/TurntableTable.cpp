/*
 * Reads a pay table of [machine] sections, each with reels, line patterns and optional bonus
 * settings, and plays rounds against it. CTurntableTable keeps one round per player: Open records
 * the stake, Spin stops each reel at an evenly random cell and pays the rows as lines, and a spin
 * showing enough bonus symbols keeps the round open until Bonus or Settle pays a box or wheel
 * prize. Saved and Restore carry an open round through text. CTurntableRtpMachine plays whole
 * rounds back to back for one game with no player state.
 */
#include "TurntableTable.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "PayTableText.h"

namespace {

// Empty input gives no parts; "a,,b" gives an empty middle part, which each caller's checks
// reject.
std::vector<std::string> SplitCommas(const std::string& s) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, ',')) out.push_back(PayTableTrim(part));
  return out;
}

bool IsSymbol(char c) { return c >= 'a' && c <= 'z'; }

// A whole number within 0..limit.
bool Number(const std::string& s, int64_t limit, int64_t* value) {
  // At most 12 digits and no sign, so atoll cannot overflow; "007" reads as 7.
  if (s.empty() || s.size() > 12) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  *value = std::atoll(s.c_str());
  return *value <= limit;
}

bool Matches(const std::string& pattern, const int (&line)[kTurntableReels]) {
  for (int r = 0; r < kTurntableReels; ++r)
    if (pattern[r] != '*' && pattern[r] - 'a' != line[r]) return false;
  return true;
}

}  // namespace

// Line k is row k - 1 of every reel's window.
int TurntableLineRow(int line) { return line - 1; }

bool CTurntablePayTable::Load(const std::string& path, std::string* error) {
  return LoadPayTableFile(path, error,
                          [this](const std::string& text, std::string* e) { return Parse(text, e); });
}

bool CTurntablePayTable::Parse(const std::string& text, std::string* error) {
  // Built apart from m_Games, which changes only when the whole text passes, so a failed load
  // keeps the previous table.
  std::map<std::string, STurntableGame> games;
  std::istringstream lines(text);
  std::string line, section;
  int number = 0;
  auto fail = [&](const std::string& why) {
    // Errors carry the line number while reading; later checks set number to 0 and name the
    // machine instead.
    if (error) *error = (number ? "line " + std::to_string(number) + ": " : std::string()) + why;
    return false;
  };
  STurntableGame* game = nullptr;
  while (std::getline(lines, line)) {
    ++number;
    line = PayTableTrim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // "[]" fails the size test; a section with no closing bracket fails too.
      if (line.back() != ']' || line.size() < 3) return fail("bad section \"" + line + "\"");
      section = line.substr(1, line.size() - 2);
      if (games.count(section)) return fail("machine \"" + section + "\" listed twice");
      game = &games[section];
      continue;
    }
    if (!game) return fail("a key before the first machine");
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return fail("no '=' in \"" + line + "\"");
    const std::string key = PayTableTrim(line.substr(0, eq));
    const std::string value = PayTableTrim(line.substr(eq + 1));
    int64_t n = 0;
    if (key == "bonus") {
      if (value == "boxes")
        game->bonus = STurntableGame::kBoxes;
      else if (value == "wheel")
        game->bonus = STurntableGame::kWheel;
      else
        return fail("bonus is boxes or wheel");
    } else if (key.size() == 5 && key.compare(0, 4, "reel") == 0 && key[4] >= '1' &&
               key[4] < '1' + kTurntableReels) {
      // reel1 selects index 0 and so on; a repeated reel key replaces the earlier list.
      std::vector<int>& reel = game->reels[key[4] - '1'];
      reel.clear();
      for (const std::string& s : SplitCommas(value)) {
        if (s.size() != 1 || !IsSymbol(s[0])) return fail(key + " wants symbol letters a to z");
        reel.push_back(s[0] - 'a');
      }
      // A reel needs at least as many cells as rows shown, so one window never shows the same cell
      // twice.
      if (int(reel.size()) < kTurntableRows) return fail(key + " wants at least three cells");
    } else if (key == "pay") {
      const std::vector<std::string> parts = SplitCommas(value);
      bool good = parts.size() == 2 && parts[0].size() == kTurntableReels && Number(parts[1], 1000000, &n);
      for (size_t i = 0; good && i < parts[0].size(); ++i) good = IsSymbol(parts[0][i]) || parts[0][i] == '*';
      if (!good) return fail("pay wants pattern,pays (three letters or *, 0 to 1000000)");
      // Order is kept: SpinInto pays each line by the first pattern that matches, so an earlier
      // pattern paying 0 masks later ones.
      game->pays.push_back({parts[0], n});
    } else if (key == "jackpot") {
      game->jackpot = value;
    } else if (key == "bonus_symbol") {
      if (value.size() != 1 || !IsSymbol(value[0])) return fail("bonus_symbol wants a letter");
      game->bonusSymbol = value[0] - 'a';
    } else if (key == "bonus_count") {
      // The bound is every visible cell, reels times rows.
      if (!Number(value, kTurntableReels * kTurntableRows, &n) || n < 1)
        return fail("bonus_count wants 1 to 9");
      game->bonusCount = int(n);
    } else if (key == "prizes" || key == "prize_weights") {
      std::vector<int64_t> values;
      for (const std::string& s : SplitCommas(value)) {
        if (!Number(s, 1000000, &n)) return fail(key + " wants numbers 0 to 1000000");
        values.push_back(n);
      }
      if (key == "prizes") {
        game->prizes = values;
      } else {
        // Weights are stored as int; Number has already bounded each to 1000000.
        game->prizeWeights.assign(values.begin(), values.end());
      }
    } else {
      return fail("unknown key \"" + key + "\"");
    }
  }
  // Checks over whole machines belong to no single line, so the line prefix is dropped.
  number = 0;
  if (games.empty()) return fail("no machine");
  for (auto& entry : games) {
    STurntableGame& g = entry.second;
    const std::string where = "machine \"" + entry.first + "\": ";
    for (const std::vector<int>& reel : g.reels)
      if (reel.empty()) return fail(where + "wants reel1 to reel3");
    if (g.pays.empty()) return fail(where + "pays nothing");
    if (!g.jackpot.empty() &&
        std::none_of(g.pays.begin(), g.pays.end(), [&](const auto& p) { return p.pattern == g.jackpot; }))
      return fail(where + "the jackpot is none of its pay patterns");
    // Only a machine given bonus_symbol needs prizes, since any letter makes bonusSymbol
    // non-negative.
    if (g.bonusSymbol >= 0) {
      if (g.prizes.empty()) return fail(where + "a bonus wants prizes");
      if (g.bonus == STurntableGame::kBoxes && g.prizes.size() > kTurntableMaxBoxes)
        return fail(where + "at most ten boxes");
      if (g.bonus == STurntableGame::kWheel) {
        // The wheel's prize index goes to the client as a letter.
        if (g.prizes.size() > kTurntableMaxWheelPrizes) return fail(where + "at most 26 wheel prizes");
        if (g.prizeWeights.size() != g.prizes.size()) return fail(where + "one prize weight per prize");
        // An all-zero list would leave the weighted pick with nothing to choose.
        if (std::all_of(g.prizeWeights.begin(), g.prizeWeights.end(), [](int w) { return w == 0; }))
          return fail(where + "the prize weights are all 0");
      }
    }
    // Box machines get one weight of 1 per prize, replacing any prize_weights given.
    if (g.bonus == STurntableGame::kBoxes) g.prizeWeights.assign(g.prizes.size(), 1);
  }
  m_Games = std::move(games);
  return true;
}

const STurntableGame* CTurntablePayTable::Game(const std::string& key) const {
  auto it = m_Games.find(key);
  return it == m_Games.end() ? nullptr : &it->second;
}

std::string STurntableSpin::ReplyText() const {
  // Jackpot outranks bonus, which outranks a plain spin.
  std::string code(1, jackpot ? '3' : bonus ? '2' : '1');
  for (int r = 0; r < kTurntableReels; ++r)
    for (int row = 0; row < kTurntableRows; ++row) code += char('a' + symbols[r][row]);
  // The symbols are cut or padded with 'a' to exactly kTurntableCodeSymbols after the kind letter.
  code.resize(1 + kTurntableCodeSymbols, 'a');
  // win counts line wins only; a bonus prize is paid apart.
  std::string text = "1541 " + std::to_string(win) + " " + code;
  for (bool won : lineWon) text += won ? " 1" : " 0";
  return text;
}

CTurntableTable::CTurntableTable(const CTurntablePayTable& pays, uint32_t seed)
    : m_Pays(pays), m_Random(seed) {}

uint32_t CTurntableTable::Below(uint32_t n) {
  // Drawn again above the last whole multiple of n, so no value is favoured.
  const uint32_t limit = 0xFFFFFFFFu - 0xFFFFFFFFu % n;
  uint32_t r;
  do r = static_cast<uint32_t>(m_Random());
  while (r >= limit);
  return r % n;
}

void CTurntableTable::SpinInto(const STurntableGame& game, int64_t betUnit, int multiple,
                               STurntableSpin* spin) {
  STurntableSpin s;
  s.bet = betUnit * multiple;
  s.lines = std::clamp(multiple, 1, kTurntableLines);
  int bonusCells = 0;
  for (int r = 0; r < kTurntableReels; ++r) {
    const std::vector<int>& reel = game.reels[r];
    const int n = int(reel.size());
    const int stop = int(Below(uint32_t(n)));
    s.stops[r] = stop;
    for (int row = 0; row < kTurntableRows; ++row) {
      // Row 1 shows the stop cell and row 0 the one before: with 20 cells and stop 0, three rows
      // show cells 19, 0 and 1; adding n keeps the index non-negative.
      s.symbols[r][row] = reel[size_t((stop + row - 1 + n) % n)];
      // Bonus symbols count anywhere in the window, not only on played lines; a negative
      // bonusSymbol never matches.
      if (s.symbols[r][row] == game.bonusSymbol) ++bonusCells;
    }
  }
  for (int line = 1; line <= s.lines; ++line) {
    int cells[kTurntableReels];
    for (int r = 0; r < kTurntableReels; ++r) cells[r] = s.symbols[r][TurntableLineRow(line)];
    for (const STurntableGame::SPay& pay : game.pays) {
      if (!Matches(pay.pattern, cells)) continue;
      if (pay.pays > 0) {
        s.lineWon[line - 1] = true;
        // Line wins pay per bet unit: a pattern paying 5 on a betUnit of 2 adds 10.
        s.win += pay.pays * betUnit;
      }
      // Only the first matching pattern counts for a line, even when it pays 0.
      break;
    }
    // The jackpot needs every line played and its pattern on any one of them.
    if (!game.jackpot.empty() && s.lines == kTurntableLines && Matches(game.jackpot, cells)) s.jackpot = true;
  }
  // A jackpot spin never also gives a bonus.
  s.bonus = !s.jackpot && game.bonusSymbol >= 0 && bonusCells >= game.bonusCount;
  *spin = s;
}

int64_t CTurntableTable::BonusPrize(const STurntableGame& game, int64_t bet, int box, int* target) {
  const int count = int(game.prizes.size());
  if (game.bonus == STurntableGame::kBoxes) {
    // The prizes are hidden in the boxes afresh for every bonus.
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[size_t(i)] = i;
    // Fisher–Yates over prize indices: order[b] is the prize hidden in box b.
    for (int i = count - 1; i > 0; --i) std::swap(order[size_t(i)], order[Below(uint32_t(i) + 1)]);
    // With fewer prizes than boxes the boxes hold them over again, so a picked box always opens.
    if (box < 0) box = int(Below(uint32_t(count)));
    *target = box;
    // Box numbers wrap: with 4 prizes box 6 opens order[2]. The prize is multiplied by the whole
    // bet, not the unit.
    return game.prizes[size_t(order[size_t(box % count)])] * bet;
  }
  uint32_t total = 0;
  for (int w : game.prizeWeights) total += uint32_t(w);
  uint32_t pick = Below(total);
  int k = 0;
  while (pick >= uint32_t(game.prizeWeights[size_t(k)])) pick -= uint32_t(game.prizeWeights[size_t(k++)]);
  *target = k;
  return game.prizes[size_t(k)] * bet;
}

bool CTurntableTable::Open(const std::string& user, const std::string& gameKey, int64_t betUnit,
                           int multiple) {
  const STurntableGame* game = m_Pays.Game(gameKey);
  // Every argument is checked here, so Restore reuses Open to validate saved text.
  if (!game || HasRound(user) || betUnit <= 0 || multiple < 1 || multiple > kTurntableLines) return false;
  SRound& round = m_Rounds[user];
  round.game = game;
  round.key = gameKey;
  round.betUnit = betUnit;
  round.multiple = multiple;
  round.bet = betUnit * multiple;
  return true;
}

bool CTurntableTable::HasSpun(const std::string& user) const {
  auto it = m_Rounds.find(user);
  return it != m_Rounds.end() && it->second.spun;
}

bool CTurntableTable::BonusPending(const std::string& user) const {
  auto it = m_Rounds.find(user);
  return it != m_Rounds.end() && it->second.spun && it->second.spin.bonus;
}

bool CTurntableTable::Spin(const std::string& user, STurntableSpin* spin) {
  auto it = m_Rounds.find(user);
  if (it == m_Rounds.end() || it->second.spun) return false;
  SRound& round = it->second;
  SpinInto(*round.game, round.betUnit, round.multiple, &round.spin);
  round.spun = true;
  *spin = round.spin;
  // A round with a bonus stays open for Bonus; any other round ends with its spin.
  if (!round.spin.bonus) m_Rounds.erase(it);
  return true;
}

bool CTurntableTable::Bonus(const std::string& user, int box, int64_t* prize, int* target) {
  if (!BonusPending(user)) return false;
  auto it = m_Rounds.find(user);
  *prize = BonusPrize(*it->second.game, it->second.bet, box, target);
  m_Rounds.erase(it);
  return true;
}

bool CTurntableTable::Settle(const std::string& user, int64_t* bet, int64_t* won, bool* jackpot) {
  auto it = m_Rounds.find(user);
  if (it == m_Rounds.end()) return false;
  // Copied so the round can be erased first; the copy supplies the game and any earlier spin.
  SRound round = it->second;
  m_Rounds.erase(it);
  if (!round.spun) SpinInto(*round.game, round.betUnit, round.multiple, &round.spin);
  *bet = round.bet;
  *won = round.spin.win;
  *jackpot = round.spin.jackpot;
  // An unplayed bonus is paid from a random box or wheel pick.
  if (round.spin.bonus) {
    int target = 0;
    *won += BonusPrize(*round.game, round.bet, -1, &target);
  }
  return true;
}

int64_t CTurntableTable::SpinWin(const std::string& user) const {
  auto it = m_Rounds.find(user);
  return it != m_Rounds.end() && it->second.spun ? it->second.spin.win : 0;
}

std::string CTurntableTable::Saved(const std::string& user) const {
  auto it = m_Rounds.find(user);
  if (it == m_Rounds.end()) return std::string();
  const SRound& r = it->second;
  std::string text = r.key + " " + std::to_string(r.betUnit) + " " + std::to_string(r.multiple);
  // A spun round stays open only while a bonus waits, so a saved spin keeps just its win and
  // jackpot flag for the bonus to follow.
  if (r.spun) text += " " + std::to_string(r.spin.win) + (r.spin.jackpot ? " 1" : " 0");
  return text;
}

bool CTurntableTable::Restore(const std::string& user, const std::string& text) {
  std::istringstream in(text);
  std::string key;
  int64_t betUnit = 0;
  int multiple = 0;
  if (HasRound(user) || !(in >> key >> betUnit >> multiple) || !Open(user, key, betUnit, multiple))
    return false;
  int64_t win = 0;
  int jackpot = 0;
  // A fourth field marks a spun round; its reels were never saved.
  if (in >> win) {
    // Spun: only the bonus is still to play.
    SRound& r = m_Rounds[user];
    // The restored round is marked bonus-pending, so its game must still have a bonus with prizes;
    // otherwise the round Open made is removed.
    if (!(in >> jackpot) || win < 0 || r.game->bonusSymbol < 0 || r.game->prizes.empty()) {
      m_Rounds.erase(user);
      return false;
    }
    r.spun = true;
    r.spin.bet = r.bet;
    r.spin.lines = multiple;
    r.spin.win = win;
    r.spin.jackpot = jackpot != 0;
    r.spin.bonus = true;
  }
  std::string more;
  // Any trailing token rejects the text and undoes the round Open made.
  if (in >> more) {
    m_Rounds.erase(user);
    return false;
  }
  return true;
}

void CTurntableTable::PlayRound(const STurntableGame& game, int64_t betUnit, int multiple,
                                STurntableSpin* spin, int64_t* bonusPrize) {
  SpinInto(game, betUnit, multiple, spin);
  *bonusPrize = 0;
  int target = 0;
  // The bonus is played at once with a random box or wheel pick.
  if (spin->bonus) *bonusPrize = BonusPrize(game, spin->bet, -1, &target);
}

CTurntableRtpMachine::CTurntableRtpMachine(const STurntableGame& game, uint32_t seed)
    : m_Table(m_Empty, seed), m_Game(game) {}

void CTurntableRtpMachine::PlayRound(int64_t* bet, int64_t* won) {
  STurntableSpin spin;
  int64_t prize = 0;
  // One credit per unit on every line, so the jackpot can be hit; the game is passed directly, so
  // the table's own pay table is never looked up.
  m_Table.PlayRound(m_Game, 1, kTurntableLines, &spin, &prize);
  *bet = spin.bet;
  *won = spin.win + prize;
}
