#include "DemoMode.h"

#include <sys/time.h>

#include <cstring>
#include <ctime>

#include "Balances.h"
#include "MahjongTable.h"
#include "PokerTable.h"
#include "SlotServer.h"
#include "TurntableTable.h"
#include "net/MsgText.h"

namespace {

constexpr int kMaxFields = 64;

bool AllDigits(const char* s) {
  if (!*s) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

std::string Number(int64_t v) { return std::to_string(v); }

}  // namespace

CDemoMode::CDemoMode(CBalances& book, const SOptions& options, std::FILE* log)
    : m_Book(book), m_Options(options), m_pLog(log) {
  if (options.pokerPays) m_pPoker = std::make_unique<CPokerTable>(*options.pokerPays, options.seed);
  if (options.turntablePays)
    m_pTurntable = std::make_unique<CTurntableTable>(*options.turntablePays, options.seed);
  if (options.mahjongPays)
    m_pMahjong = std::make_unique<CMahjongTable>(*options.mahjongPays, options.seed, options.startPool);
  SettleLeftOpen();
}

void CDemoMode::SettleLeftOpen() {
  for (const CBalances::SOpenRound& left : m_Book.OpenRounds()) {
    SSession s;
    s.loggedIn = true;
    s.user = left.user;
    s.slotType = left.slotType;
    s.slotId = left.slotId;
    s.session = left.session;
    s.restored = true;
    s.kept = left.state;
    m_pS = &s;
    bool restored = false;
    switch (KindOf(left.slotType)) {
      case 0:
        restored = m_pTurntable && m_pTurntable->Restore(left.user, left.state);
        // The spin, when it came, was paid with it.
        s.turntableWon = restored ? m_pTurntable->SpinWin(left.user) : 0;
        break;
      case 1:
        restored = m_pPoker && m_pPoker->Restore(left.user, left.state);
        break;
      case 2:
        restored = m_pMahjong && m_pMahjong->Restore(left.user, left.state);
        break;
    }
    if (!restored) {
      // Kept in the book for a run that has the machine's pays.
      Log("!", "round left open by " + left.user + " not settled: no such machine or unreadable");
      continue;
    }
    Log("!", "round left open by " + left.user + " in the last run: settling");
    m_Book.Begin();
    EndSession();
    m_Book.Commit();
  }
  m_pS = nullptr;
  m_Book.EndOpenSessions();
}

void CDemoMode::Keep() {
  std::string state;
  switch (KindOf(m_pS->slotType)) {
    case 0:
      if (m_pTurntable) state = m_pTurntable->Saved(m_pS->user);
      break;
    case 1:
      if (m_pPoker) state = m_pPoker->Saved(m_pS->user);
      break;
    case 2:
      if (m_pMahjong) state = m_pMahjong->Saved(m_pS->user);
      break;
  }
  if (m_pS->user.empty() || state == m_pS->kept) return;
  if (state.empty())
    m_Book.ClearOpenRound(m_pS->user);
  else
    m_Book.SetOpenRound(
        CBalances::SOpenRound{m_pS->user, m_pS->session, m_pS->slotType, m_pS->slotId, state});
  m_pS->kept = state;
}

CDemoMode::~CDemoMode() = default;

int CDemoMode::KindOf(const std::string& slotType) {
  // The kinds of the hall's list, in the order of MachineOf.
  static const int kKinds[] = {0, 0, 1, 2};
  std::string key;
  int unit = 0;
  return MachineOf(slotType, &key, &unit) ? kKinds[key[0] - '1'] : -1;
}

bool CDemoMode::MachineOf(const std::string& slotType, std::string* gameKey, int* betUnit) {
  // The hall's machines: the slot type's first digit picks the game of the list.
  static const int kBetUnits[] = {10, 10, 5, 20};
  if (slotType.empty() || slotType[0] < '1' || slotType[0] > '4') return false;
  *gameKey = std::string(1, slotType[0]);
  *betUnit = kBetUnits[slotType[0] - '1'];
  return true;
}

void CDemoMode::Log(const char* direction, const std::string& text) {
  if (!m_pLog) return;
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &tm);
  std::fprintf(m_pLog, "%02d:%02d:%02d.%03d %s %s\n", tm.tm_hour, tm.tm_min, tm.tm_sec,
               int(tv.tv_usec / 1000), direction, text.c_str());
  std::fflush(m_pLog);
}

void CDemoMode::Reply(CSlotServer& server, const std::string& text) { m_Replies.push_back(text); }

void CDemoMode::SendReplies(CSlotServer& server) {
  for (const std::string& text : m_Replies) {
    Log(">", text);
    server.SendText(text);
  }
  m_Replies.clear();
}

void CDemoMode::OnConnected(CSlotServer& server) {
  m_Sessions[server.Client()] = SSession();
  Log("+", "client connected");
}

