/*
 * Drives a card wheel. Load reads the sizes, speeds and each card's symbol from a config.
 * BuildStrip lays a band of vertex pairs across the window and keeps a private copy of the strip
 * picture. Each Update moves m_fPosition along the strip and rewrites the texture coordinates from
 * it. CTurntable brakes uniformly from a speed that SetStopIndex derives so the wheel rests on a
 * chosen cell, while CTurntableEx spins at a constant speed and, once its pull-up clock runs out,
 * locks onto the first passed cell matching its target. With several lines, SetResult paints the
 * result cards into the copy before the stop is chosen.
 */
#include "Turntable.h"

#include <cmath>
#include <string>

#include "CardSheet.h"

namespace {
constexpr float kDegree = 0.017453292f;
constexpr float kPi = 3.1415927f;
constexpr float kDeceleration = 2000.0f;
constexpr float kRhw = 0.5f;
constexpr DWORD kGrey = 0x7F7F7F;
// Elapsed time (0.1 ms) per pull-up period: 1.5 s, or 0.3 s after a quick stop.
constexpr float kPullUpPeriod = 0.00006666667f;
constexpr double kQuickStopDivisor = 3000.0;
// The constant spin moves at most this many cards a frame, so the search sees every cell.
constexpr float kMaxCardsPerFrame = 0.4f;
// A quick stop leaves at least this many cards of travel.
constexpr int kQuickStopCards = 2;
// What a game folder may ask for: beyond these no picture or screen makes sense, and every
// motion below stays within float and int range.
constexpr int kMaxUnits = 4096;
constexpr int kMaxCards = 4096;
constexpr int kMaxCardSize = 65536;
constexpr int kMaxTableSize = 65536;
constexpr float kMaxDefaultSpeed = 1.0e6f;
constexpr float kMaxDefaultTime = 60.0f;
constexpr float kMaxDefaultRounds = 1000.0f;
// Pull-up periods (1.5 s): at most three minutes before a braked wheel looks for its card.
constexpr float kMaxPullUpTime = 120.0f;

// A key's value, or `fallback` below `least` (NaN included), at most `most`.
float Bounded(float value, float least, float fallback, float most) {
  // The negated test sends NaN to the fallback as well. Bounded(0.05, 0.1, 1000, 1e6) gives 1000,
  // and Bounded(2e6, 0.1, 1000, 1e6) gives 1e6.
  if (!(value >= least)) return fallback;
  return value > most ? most : value;
}

// C++ % keeps the dividend's sign, and this folds the result into [0, n): Mod(-1, 4) is 3. n must
// be above 0.
int Mod(int value, int n) {
  const int m = value % n;
  return m < 0 ? m + n : m;
}

// A random card of the deck, for the rows around a painted card code.
void RandomCode(char code[3]) {
  // Letter a to m and digit 0 to 3, the same range CCardSheet::GetCardRect accepts.
  code[0] = static_cast<char>('a' + zq_rand() % 13);
  code[1] = static_cast<char>('0' + zq_rand() % 4);
  code[2] = 0;
}
}  // namespace

CTurntable::CTurntable(CZqEngine* engine) : m_pEngine(engine), m_aniImage(engine) {}

CTurntable::~CTurntable() { Cleanup(); }

DWORD CTurntable::Elapsed() const { return m_pEngine ? m_pEngine->GetElapsedTime() : 0; }

int CTurntable::IsReady() const { return !m_Vertices.empty() && m_nCards > 0 && m_nCardSize > 0; }

int CTurntable::GetCardSymbol(int cell) const {
  // Any cell outside the loaded symbols gives -1.
  return cell >= 0 && cell < static_cast<int>(m_Symbols.size()) ? m_Symbols[cell] : -1;
}

void CTurntable::ResetDefaults() {
  m_fDefaultSpeed = 1000.0f;
  m_fDefaultTime = 1.0f;
  m_fDefaultRounds = 10.0f;
  m_fPullUpTime = 30.0f;
}

