/*
 * Draws one reel as the front of a turning cylinder and moves it through spin, slowing, landing
 * and bounce. Load reads a config section, derives the radius and arc length from the table size
 * and angle, creates a strip texture of num_cards cells plus five wrap cells, and builds a mesh of
 * two vertices per row along the arc. SetTextureCoords maps a window of one arc length around
 * m_nPosition onto those rows. Start (tiles) or SetResultCard (cards) paints the result and sets
 * the state. Update or Step then lowers the position by speed times elapsed time until the reel is
 * idle, and Stop cuts a tile spin short.
 */
#include "CardReel.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CardSheet.h"

namespace {
// Degrees to radians, halved: the arc is measured from the cylinder's axis either way.
constexpr float kHalfDegree = 0.0087266461f;
constexpr float kPi = 3.14159265358979f;
constexpr DWORD kReelColor = 0xFF7F7F7F;
// Cells of the strip's top that are painted again one strip length lower.
constexpr int kWrapCells = 5;
// Ranks and tiles the random cells draw from.
constexpr int kRanks = 13;
constexpr int kSuits = 4;
constexpr int kTiles = 11;
// A landing this close (pixels) to the rest position snaps to it.
constexpr int kSnapDistance = 20;
constexpr int kBounceOffset = 7;
constexpr float kBounceDownTime = 400.0f;  // 40 ms
constexpr float kBounceBackTime = 300.0f;  // 30 ms
// A landing that has not come to rest after this many fresh targets snaps to rest: a window
// wider than the strip's rest margin would otherwise wrap past it for ever.
constexpr int kMaxRetargets = 3;
// What a game folder may ask for: beyond these no picture or screen makes sense, and every
// motion below stays within int range.
constexpr long kMaxRows = 4096;
constexpr long kMaxCards = 1024;
constexpr long kMaxCardSize = 4096;
constexpr long kMaxTableSize = 4096;
constexpr long kMaxSpeed = 1 << 20;     // pixels a second
constexpr long kMaxTime = 6000000;      // ten minutes
constexpr long kMaxPosition = 1 << 20;  // pixels off the screen's corner
constexpr float kMaxAdjustSize = 64.0f;

// Both bounds are inclusive.
bool Within(long value, long least, long most) { return value >= least && value <= most; }
}  // namespace

CCardReel::CCardReel(CZqEngine* engine) : m_pEngine(engine) {}

CCardReel::~CCardReel() = default;

// Puts the adjust size back to the member's initial 1.5.
void CCardReel::ResetGeometry() {
  m_ptPos = m_ptCentre = SScreenPoint(0, 0);
  m_nRestPosition = m_nPosition = m_nTableSize = m_nCardSize = m_nNumCards = m_nRows = 0;
  m_nWidth = m_nStripHeight = m_nArc = m_nHalfArc = m_nStripLength = 0;
  m_nSpeed1 = m_nSpeed2 = m_nTime1 = m_nTime2 = 0;
  m_fRadian = m_fRadius = m_fDiameter = m_fRowStep = m_fDeceleration = 0.0f;
  m_fAdjustSize = 1.5f;
}

