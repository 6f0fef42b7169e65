/*
 * Keeps the server's book in one SQLite file: player credits, each machine's pool and lamps,
 * sessions, finished rounds and rounds still open. Open must succeed before any other call, since
 * every method runs on the handle it stores. Each method prepares one statement through
 * CStatement, binds its values, steps it and lets the destructor finalise it. Credits and Machine
 * first insert a default row with INSERT OR IGNORE and then read it, so the first read creates the
 * player or machine. Begin and Commit wrap a caller's group of writes in one transaction.
 */
#include "Balances.h"

#include <sqlite3.h>

#include <ctime>

namespace {

// Statements with their bound values; finalised on every path.
class CStatement {
 public:
  // A failed prepare leaves m_p null, which Ok reports; finalising a null statement does nothing.
  CStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_p, nullptr); }
  ~CStatement() { sqlite3_finalize(m_p); }
  CStatement(const CStatement&) = delete;
  CStatement& operator=(const CStatement&) = delete;
  bool Ok() const { return m_p != nullptr; }
  // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away right after binding.
  void Bind(int i, const std::string& s) { sqlite3_bind_text(m_p, i, s.c_str(), -1, SQLITE_TRANSIENT); }
  void Bind(int i, int64_t v) { sqlite3_bind_int64(m_p, i, v); }
  int Step() { return sqlite3_step(m_p); }
  int64_t Column(int i) { return sqlite3_column_int64(m_p, i); }
  std::string Text(int i) {
    const unsigned char* t = sqlite3_column_text(m_p, i);
    // A NULL column yields a null pointer, returned here as an empty string.
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  }

 private:
  sqlite3_stmt* m_p = nullptr;
};

// sqlite3_exec runs each of these statements in turn; a NULL ended marks a session still running,
// and open_rounds keyed by user allows one open round per player.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS players(user TEXT PRIMARY KEY, credits INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS machines(slot_id INTEGER PRIMARY KEY, pool INTEGER NOT NULL,"
    " lamps INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE IF NOT EXISTS sessions(id INTEGER PRIMARY KEY, user TEXT NOT NULL,"
    " slot_type TEXT NOT NULL, slot_id INTEGER NOT NULL, started INTEGER NOT NULL, ended INTEGER);"
    "CREATE TABLE IF NOT EXISTS rounds(id INTEGER PRIMARY KEY, session INTEGER NOT NULL,"
    " user TEXT NOT NULL, bet INTEGER NOT NULL, win INTEGER NOT NULL, jackpot INTEGER NOT NULL,"
    " at INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS open_rounds(user TEXT PRIMARY KEY, session INTEGER NOT NULL,"
    " slot_type TEXT NOT NULL, slot_id INTEGER NOT NULL, state TEXT NOT NULL);";

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// Local midnight of today, in seconds since the epoch.
int64_t TodayStart() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // At 14:30:15 this becomes 00:00:00 of the same day, and mktime turns it back into epoch
  // seconds.
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  return static_cast<int64_t>(std::mktime(&tm));
}

}  // namespace

CBalances::~CBalances() { sqlite3_close(m_pDb); }