int CTurntable::Load(const char* config, SScreenPoint position, const char* name) {
  if (!m_pEngine) return 0;
  const char* file = config ? config : "";
  // The result is not checked; BuildStrip's size checks decide whether the wheel is usable.
  m_pEngine->LoadConfig(m_config, file);
  // A null or empty name falls back to the config path.
  m_strName = name && *name ? name : file;
  m_ptPos = position;

  m_nUnits = static_cast<int>(m_config.GetLong("PAINT", "num_unit", "0"));
  m_fRadian = m_config.GetFloat("PAINT", "init_radian", "0.0f") * kDegree;
  m_nCards = static_cast<int>(m_config.GetLong("CARDS", "num_cards", "0"));
  m_nCardSize = static_cast<int>(m_config.GetLong("CARDS", "card_size", "0"));
  // An alpha: 0 to 1 (NaN 0), so the colour's top byte is the blend and nothing overflows.
  m_fBlend = Bounded(m_config.GetFloat("CARDS", "blend", "0.0f"), 0.0f, 0.0f, 1.0f);
  const std::string image = m_config.GetString("CARDS", "image", "");
  m_nTableSize = static_cast<int>(m_config.GetLong("MAIN", "table_size", "0"));
  m_bStand = m_config.GetBOOL("MAIN", "is_stand", "false") ? 1 : 0;
  m_bReverse = m_config.GetBOOL("MAIN", "is_spin_direct", "false") ? 1 : 0;
  // The round hands each wheel its share of a fixed number of symbols: no more lines than those.
  m_nLines = static_cast<int>(m_config.GetLong("MAIN", "num_lines", "1"));
  // Only the upper bound is enforced here. SetResult treats a zero or negative count like a single
  // line (m_nLines < 2).
  if (m_nLines > kMaxLines) m_nLines = kMaxLines;
  m_fDefaultSpeed =
      Bounded(m_config.GetFloat("MAIN", "default_speed", "0.0f"), 0.1f, 1000.0f, kMaxDefaultSpeed);
  m_fDefaultTime = Bounded(m_config.GetFloat("MAIN", "default_time", "0.0f"), 0.1f, 1.0f, kMaxDefaultTime);
  // The round count is read as an integer and then bounded like the floats.
  m_fDefaultRounds = Bounded(static_cast<float>(m_config.GetLong("MAIN", "default_round", "0")), 0.1f, 10.0f,
                             kMaxDefaultRounds);
  m_fPullUpTime =
      Bounded(m_config.GetFloat("MAIN", "auto_pull_up_time", "0.0f"), 0.01f, 30.0f, kMaxPullUpTime);
  m_fDeceleration = kDeceleration;

  m_aniImage.SetZqEngine(m_pEngine);
  m_aniImage.Create(image.c_str());

  m_Symbols.clear();
  for (int i = 0; i < m_nCards && i < kMaxCards; ++i) {
    const std::string key = std::to_string(i);
    // The key doubles as the fallback, so a card without an INDICES entry gets its own index as
    // its symbol.
    m_Symbols.push_back(static_cast<int>(m_config.GetLong("INDICES", key.c_str(), key.c_str())));
  }
  return BuildStrip() ? 1 : 0;
}