// Returns 1 only when every value is in range and the sheet and strip exist. A failure after the
// geometry is set leaves no strip, so Render draws nothing.
int CCardReel::Load(CConfig& config, const char* section, CCardSheet* sheet) {
  m_pSheet = sheet;
  m_pStrip.reset();
  m_Vertices.clear();
  m_nVertexCount = 0;
  const SScreenPoint pos = config.GetPoint(section, "pos", "0,0");
  const long radian = config.GetLong(section, "radian", "0");
  const long units = config.GetLong(section, "num_unit", "0");
  const long cards = config.GetLong(section, "num_cards", "0");
  const long cardSize = config.GetLong(section, "card_size", "0");
  const long tableSize = config.GetLong(section, "table_size", "0");
  const long time1 = config.GetLong(section, "time1", "0");
  const long time2 = config.GetLong(section, "time2", "0");
  const long speed1 = config.GetLong(section, "speed1", "0");
  const long speed2 = config.GetLong(section, "speed2", "0");
  const float adjust = config.GetFloat(section, "adjustsize", "0.0f");
  // A bad value fails the load and leaves a reel of no size, which lands at once when started.
  // An arc of 0 or 360 degrees has no radius (its mesh would be NaNs or overflow).
  if (!Within(pos.x, -kMaxPosition, kMaxPosition) || !Within(pos.y, -kMaxPosition, kMaxPosition) ||
      !Within(radian, 1, 359) || !Within(units, 0, kMaxRows - 1) || !Within(cards, 1, kMaxCards) ||
      !Within(cardSize, 1, kMaxCardSize) || !Within(tableSize, 1, kMaxTableSize) ||
      !Within(time1, -kMaxTime, kMaxTime) || !Within(time2, -kMaxTime, kMaxTime) ||
      !Within(speed1, -kMaxSpeed, kMaxSpeed) || !Within(speed2, -kMaxSpeed, kMaxSpeed) ||
      !(adjust >= -kMaxAdjustSize && adjust <= kMaxAdjustSize)) {
    ResetGeometry();
    return 0;
  }
  m_ptPos = pos;
  m_fRadian = static_cast<float>(radian);
  // num_unit counts the mesh's segments, so the rows are one more.
  m_nRows = static_cast<int>(units) + 1;
  m_nNumCards = static_cast<int>(cards);
  m_nCardSize = static_cast<int>(cardSize);
  m_nTableSize = static_cast<int>(tableSize);
  m_nTime1 = static_cast<int>(time1);
  m_nTime2 = static_cast<int>(time2);
  m_nSpeed1 = static_cast<int>(speed1);
  m_nSpeed2 = static_cast<int>(speed2);
  m_fAdjustSize = adjust;

  // The table size is the chord under the angle: r = (T/2) / sin(θ/2). Table 200 at 90 degrees
  // gives about 141.4.
  m_fRadius = m_nTableSize * 0.5f / std::sin(m_fRadian * kHalfDegree);
  m_fDiameter = 2.0f * m_fRadius;
  m_ptCentre = SScreenPoint(m_ptPos.x, m_ptPos.y + m_nTableSize / 2);
  m_nWidth = sheet ? sheet->GetCardWidth() : 0;
  // The arc length is θ in radians times the radius: 90 degrees with a diameter of 282.8 gives
  // 222, and a half arc of 111.
  m_nArc = static_cast<int>(m_fRadian * m_fDiameter * kHalfDegree);
  m_nHalfArc = static_cast<int>(m_nArc * 0.5f);
  m_nStripLength = m_nCardSize * m_nNumCards;
  // Card 60 with 10 cards gives a strip length of 600 and a height of 900 with the five wrap
  // cells.
  m_nStripHeight = kWrapCells * m_nCardSize + m_nStripLength;
  // With adjust 1.5, the rest position is 1.5 × 60 + 600 = 690.
  m_nRestPosition = static_cast<int>(m_fAdjustSize * m_nCardSize + m_nStripLength);
  m_nPosition = m_nRestPosition;
  // The integer division comes first: an arc of 222 over 5 rows gives a step of 44.
  m_fRowStep = static_cast<float>(m_nArc / m_nRows);
  // The speed drop per dt unit is such that slowing reaches speed2 at time2; a time2 below 1 gives
  // no deceleration rather than a division by zero.
  m_fDeceleration = m_nTime2 < 1 ? 0.0f : static_cast<float>(m_nSpeed1 - m_nSpeed2) / m_nTime2;

  if (!sheet || !sheet->GetSheet() || m_nWidth <= 0) return 0;
  auto strip = std::make_unique<CZqTexture>(m_pEngine);
  if (strip->CreateEx(m_nWidth, m_nStripHeight, sheet->GetSheet()->GetSurfaceFormat(), 0) < 0) return 0;
  m_pStrip = std::move(strip);
  // Zeroed cells read as "" from GetCell until painted.
  m_Cells.assign(m_nNumCards + kWrapCells, std::array<char, 3>{});

  m_nVertexCount = 2 * m_nRows;
  m_Vertices.assign(m_nVertexCount, D3DTLVERTEX{});
  for (int j = 0; j < m_nRows; ++j) {
    // Row j sits θ·j/rows degrees past (180 − θ)/2 + 180. At 90 degrees, row 0 is at 225 degrees,
    // whose cosine of −0.707 puts it 100 above the centre, at pos.y.
    const float angle = (180.0f - m_fRadian) * 0.5f + m_fRadian * j / m_nRows + 180.0f;
    const float y = m_ptCentre.y + m_fRadius * std::cos(angle * kPi / 180.0f);
    D3DTLVERTEX* row = &m_Vertices[2 * j];
    for (int side = 0; side < 2; ++side) {
      // The left vertex takes u 0 and the right vertex, one card width across, takes u 1.
      row[side].sx = static_cast<float>(m_ptPos.x) + static_cast<float>(side * m_nWidth);
      row[side].sy = y;
      row[side].sz = 0.5f;
      row[side].rhw = 1.0f;
      row[side].color = kReelColor;
      row[side].specular = 0;
      row[side].tu = static_cast<float>(side);
    }
  }
  SetTextureCoords();
  return 1;
}