void CDemoMode::OnDisconnected(CSlotServer& server) {
  auto it = m_Sessions.find(server.Client());
  if (it == m_Sessions.end()) return;
  m_pS = &it->second;
  // A failed send, a client that stopped reading, a shutdown: the round is settled all the same.
  if (!m_pS->quit) Log("-", "client gone");
  m_Book.Begin();
  EndSession();
  m_Book.Commit();
  m_Sessions.erase(it);
  m_pS = nullptr;
}

void CDemoMode::EndSession() {
  SPokerResult left;
  if (m_pS->Settles() && m_pPoker && m_pPoker->Settle(m_pS->user, &left)) {
    Log("!", "poker round left open: paid as dealt");
    PayPokerRound(left);
  }
  SettleTurntable();
  SettleMahjong();
  Keep();
  m_Book.EndSession(m_pS->session);
  m_pS->session = 0;
  m_pS->loggedIn = false;
  // The player is free for another session from here: the later end of this connection (read
  // after a new session of theirs has bet) must not keep that session's round as its own.
  m_pS->user.clear();
}

void CDemoMode::OnRequest(CSlotServer& server, const std::string& text) {
  m_pS = &m_Sessions[server.Client()];
  Log("<", text);
  m_Book.Begin();
  Serve(server, text);
  Keep();
  m_Book.Commit();
  SendReplies(server);
  if (m_pS->quit) server.CloseClient();
  m_pS = nullptr;
}

void CDemoMode::Serve(CSlotServer& server, const std::string& text) {
  // The request split as the client splits replies: a numeric code, then blank-separated fields.
  CMsgText msg;
  std::string copy = text;
  char* rest = nullptr;
  char* code = msg.SplitFirst(copy.data(), &rest, " ");
  if (!code || !AllDigits(code)) {
    Log("!", "request without a numeric code ignored");
    return;
  }
  char* fields[kMaxFields] = {};
  const int count = rest ? CMsgText::Split(rest, fields, kMaxFields, " ") : 0;
  switch (std::atoi(code)) {
    case 1500:
      Login(server, fields, count);
      break;
    case 1510:
      Enter(server, fields, count);
      break;
    case 503:
      Reply(server, "503 hello");
      break;
    case 1530:
      if (!m_pS->session) {
        Log("!", "bet outside a session ignored");
        break;
      }
      if (m_pPoker && KindOf(m_pS->slotType) == 1) {
        PokerBet(server, fields, count);
        break;
      }
      if (m_pTurntable && KindOf(m_pS->slotType) == 0) {
        TurntableBet(server, fields, count);
        break;
      }
      if (m_pMahjong && KindOf(m_pS->slotType) == 2) {
        MahjongBet(server, fields, count);
        break;
      }
      // A machine without its pays refuses the bet and confirms the credits.
      RefuseBet(server);
      break;
    case 1542:
      PokerDealOrDraw(server, fields, count);
      break;
    case 1540:
      if (KindOf(m_pS->slotType) == 2)
        MahjongLuck(server, fields, count);
      else
        TurntableLuck(server, fields, count);
      break;
    case 1550:
      TurntableBonus(server, fields, count);
      break;
    case 1599:
      EndSession();
      Log("-", "quit: connection closed");
      m_pS->quit = true;
      break;
    default:
      Log("!", "no answer to this request yet");
      break;
  }
}

void CDemoMode::Login(CSlotServer& server, char** fields, int count) {
  // 1500 cs 0086 slot-type slot-id user
  if (count < 5 || std::strcmp(fields[0], "cs") != 0 || !AllDigits(fields[3]) || std::strlen(fields[3]) > 9) {
    Reply(server, "1501 0");
    return;
  }
  // A player plays one session at a time: another connection's live one makes this "occupied".
  for (auto& [client, other] : m_Sessions) {
    if (&other == m_pS || !other.loggedIn || other.quit || other.user != fields[4]) continue;
    if (!server.Gone(client)) {
      Log("!", "login refused: the player's session is live on another connection");
      Reply(server, "1501 0");
      return;
    }
    // The player came back before the server read the end of the last connection: that session
    // ends here, its round settled, so the new one starts from the settled book.
    SSession* self = m_pS;
    m_pS = &other;
    Log("-", "client gone");
    EndSession();
    other.quit = true;
    m_pS = self;
  }
  EndSession();
  m_pS->slotType = fields[2];
  m_pS->slotId = std::atoi(fields[3]);
  m_pS->user = fields[4];
  m_pS->loggedIn = true;
  Reply(server, "1501 1");
}

void CDemoMode::SendCredits(CSlotServer& server) {
  const int64_t credits = m_Book.Credits(m_pS->user, m_Options.startCredits);
  Reply(server, "1521 " + m_pS->user + " " + Number(m_pS->slotId) + " " + Number(credits));
}