int CTurntable::BuildStrip() {
  m_Vertices.clear();
  m_fSpeed = 0.0f;
  CZqTexture* frame = m_aniImage.GetCurrentFrame();
  if (m_nUnits <= 0 || !frame || !frame->GetTexture()) return 0;
  const float w = static_cast<float>(frame->GetWidth());
  const float h = static_cast<float>(frame->GetHeight());
  // Every motion and coordinate divides by these: a wheel without them cannot turn.
  if (m_nCards < 1 || m_nCardSize < 1 || w < 1.0f || h < 1.0f) return 0;
  // Sizes past any picture or screen are a broken folder: the wheel is not built.
  if (m_nUnits > kMaxUnits || m_nCards > kMaxCards || m_nCardSize > kMaxCardSize ||
      m_nTableSize > kMaxTableSize || m_nTableSize < -kMaxTableSize)
    return 0;

  // m_nUnits quads need m_nUnits + 1 vertex pairs, so 8 units give 18 vertices.
  m_Vertices.assign(2 * m_nUnits + 2, D3DTLVERTEX{0, 0, 0, kRhw, 0xFFFFFFFF, 0, 0, 0});
  const float size = static_cast<float>(m_nTableSize);
  const float cards = static_cast<float>(m_nCards), card = static_cast<float>(m_nCardSize);
  // The band curves only for angles strictly between 0 and pi. Otherwise it stays flat, halfSin is
  // 1 and the window equals the table size.
  const bool bent = m_fRadian > 0.0f && m_fRadian < kPi;
  const float halfSin = bent ? std::sin(m_fRadian * 0.5f) : 1.0f;
  // On a curve the window is the arc over a chord of `size`: the radius size / (2 sin(θ/2)) times
  // θ.
  const float window = bent ? m_fRadian * size / (2.0f * halfSin) : size;
  m_fSegmentStep = window / static_cast<float>(m_nUnits);
  // Card 0 centred in the window.
  m_nCurrentIndex = 0;
  // With 10 cards of 100 and a window of 300 this gives 1050 - 150 = 900. The window's centre is
  // then at 1050, the middle of cell 10, which is card 0's repeat one deck further on.
  m_fPosition = (cards + 0.5f) * card - window * 0.5f;
  m_fStripLength = card * cards;

  // The blend from 0 to 1 becomes the alpha byte: 0.5 gives 127, which lands as 0x7F in the top
  // byte over the grey.
  const DWORD colour = static_cast<DWORD>(static_cast<int>(m_fBlend * 255.0f)) << 24 | kGrey;
  const float start = static_cast<float>(m_bStand ? m_ptPos.y : m_ptPos.x);
  for (int i = 0; i <= m_nUnits; ++i) {
    float along = start + static_cast<float>(i) * m_fSegmentStep;
    if (bent) {
      // The pairs crowd towards both ends like the face of a drum.
      const float radius = size / (2.0f * halfSin);
      // The screen position follows the chord. i = 0 gives start, i = m_nUnits gives start + size,
      // and the middle unit sits at start + size / 2.
      along = start + size * 0.5f -
              radius * std::sin(m_fRadian * 0.5f - m_fRadian * static_cast<float>(i) / m_nUnits);
    }
    const float strip = m_fPosition + static_cast<float>(i) * m_fSegmentStep;
    D3DTLVERTEX* pair = &m_Vertices[2 * i];
    for (int side = 0; side < 2; ++side) {
      D3DTLVERTEX& v = pair[side];
      if (m_bStand) {
        v.sx = static_cast<float>(m_ptPos.x) + side * w;
        v.sy = along;
        v.tu = static_cast<float>(side);
        v.tv = strip / h;
      } else {
        v.sx = along;
        v.sy = static_cast<float>(m_ptPos.y) + side * h;
        v.tu = strip / w;
        v.tv = static_cast<float>(side);
      }
      v.sz = 0.5f;
      v.color = colour;
    }
  }

  // The old copy is dropped first. If creating or blitting the new one fails, Render falls back to
  // the animation's frame and PaintCard refuses to paint.
  m_pCopy.reset();
  auto copy = std::make_unique<CZqTexture>(m_pEngine);
  if (copy->CreateEx(frame->GetWidth(), frame->GetHeight(), frame->GetSurfaceFormat(), 0) >= 0 &&
      copy->Blt(0, 0, frame, nullptr, 0) >= 0) {
    copy->Release();
    m_pCopy = std::move(copy);
  }
  UpdateTexCoords();
  return 1;
}

void CTurntable::UpdateTexCoords() {
  CZqTexture* frame = m_aniImage.GetCurrentFrame();
  if (!frame || m_Vertices.empty()) return;
  const float length = static_cast<float>(m_bStand ? frame->GetHeight() : frame->GetWidth());
  if (length < 1.0f) return;
  for (int i = 0; i <= m_nUnits; ++i) {
    // Along the strip a coordinate is the position plus the unit's offset, as a fraction of the
    // picture's length. Across the strip the coordinates stay 0 and 1.
    const float t = m_fPosition / length + (m_fSegmentStep / length) * static_cast<float>(i);
    for (int side = 0; side < 2; ++side)
      (m_bStand ? m_Vertices[2 * i + side].tv : m_Vertices[2 * i + side].tu) = t;
  }
}

void CTurntable::Wrap() {
  // trunc keeps the sign, so a negative position ends in (-length, 0] and is lifted once. With a
  // length of 1000, -250 becomes 750 and 2300 becomes 300.
  m_fPosition -= m_fStripLength * std::trunc(m_fPosition / m_fStripLength);
  if (m_fPosition < 0.0f) m_fPosition += m_fStripLength;
}