bool CBalances::Open(const std::string& path, std::string* error) {
  // Reopening drops any earlier handle first; closing a null handle does nothing.
  sqlite3_close(m_pDb);
  m_pDb = nullptr;
  if (sqlite3_open_v2(path.c_str(), &m_pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
          SQLITE_OK ||
      !Exec("PRAGMA journal_mode=WAL;") || !Exec(kSchema)) {
    // sqlite3_open_v2 usually hands back a handle even when it fails, so its message is used when
    // present.
    if (error) *error = path + ": " + (m_pDb ? sqlite3_errmsg(m_pDb) : "cannot open");
    sqlite3_close(m_pDb);
    m_pDb = nullptr;
    return false;
  }
  // A busy file (another server on it) waits a little rather than failing at once.
  sqlite3_busy_timeout(m_pDb, 2000);
  return true;
}

bool CBalances::Exec(const char* sql) {
  return sqlite3_exec(m_pDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A non-empty text binds to ?1 and a non-zero number to the next parameter; an empty text or a
// zero number leaves its parameter unbound, and fallback is returned when the prepare fails or no
// row comes back.
int64_t CBalances::QueryInt(const char* sql, const std::string& text, int64_t number, int64_t fallback) {
  CStatement s(m_pDb, sql);
  if (!s.Ok()) return fallback;
  if (!text.empty()) s.Bind(1, text);
  if (number) s.Bind(text.empty() ? 1 : 2, number);
  return s.Step() == SQLITE_ROW ? s.Column(0) : fallback;
}

// INSERT OR IGNORE keeps an existing balance, so startCredits applies only to a user not seen
// before, and it is also the result if the read fails.
int64_t CBalances::Credits(const std::string& user, int64_t startCredits) {
  CStatement add(m_pDb, "INSERT OR IGNORE INTO players(user, credits) VALUES(?, ?)");
  if (add.Ok()) {
    add.Bind(1, user);
    add.Bind(2, startCredits);
    add.Step();
  }
  return QueryInt("SELECT credits FROM players WHERE user = ?", user, 0, startCredits);
}

bool CBalances::SetCredits(const std::string& user, int64_t credits) {
  // ?2 in the update reuses the value bound to the insert, so one binding serves both paths.
  CStatement s(
      m_pDb, "INSERT INTO players(user, credits) VALUES(?, ?) ON CONFLICT(user) DO UPDATE SET credits = ?2");
  if (!s.Ok()) return false;
  s.Bind(1, user);
  s.Bind(2, credits);
  return s.Step() == SQLITE_DONE;
}

// Until a row is read, the result holds startPool and zero lamps.
CBalances::SMachine CBalances::Machine(int slotId, int64_t startPool) {
  CStatement add(m_pDb, "INSERT OR IGNORE INTO machines(slot_id, pool, lamps) VALUES(?, ?, 0)");
  if (add.Ok()) {
    add.Bind(1, int64_t(slotId));
    add.Bind(2, startPool);
    add.Step();
  }
  SMachine m;
  m.pool = startPool;
  CStatement s(m_pDb, "SELECT pool, lamps FROM machines WHERE slot_id = ?");
  if (s.Ok()) {
    s.Bind(1, int64_t(slotId));
    if (s.Step() == SQLITE_ROW) {
      m.pool = s.Column(0);
      m.lamps = static_cast<int>(s.Column(1));
    }
  }
  return m;
}

bool CBalances::SetMachine(int slotId, const SMachine& machine) {
  CStatement s(m_pDb,
               "INSERT INTO machines(slot_id, pool, lamps) VALUES(?, ?, ?)"
               " ON CONFLICT(slot_id) DO UPDATE SET pool = ?2, lamps = ?3");
  if (!s.Ok()) return false;
  s.Bind(1, int64_t(slotId));
  s.Bind(2, machine.pool);
  s.Bind(3, int64_t(machine.lamps));
  return s.Step() == SQLITE_DONE;
}

int64_t CBalances::BeginSession(const std::string& user, const std::string& slotType, int slotId) {
  CStatement s(m_pDb, "INSERT INTO sessions(user, slot_type, slot_id, started) VALUES(?, ?, ?, ?)");
  if (!s.Ok()) return 0;
  s.Bind(1, user);
  s.Bind(2, slotType);
  s.Bind(3, int64_t(slotId));
  s.Bind(4, Now());
  // 0 means no session was recorded; EndSession ignores 0.
  return s.Step() == SQLITE_DONE ? sqlite3_last_insert_rowid(m_pDb) : 0;
}

void CBalances::EndSession(int64_t session) {
  if (!session) return;
  CStatement s(m_pDb, "UPDATE sessions SET ended = ? WHERE id = ?");
  if (!s.Ok()) return;
  s.Bind(1, Now());
  s.Bind(2, session);
  s.Step();
}

void CBalances::AddRound(int64_t session, const std::string& user, int64_t bet, int64_t win, bool jackpot) {
  CStatement s(m_pDb, "INSERT INTO rounds(session, user, bet, win, jackpot, at) VALUES(?, ?, ?, ?, ?, ?)");
  if (!s.Ok()) return;
  s.Bind(1, session);
  s.Bind(2, user);
  s.Bind(3, bet);
  s.Bind(4, win);
  s.Bind(5, int64_t(jackpot ? 1 : 0));
  s.Bind(6, Now());
  s.Step();
}

// 7 * 86400 = 604800 seconds, a rolling window back from now rather than a calendar week.
int CBalances::WeekJackpots() {
  return static_cast<int>(QueryInt("SELECT COUNT(*) FROM rounds WHERE jackpot != 0 AND at >= ?",
                                   std::string(), Now() - 7 * 86400));
}

int64_t CBalances::WeekTopWin() {
  // COALESCE turns the NULL that MAX gives over no rows into 0.
  return QueryInt("SELECT COALESCE(MAX(win), 0) FROM rounds WHERE at >= ?", std::string(), Now() - 7 * 86400);
}

int CBalances::TodayWinners() {
  return static_cast<int>(QueryInt("SELECT COUNT(DISTINCT user) FROM rounds WHERE win > 0 AND at >= ?",
                                   std::string(), TodayStart()));
}

// IMMEDIATE takes the write lock at once, waiting up to the busy timeout; the results of Begin and
// Commit are not checked.
void CBalances::Begin() { Exec("BEGIN IMMEDIATE"); }

void CBalances::Commit() { Exec("COMMIT"); }

void CBalances::SetOpenRound(const SOpenRound& round) {
  CStatement s(m_pDb,
               "INSERT INTO open_rounds(user, session, slot_type, slot_id, state) VALUES(?, ?, ?, ?, ?)"
               " ON CONFLICT(user) DO UPDATE SET session = ?2, slot_type = ?3, slot_id = ?4, state = ?5");
  if (!s.Ok()) return;
  s.Bind(1, round.user);
  s.Bind(2, round.session);
  s.Bind(3, round.slotType);
  s.Bind(4, int64_t(round.slotId));
  s.Bind(5, round.state);
  s.Step();
}

void CBalances::ClearOpenRound(const std::string& user) {
  CStatement s(m_pDb, "DELETE FROM open_rounds WHERE user = ?");
  if (!s.Ok()) return;
  s.Bind(1, user);
  s.Step();
}

std::vector<CBalances::SOpenRound> CBalances::OpenRounds() {
  std::vector<SOpenRound> out;
  // Rows come back sorted by user, so settling runs in a fixed order.
  CStatement s(m_pDb, "SELECT user, session, slot_type, slot_id, state FROM open_rounds ORDER BY user");
  if (!s.Ok()) return out;
  while (s.Step() == SQLITE_ROW) {
    SOpenRound r;
    r.user = s.Text(0);
    r.session = s.Column(1);
    r.slotType = s.Text(2);
    r.slotId = static_cast<int>(s.Column(3));
    r.state = s.Text(4);
    out.push_back(r);
  }
  return out;
}

void CBalances::EndOpenSessions() {
  // Every session with no end yet gets the same current time.
  CStatement s(m_pDb, "UPDATE sessions SET ended = ? WHERE ended IS NULL");
  if (!s.Ok()) return;
  s.Bind(1, Now());
  s.Step();
}