void CDemoMode::Enter(CSlotServer& server, char** fields, int count) {
  std::string gameKey;
  int betUnit = 0;
  if (!m_pS->loggedIn || count < 1 || !AllDigits(fields[0]) || std::atoi(fields[0]) != m_pS->slotId ||
      !MachineOf(m_pS->slotType, &gameKey, &betUnit)) {
    Reply(server, "1511 0");
    return;
  }
  // The client enters twice: once to learn its game, once more after loading it.
  if (!m_pS->session) m_pS->session = m_Book.BeginSession(m_pS->user, m_pS->slotType, m_pS->slotId);
  const int64_t credits = m_Book.Credits(m_pS->user, m_Options.startCredits);
  const CBalances::SMachine machine = m_Book.Machine(m_pS->slotId, m_Options.startPool);
  SendCredits(server);
  // 1 slot-id game-key slot-type bet-unit credits week1 0 week2 pool lamps
  Reply(server, "1511 1 " + Number(m_pS->slotId) + " " + gameKey + " " + m_pS->slotType + " " +
                    Number(betUnit) + " " + Number(credits) + " " + Number(m_Book.WeekJackpots()) + " 0 " +
                    Number(m_Book.WeekTopWin()) + " " + Number(machine.pool) + " " + Number(machine.lamps));
  Reply(server, "1570 " + Number(m_Book.TodayWinners()));
}

void CDemoMode::RefuseBet(CSlotServer& server) {
  Reply(server, "1531 " + Number(m_pS->slotId) + " 0 0");
  SendCredits(server);
}

void CDemoMode::PokerBet(CSlotServer& server, char** fields, int count) {
  // 1530 1 credits 1 slot-id user: one to three bet units, paid from the book.
  std::string gameKey;
  int betUnit = 0;
  MachineOf(m_pS->slotType, &gameKey, &betUnit);
  const int64_t bet =
      count >= 2 && AllDigits(fields[1]) && std::strlen(fields[1]) <= 9 ? std::atoll(fields[1]) : 0;
  const char* refusal = nullptr;
  if (bet <= 0 || bet % betUnit != 0 || bet / betUnit > 3)
    refusal = "bet refused: not one to three bet units";
  else if (m_pPoker->HasRound(m_pS->user))
    refusal = "bet refused: the last round is still open";
  else if (bet > m_Book.Credits(m_pS->user, m_Options.startCredits))
    refusal = "bet refused: not enough credits";
  if (refusal) {
    Log("!", refusal);
    RefuseBet(server);
    return;
  }
  m_Book.SetCredits(m_pS->user, m_Book.Credits(m_pS->user, m_Options.startCredits) - bet);
  m_pPoker->Open(m_pS->user, bet);
  Reply(server, "1531 " + Number(m_pS->slotId) + " 1 " + Number(bet));
}

void CDemoMode::PokerDealOrDraw(CSlotServer& server, char** fields, int count) {
  if (!m_pS->session || !m_pPoker || KindOf(m_pS->slotType) != 1) {
    Log("!", "deal or draw outside a poker session ignored");
    return;
  }
  SPokerResult result;
  if (count >= 1 && std::strcmp(fields[0], "0") == 0) {
    // 1542 0: the deal of the round the accepted bet opened.
    if (!m_pPoker->Deal(m_pS->user, &result)) {
      Log("!", "deal without an accepted bet ignored");
      return;
    }
  } else if (count >= 1 && std::strcmp(fields[0], "1") == 0) {
    // 1542 1 h1 h2 h3 h4 h5: the player's holds, 1 = keep.
    int holds[kPokerHandSize] = {};
    bool valid = count >= 1 + kPokerHandSize;
    for (int i = 0; valid && i < kPokerHandSize; ++i) {
      const char* h = fields[1 + i];
      valid = (h[0] == '0' || h[0] == '1') && !h[1];
      holds[i] = h[0] == '1';
    }
    if (!valid) {
      Log("!", "draw without five holds of 0 or 1 ignored");
      return;
    }
    if (!m_pPoker->Draw(m_pS->user, holds, &result)) {
      Log("!", "draw without a dealt hand ignored");
      return;
    }
    PayPokerRound(result);
  } else {
    Log("!", "1542 is neither a deal (0) nor a draw (1)");
    return;
  }
  Reply(server, result.ReplyText(m_pS->slotId, *m_Options.pokerPays));
  SendCredits(server);
}

void CDemoMode::PayPokerRound(const SPokerResult& result) {
  const int64_t credits = m_Book.Credits(m_pS->user, m_Options.startCredits);
  m_Book.SetCredits(m_pS->user, credits + result.win);
  m_Book.AddRound(m_pS->session, m_pS->user, result.bet, result.win, result.jackpot);
}