void CTurntable::SetStopIndex(int index) {
  // A turning wheel keeps its stop; the call does nothing until Update has brought the speed to 0.
  if (m_fSpeed > 0.0f || !IsReady()) return;
  index = Mod(index, m_nCards);
  // The braking time t, in seconds, as Update scales elapsed time.
  const float t = m_fDefaultTime + 0.1f;
  // The cards to travel are whole rounds plus the offset to the new index, and the reverse case
  // adds one round to stay positive. With 10 rounds and 10 cards, going forward from 3 to 7
  // travels 100 + 4 = 104 cards.
  const float cards = m_bReverse ? (m_fDefaultRounds + 1.0f) * m_nCards - index + m_nCurrentIndex
                                 : m_fDefaultRounds * m_nCards + index - m_nCurrentIndex;
  m_nCurrentIndex = index;
  m_fStartPosition = m_fPosition;
  // Uniform braking over d = cards × size in time t needs a = 2d / t² and a starting speed of a ×
  // t, so the speed reaches 0 exactly at t. For 104 cards of 100 and t = 1.1, d = 10400, a ≈ 17190
  // and v ≈ 18909.
  m_fDeceleration = 2.0f * cards * m_nCardSize / (t * t);
  m_fSpeed = m_fInitialSpeed = m_fDeceleration * t;
}

int CTurntable::Update() {
  if (m_nUnits < 1 || m_fSpeed <= 0.0f || !IsReady()) return -1;
  // Elapsed time is in 0.1 ms units, so multiplying by 0.0001 gives seconds.
  m_fSpeed -= static_cast<float>(Elapsed()) * 0.0001f * m_fDeceleration;
  if (m_fSpeed <= 0.0f) m_fSpeed = 0.0f;
  // The distance comes from v0² - v² = 2ad rather than from summed frame steps, so the frame rate
  // does not change where the wheel ends.
  const float travelled = (m_fInitialSpeed * m_fInitialSpeed - m_fSpeed * m_fSpeed) / m_fDeceleration * 0.5f;
  m_fPosition = m_bReverse ? m_fStartPosition - travelled : m_fStartPosition + travelled;
  Wrap();
  UpdateTexCoords();
  return m_fSpeed > 0.0f ? 0 : -1;
}

void CTurntable::QuickStop() {
  if (m_fSpeed <= 0.0f || !IsReady()) return;
  // The stop stays where it was: only whole rounds of the strip are left out of the way there.
  const float remaining = m_fSpeed * m_fSpeed / m_fDeceleration * 0.5f;
  const float keep = static_cast<float>(kQuickStopCards * m_nCardSize);
  // These are the whole strip rounds that can be dropped while keeping two cards of travel.
  // Remaining 10400, keep 200 and strip 1000 give floor(10.2) = 10 rounds, leaving 400.
  const float rounds = std::floor((remaining - keep) / m_fStripLength);
  if (rounds < 1.0f) return;
  const float left = remaining - rounds * m_fStripLength;
  m_fInitialSpeed = m_fSpeed;
  m_fStartPosition = m_fPosition;
  // A new uniform braking over `left` starts from the current position and speed, so Update's
  // distance formula restarts from here.
  m_fDeceleration = m_fSpeed * m_fSpeed / (2.0f * left);
}

int CTurntable::FindCard(int symbol) {
  // Without a valid current cell the current index is returned unchanged, the same result as when
  // no card shows the symbol.
  if (!IsReady() || m_nCurrentIndex < 0 || m_nCurrentIndex >= static_cast<int>(m_Symbols.size()))
    return m_nCurrentIndex;
  if (m_Symbols[m_nCurrentIndex] == symbol) return m_nCurrentIndex;
  const int step = m_bReverse ? -1 : 1;
  // Visits each other cell once in turning order, starting next to the current one.
  for (int i = Mod(m_nCurrentIndex + step, m_nCards); i != m_nCurrentIndex; i = Mod(i + step, m_nCards))
    if (m_Symbols[i] == symbol) return i;
  return m_nCurrentIndex;
}