// Row i samples v = (position − halfArc + rowStep·i) / stripHeight. For position 690, half arc 111
// and step 44, row 0 gets 579/900 ≈ 0.643.
void CCardReel::SetTextureCoords() {
  // Below the half arc the window would run off the strip's top: the same picture lies one
  // strip length lower.
  if (m_nPosition < m_nHalfArc) m_nPosition = m_nHalfArc + m_nStripLength;
  // A failed load has no strip height to divide by.
  if (m_nStripHeight <= 0) return;
  for (int i = 0; i < m_nRows && 2 * i + 1 < m_nVertexCount; ++i) {
    const float v = (m_nPosition - m_nHalfArc + m_fRowStep * i) / m_nStripHeight;
    m_Vertices[2 * i].tv = m_Vertices[2 * i + 1].tv = v;
  }
}

const char* CCardReel::GetCell(int i) const {
  return i >= 0 && i < static_cast<int>(m_Cells.size()) ? m_Cells[i].data() : "";
}

// The loop covers cell, cell + n and so on below n + 5 cells, so only cells 0..4 get a lower copy:
// with 10 cards, cell 3 paints 3 and 13. The code needs at least two characters.
void CCardReel::PaintCard(int cell, const char* code) {
  if (!m_pStrip || !m_pSheet || cell < 0 || cell >= m_nNumCards) return;
  for (int c = cell; c < static_cast<int>(m_Cells.size()); c += m_nNumCards) {
    SScreenRect rect(0, c * m_nCardSize, m_nWidth, (c + 1) * m_nCardSize);
    m_pSheet->BlitCard(code, m_pStrip.get(), &rect);
    m_Cells[c] = {code[0], code[1], 0};
  }
}

void CCardReel::PaintTile(int cell, char letter) {
  if (!m_pStrip || !m_pSheet || cell < 0 || cell >= m_nNumCards) return;
  for (int c = cell; c < static_cast<int>(m_Cells.size()); c += m_nNumCards) {
    SScreenRect rect(0, c * m_nCardSize, m_nWidth, (c + 1) * m_nCardSize);
    m_pSheet->BlitRow(letter, m_pStrip.get(), &rect);
    m_Cells[c] = {letter, 0, 0};
  }
}

void CCardReel::FillRandomTiles() {
  for (int i = 0; i < m_nNumCards; ++i) PaintTile(i, static_cast<char>('a' + zq_rand() % kTiles));
}