int CTurntable::PaintCard(int card, int cell) {
  CZqTexture* frame = m_aniImage.GetCurrentFrame();
  if (!m_pCopy || !frame || !IsReady()) return 0;
  // One cell: the card size along the strip, the whole picture across it.
  const int across = static_cast<int>(m_bStand ? m_pCopy->GetWidth() : m_pCopy->GetHeight());
  // Cell `at` spans [at × size, at × size + size) along the strip: with size 100, cell 3 runs from
  // 300 to 400.
  auto cellRect = [&](int at) {
    const int from = at * m_nCardSize, to = from + m_nCardSize;
    return m_bStand ? SScreenRect(0, from, across, to) : SScreenRect(from, 0, to, across);
  };
  SScreenRect source = cellRect(card);
  SScreenRect first = cellRect(cell);
  // The repeat one deck further on is painted too, so the same card shows whichever copy the
  // window is over.
  SScreenRect second = cellRect(cell + m_nCards);
  if (m_pCopy->Blt(&first, frame, &source, 0) < 0) return 0;
  source = cellRect(card);
  return m_pCopy->Blt(&second, frame, &source, 0) >= 0 ? 1 : 0;
}

void CTurntable::SetResult(const int* symbols) {
  if (!symbols || !IsReady()) return;
  if (m_nLines < 2) {
    // A single line stops on the nearest card that shows the symbol.
    SetStopIndex(FindCard(symbols[0]));
    return;
  }
  // The painted cells start m_nLines cells ahead. With current 2, 3 lines and 10 cards they are
  // cells 5, 6 and 7, and the stop is 6, the middle one.
  const int first = Mod(m_nCurrentIndex + m_nLines, m_nCards);
  for (int i = 0; i < m_nLines; ++i) PaintCard(FindCard(symbols[i]), Mod(first + i, m_nCards));
  SetStopIndex(Mod(first + m_nLines / 2, m_nCards));
}

int CTurntable::Render() {
  if (!m_bVisible || m_Vertices.empty()) return 0;
  LPDIRECT3DDEVICE7 device = m_pEngine ? m_pEngine->GetD3dDevice() : nullptr;
  if (!device) return 0;
  CZqTexture* texture = m_pCopy ? m_pCopy.get() : m_aniImage.GetCurrentFrame();
  device->SetTexture(0, texture ? texture->GetTexture() : nullptr);
  // 2n + 2 strip vertices draw 2n triangles, two for each unit.
  return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, m_Vertices.data(),
                               static_cast<DWORD>(m_Vertices.size()), 0);
}

void CTurntable::Cleanup() {
  m_Vertices.clear();
  m_Vertices.shrink_to_fit();
  m_pCopy.reset();
  m_nLines = 1;
  m_nCurrentIndex = 0;
  m_nUnits = 0;
  m_nCards = 0;
  m_ptPos = SScreenPoint(0, 0);
  m_nCardSize = 0;
  m_nTableSize = 0;
  m_aniImage.Cleanup();
  m_fSpeed = 0.0f;
  m_fDeceleration = 0.0f;
  ResetDefaults();
  m_strName.clear();
}

// The base wheel paints no card codes; CTurntableEx overrides this.
void CTurntable::PaintCardCodes(const char* /*code*/) {}

CTurntableEx::CTurntableEx(CZqEngine* engine) : CTurntable(engine) {}

CTurntableEx::~CTurntableEx() = default;

void CTurntableEx::StartSpin() {
  m_fStartPosition = m_fPosition;
  m_fPullUpClock = 0.0f;
  m_bLocked = 0;
  // For a zq_rand result r the speed is the default × (1 + 0.1 r / 32767), so r = 32767 gives 1.1
  // times the default.
  m_fSpeed = m_fDefaultSpeed * (1.0f + static_cast<float>(zq_rand()) * 0.1f / 32767.0f);
}

void CTurntableEx::SetResult(const int* symbols) {
  if (!symbols || !IsReady()) return;
  if (m_nLines <= 1) {
    m_nTarget = symbols[0];
    // A symbol that no card shows would never be met: the wheel stops on one like the card it shows.
    if (m_Symbols[FindCard(m_nTarget)] != m_nTarget) m_nTarget = m_Symbols[m_nCurrentIndex];
  } else {
    const int first = Mod(m_nCurrentIndex + m_nLines, m_nCards);
    for (int i = 0; i < m_nLines; ++i) PaintCard(FindCard(symbols[i]), Mod(first + i, m_nCards));
    // With several lines the target is a cell index, not a symbol, and Update compares indices in
    // that case.
    m_nTarget = Mod(first + m_nLines / 2, m_nCards);
  }
  StartSpin();
}