void CCardReel::FillRandomCards() {
  for (int i = 0; i < m_nNumCards; ++i) {
    // Ranks run 'a'..'m' and suits '0'..'3', matching what SetResultCard accepts.
    const char rank = static_cast<char>('a' + zq_rand() % kRanks);
    const char code[3] = {rank, static_cast<char>('0' + zq_rand() % kSuits), 0};
    PaintCard(i, code);
  }
}

void CCardReel::Start(const char* letters) {
  ++m_nSpinCount;
  // Every third spin first refills all cells with random tiles.
  if (m_nSpinCount % 3 == 0) FillRandomTiles();
  std::memset(m_szResult, 0, sizeof(m_szResult));
  // Up to three letters are copied, stopping at the first NUL; only non-zero ones are painted into
  // cells 0..2.
  for (int i = 0; i < 3 && letters && letters[i]; ++i) m_szResult[i] = letters[i];
  for (int i = 0; i < 3; ++i)
    if (m_szResult[i]) PaintTile(i, m_szResult[i]);
  m_nState = kTileSpin;
  m_fElapsed = 0.0f;
  // Cleared flags make a spin that lands by itself keep decelerating and skip the bounce; only
  // Stop sets them.
  m_bResultSet = m_bAverageLanding = m_bBounce = 0;
}

void CCardReel::SetResultCard(const char* code) {
  // Only a card of the deck lands; anything else would paint an empty cell.
  if (!code || code[0] < 'a' || code[0] >= 'a' + kRanks || code[1] < '0' || code[1] >= '0' + kSuits) return;
  m_bResultSet = 1;
  const int rank = code[0] - 'a';
  int first, second;
  // Both neighbours differ from the result's rank and from each other; their suits are random.
  do first = zq_rand() % kRanks;
  while (first == rank);
  do second = zq_rand() % kRanks;
  while (second == rank || second == first);
  const char above[3] = {static_cast<char>('a' + first), static_cast<char>('0' + zq_rand() % kSuits), 0};
  const char below[3] = {static_cast<char>('a' + second), static_cast<char>('0' + zq_rand() % kSuits), 0};
  // The result holds six characters (above, result, below) followed by a NUL.
  std::memset(m_szResult, 0, sizeof(m_szResult));
  std::memcpy(m_szResult, above, 2);
  std::memcpy(m_szResult + 2, code, 2);
  std::memcpy(m_szResult + 4, below, 2);
  PaintCard(0, above);
  PaintCard(1, m_szResult + 2);
  PaintCard(2, below);
  m_nState = kCardSpin;
  m_fElapsed = 0.0f;
}

// A dt of 0 moves nothing; any other dt moves at least one pixel.
int CCardReel::LandingMove(DWORD dt, float speed) {
  const int move = std::abs(Move(dt, speed));
  return move > 0 || dt == 0 ? move : 1;
}

void CCardReel::BeginLanding(int move) {
  // The landing must travel position − 1.5 cards − move: position 500, card 60 and move 8 give
  // 402.
  m_nTarget = static_cast<int>(m_nPosition - 1.5f * m_nCardSize - move);
  m_nTravelled = 0;
  m_nRetargets = 0;
  m_fBounceTimer = 0.0f;
}

int CCardReel::Stop() {
  // Only a tile spin or its slowing can be stopped; the landing starts at the speed reached so
  // far.
  if (m_nState != kTileSpin && m_nState != kSlowing) return m_nState;
  BeginLanding(0);
  m_fLandingSpeed = m_nSpeed1 - m_fDeceleration * m_fElapsed;
  m_bAverageLanding = m_bBounce = 1;
  m_nState = kLanding;
  return 1;
}

// Without an engine no time passes and nothing moves.
int CCardReel::Update() { return Step(m_pEngine ? m_pEngine->GetElapsedTime() : 0); }