void CTurntableEx::QuickStop() {
  // A wheel that stands keeps its pace for the next round.
  if (m_fSpeed > 0.0f) m_dQuickStopDivisor = kQuickStopDivisor;
}

// The clock starts at the pull-up time, so the next Update's clock test already passes.
void CTurntableEx::StartPullUp() { m_fPullUpClock = m_fPullUpTime; }

int CTurntableEx::Update() {
  if (m_nUnits < 1 || m_fSpeed == 0.0f || !IsReady() || !m_aniImage.GetCurrentFrame()) return -1;
  const float elapsed = static_cast<float>(Elapsed());
  // k is this frame's factor on the speed. A quick stop gives elapsed / 3000, otherwise it is
  // elapsed × kPullUpPeriod: 160 units give 0.0533 against about 0.0107.
  const float k = m_dQuickStopDivisor != 0.0 ? static_cast<float>(elapsed / m_dQuickStopDivisor)
                                             : elapsed * kPullUpPeriod;
  const float card = static_cast<float>(m_nCardSize);
  const float window = m_nUnits * m_fSegmentStep;
  // A locked wheel clears the quick stop and the speed, centres its current cell and reports that
  // it stands.
  if (m_bLocked) {
    m_dQuickStopDivisor = 0.0;
    m_fSpeed = 0.0f;
    // This centres the cell in the window: cell 4 with size 100 and a 300 window gives 400 - 100 =
    // 300, and the window's centre at 450 is the middle of cell 4.
    m_fPosition = m_nCurrentIndex * card - (window - card) * 0.5f;
    if (m_fPosition < 0.0f) m_fPosition += m_fStripLength;
    UpdateTexCoords();
    return -1;
  }
  float step = m_fSpeed * k;
  if (step > kMaxCardsPerFrame * card) step = kMaxCardsPerFrame * card;
  m_fPosition += m_bReverse ? -step : step;
  Wrap();
  // The pull-up clock counts in the same k units, so m_fPullUpTime is measured in pull-up periods.
  m_fPullUpClock += k;
  if (m_fPullUpClock >= m_fPullUpTime && step > 0.0f) {
    // Back over the cells this frame passed, the card just ahead of the window's centre first.
    float scan = m_fPosition;
    for (float left = step; left > 0.0f; left -= card, scan += m_bReverse ? card : -card) {
      // With scan 300, window 300 and card 100 this gives trunc((300 + 200) / 100) = 5.
      const int index = Mod(static_cast<int>(std::trunc((scan + (window + card) * 0.5f) / card)), m_nCards);
      m_nCurrentIndex = index;
      // m_nCurrentIndex follows each checked cell, so the lock in the next Update centres the one
      // that matched.
      if (m_nLines <= 1 ? m_Symbols[index] == m_nTarget : index == m_nTarget) {
        m_bLocked = 1;
        break;
      }
    }
  }
  UpdateTexCoords();
  return m_fSpeed != 0.0f ? 0 : -1;
}

void CTurntableEx::PaintCardCodes(const char* code) {
  m_nTarget = 1;
  if (m_pSheet && m_pCopy && code) {
    char above[3], below[3];
    RandomCode(above);
    RandomCode(below);
    const char* rows[] = {above, code, below};
    // The three codes go into the copy near its top, spaced one card size less 2 pixels apart.
    const int offsets[] = {-2, m_nCardSize - 2, 2 * (m_nCardSize - 2)};
    for (int i = 0; i < 3; ++i) {
      SScreenRect rect = m_pCopy->GetRect();
      rect.top += offsets[i];
      rect.bottom += offsets[i];
      // BlitCard resizes the rect to one sheet cell from its left and top, so only the shifted top
      // matters here.
      m_pSheet->BlitCard(rows[i], m_pCopy.get(), &rect);
    }
  }
  if (IsReady()) StartSpin();
}