int CCardReel::Step(DWORD dt) {
  const int before = m_nPosition;
  switch (m_nState) {
    case kCardSpin: {
      m_fElapsed += dt;
      // The landing begins in the same step that still moves at full speed.
      if (m_fElapsed >= m_nTime1) {
        BeginLanding(0);
        m_fLandingSpeed = m_nSpeed1 - m_fDeceleration * m_fElapsed;
        m_nState = kCardLanding;
      }
      m_nPosition -= Move(dt, static_cast<float>(m_nSpeed1));
      break;
    }
    case kCardLanding: {
      m_fElapsed += dt;
      const int move = LandingMove(dt, static_cast<float>(m_nSpeed1));
      m_nTravelled += move;
      // Once the distance is exceeded, the reel snaps to rest and bounces.
      if (m_nTravelled > m_nTarget) {
        m_fBounceTimer = 0.0f;
        m_nPosition = m_nRestPosition;
        m_nState = kBounce;
      } else {
        m_nPosition -= move;
      }
      break;
    }
    case kBounce:
      m_fBounceTimer += dt;
      // After the down time the window shifts 7 pixels, and after the back time it returns.
      if (m_fBounceTimer > kBounceDownTime) {
        m_nPosition += kBounceOffset;
        m_fBounceTimer = 0.0f;
        m_nState = kBounceBack;
      }
      break;
    case kBounceBack:
      m_fBounceTimer += dt;
      if (m_fBounceTimer > kBounceBackTime) {
        m_nPosition -= kBounceOffset;
        m_nState = kIdle;
      }
      break;
    case kTileSpin: {
      m_fElapsed += dt;
      const int move = std::abs(Move(dt, static_cast<float>(m_nSpeed1)));
      if (m_fElapsed >= m_nTime1) {
        // Elapsed restarts so the deceleration counts from the start of slowing.
        m_nState = kSlowing;
        m_nTravelled = 0;
        m_fElapsed = 0.0f;
      }
      m_nPosition -= move;
      break;
    }
    case kSlowing: {
      m_fElapsed += dt;
      // The speed falls linearly from speed1 and equals speed2 when elapsed reaches time2.
      const float v = m_nSpeed1 - m_fElapsed * m_fDeceleration;
      const int move = std::abs(Move(dt, v));
      if (m_fElapsed >= m_nTime2) {
        BeginLanding(move);
        m_fLandingSpeed = v;
        m_nState = kLanding;
      }
      m_nPosition -= move;
      break;
    }
    case kLanding: {
      m_fElapsed += dt;
      const float v =
          m_bAverageLanding ? (m_nSpeed1 + m_fLandingSpeed) * 0.5f : m_nSpeed1 - m_fElapsed * m_fDeceleration;
      const int move = LandingMove(dt, v);
      m_nTravelled += move;
      if (m_nTravelled < m_nTarget) {
        m_nPosition -= move;
        break;
      }
      // This is the distance still left to rest: position 760 against rest 690 leaves 70, over the
      // snap distance, so 70 becomes the next target.
      const int left = static_cast<int>(m_nPosition - m_nStripLength - m_nCardSize * m_fAdjustSize);
      if (left <= kSnapDistance || ++m_nRetargets > kMaxRetargets) {
        m_fBounceTimer = 0.0f;
        m_nPosition = m_nRestPosition;
        m_nState = m_bBounce ? kBounce : kIdle;
      } else {
        m_nTarget = left;
        m_nTravelled = 0;
        m_nPosition -= move;
      }
      break;
    }
    default:
      break;
  }
  // The texture coordinates are recomputed only when the position moved.
  if (m_nPosition != before) SetTextureCoords();
  return m_nState;
}

// 2 × rows vertices as a strip draw rows − 1 quads, with linear filtering.
void CCardReel::Render() {
  LPDIRECT3DDEVICE7 device = m_pEngine ? m_pEngine->GetD3dDevice() : nullptr;
  if (!device || !m_pStrip || m_nVertexCount <= 0) return;
  m_pEngine->PreparePaint(5, 6, 5, 4);
  m_pEngine->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  m_pEngine->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  device->SetTexture(0, m_pStrip->GetTexture());
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1,
                        m_Vertices.data(), m_nVertexCount, 0);
}
