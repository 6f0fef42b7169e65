/*
 * Animates one card at one screen place through a flip, a fold and two kinds of blink. Load copies
 * the set's first flip image into a private face texture and lays out a frame quad and a face
 * quad; Load must succeed before ResetFaceQuad or Step run, since they use the set without a
 * check. StartFlip paints face n into that texture, and each Update steps a 1-based frame counter
 * at the set's frame time, applying matching key frames to the face quad. StartFade and StartFlash
 * blink the item for the set's flash time and then restore the type they interrupted. Render draws
 * the current flip image and then, once shown, the face.
 */
#include "CardAnimItem.h"

#include <algorithm>

#include "CardAnimSet.h"

namespace {
constexpr DWORD kFrameColor = 0xFF7F7F7F;
constexpr DWORD kFaceColor = 0xE57F7F7F;
// The flip shows the face from this frame on.
constexpr int kFaceFrame = 4;
constexpr float kFadeStart = 0.9f;
constexpr float kFadeStep = 0.2f;
constexpr DWORD kVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// The DWORD subtraction survives the clock wrapping: since 0xFFFFFFF0 and now 0x10 give 0x20, i.e.
// 32 ms passed.
bool Passed(DWORD now, DWORD since, float ms) { return static_cast<float>(DWORD(now - since)) >= ms; }

// A blend of 0..1 in the top byte over the grey that leaves the pictures' colours as they are;
// a key frame's blend outside it (NaN as 0) is held to it, so the byte never overflows.
DWORD BlendColor(float blend) {
  const float alpha = blend > 1.0f ? 1.0f : blend >= 0.0f ? blend : 0.0f;
  // The alpha is truncated into the top byte: a blend of 0.9 gives 229.5, stored as 229.
  return static_cast<DWORD>(static_cast<int>(alpha * 255.0f)) << 24 | 0x7F7F7F;
}

void DrawQuad(LPDIRECT3DDEVICE7 device, CZqTexture* texture, SSpriteQuad& quad) {
  // A missing texture draws nothing; the four vertices form two triangles as a strip.
  if (!texture) return;
  device->SetTexture(0, texture->GetTexture());
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kVertexFormat, quad.v, 4, 0);
}
}  // namespace

CCardAnimItem::CCardAnimItem() = default;

CCardAnimItem::~CCardAnimItem() = default;

// Returns 1 on success. It returns 0 when the set has no first image with a texture, or when
// creating or copying the face fails; the face then stays empty, so Render draws no face.
int CCardAnimItem::Load(CCardAnimSet* set, int x, int y) {
  m_pSet = set;
  m_nX = x;
  m_nY = y;
  m_FrameQuad.Init(kFrameColor);
  m_FaceQuad.Init(kFaceColor);
  m_nFrameIndex = 0;
  m_pFace.reset();
  CZqAnimation* back = set ? set->GetFrame(0) : nullptr;
  CZqTexture* picture = back ? back->GetCurrentFrame() : nullptr;
  if (!picture || !picture->GetTexture()) return 0;
  auto face = std::make_unique<CZqTexture>(set->GetEngine());
  if (face->CreateEx(picture->GetWidth(), picture->GetHeight(), picture->GetSurfaceFormat(), 0) < 0) return 0;
  if (face->Blt(0, 0, picture, nullptr, 0) < 0) return 0;
  m_pFace = std::move(face);

  // Extent V is card height over picture height, so v / h is one texel: a height of 100 on a
  // 128-row picture gives v = 0.78125 and v / h = 1/128.
  const float h = static_cast<float>(set->GetHeight());
  const float u = set->GetExtentU(), v = set->GetExtentV();
  m_FrameQuad.Place(float(x), float(y), float(x) + float(set->GetWidth()), float(y) + h);
  // One texel down: the flip images' first row is not part of the card.
  m_FrameQuad.Map(0.0f, h > 0.0f ? v / h : 0.0f, u, v + (h > 0.0f ? v / h : 0.0f));
  ResetFaceQuad();
  return 1;
}

// Restores the full card rectangle and texture extent that key frames may have reshaped.
void CCardAnimItem::ResetFaceQuad() {
  m_FaceQuad.Place(float(m_nX), float(m_nY), float(m_nX) + float(m_pSet->GetWidth()),
                   float(m_nY) + float(m_pSet->GetHeight()));
  m_FaceQuad.Map(0.0f, 0.0f, m_pSet->GetExtentU(), m_pSet->GetExtentV());
}

// Both quads take the colour, so a fade tints the frame and the face alike.
void CCardAnimItem::SetDiffuse(DWORD color) {
  for (D3DTLVERTEX& p : m_FrameQuad.v) p.color = color;
  for (D3DTLVERTEX& p : m_FaceQuad.v) p.color = color;
}

// Key frames are matched by the 1-based counter, and a later key with the same frame overwrites an
// earlier one. With m_nY 200, height 100 and a rect of top 10 and bottom -10, the face spans 210
// to 290.
void CCardAnimItem::ApplyKeyFrames(int frame) {
  const float top = static_cast<float>(m_nY);
  const float bottom = static_cast<float>(m_nY) + static_cast<float>(m_pSet->GetHeight());
  for (const CCardAnimSet::SKeyFrame& key : m_pSet->GetKeyFrames()) {
    if (key.frame != frame) continue;
    m_FaceQuad.v[0].sy = m_FaceQuad.v[1].sy = top + static_cast<float>(key.rect.top);
    m_FaceQuad.v[2].sy = m_FaceQuad.v[3].sy = bottom + static_cast<float>(key.rect.bottom);
    for (D3DTLVERTEX& p : m_FaceQuad.v) p.color = BlendColor(key.blend);
  }
}

// Nothing changes until a full frame time has passed since the last step; the drawn image index
// trails the counter by one.
void CCardAnimItem::Step(int direction, DWORD now) {
  if (!Passed(now, m_dwStepTime, static_cast<float>(m_pSet->GetFrameTime()))) return;
  m_dwStepTime = now;
  m_nFrameCounter += direction;
  m_nFrameIndex = m_nFrameCounter - 1;
  ApplyKeyFrames(m_nFrameCounter);
}

int CCardAnimItem::Update() {
  if (!m_pSet) return m_nType;
  const DWORD now = timeGetTime();
  switch (m_nType) {
    case kFlipping:
      m_bFaceVisible = m_nFrameCounter >= kFaceFrame;
      // The counter is compared with the set's anim_end number, not with its image count.
      if (m_nFrameCounter >= m_pSet->GetLastFrame()) {
        ShowFace();
        return kFlipped;
      }
      Step(1, now);
      return kFlipping;
    case kFolding:
      m_bFaceVisible = m_nFrameCounter >= kFaceFrame;
      // Runs the counter down to 1, then clears the item and reports kFolded once.
      if (m_nFrameCounter <= 1) {
        Clear();
        return kFolded;
      }
      Step(-1, now);
      return kFlipping;
    case kFading:
      // Once the flash time ends, the diffuse colour is restored, the item is hidden and the
      // interrupted type returns, so kBlinkEnded is reported a single time.
      if (Passed(now, m_dwStartTime, m_pSet->GetFlashTime())) {
        SetDiffuse(kFaceColor);
        m_bVisible = 0;
        m_nType = m_nSavedType;
        return kBlinkEnded;
      }
      if (Passed(now, m_dwFlashTime, m_pSet->GetFlashInterval())) {
        // The alpha goes 0.9, 0.7, 0.5, 0.3, 0.1, then below zero, where BlendColor holds it at 0.
        m_fAlpha -= kFadeStep;
        SetDiffuse(BlendColor(m_fAlpha));
        m_bVisible = !m_bVisible;
        m_dwFlashTime = now;
      }
      return kFading;
    case kFlashing:
      if (Passed(now, m_dwStartTime, m_pSet->GetFlashTime())) {
        m_bVisible = 1;
        m_nType = m_nSavedType;
        return kBlinkEnded;
      }
      if (Passed(now, m_dwFlashTime, m_pSet->GetFlashInterval())) {
        m_bVisible = !m_bVisible;
        m_dwFlashTime = now;
      }
      return kFlashing;
    default:
      return m_nType;
  }
}

void CCardAnimItem::Render() {
  CZqEngine* engine = m_pSet ? m_pSet->GetEngine() : nullptr;
  LPDIRECT3DDEVICE7 device = engine ? engine->GetD3dDevice() : nullptr;
  if (!device) return;
  // The paint state and point filtering are set before the visibility test, hidden or not.
  engine->PreparePaint(5, 6, 5, 4);
  engine->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
  engine->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
  if (!m_bVisible) return;
  // A flip configured longer than its images holds on the last of them.
  const int index = std::clamp(m_nFrameIndex, 0, std::max(m_pSet->GetFrameCount() - 1, 0));
  if (CZqAnimation* frame = m_pSet->GetFrame(index)) DrawQuad(device, frame->GetCurrentFrame(), m_FrameQuad);
  // The face is drawn second so that it lies over the flip image.
  if (m_bFaceVisible) DrawQuad(device, m_pFace.get(), m_FaceQuad);
}

// The face is painted now; PaintFace rejects n outside 1..kFaces and leaves the old face. The step
// clock starts now, so the first step waits a full frame time.
void CCardAnimItem::StartFlip(int n) {
  m_nFace = n;
  if (m_pSet) m_pSet->PaintFace(m_pFace.get(), n);
  m_nType = kFlipping;
  m_nFrameCounter = 1;
  m_dwStepTime = timeGetTime();
}

// The clocks for both the flash time and the interval start here.
void CCardAnimItem::StartBlink(int type) {
  m_fAlpha = kFadeStart;
  m_nSavedType = m_nType;
  m_nType = type;
  m_dwStartTime = m_dwFlashTime = timeGetTime();
}

void CCardAnimItem::StartFade() { StartBlink(kFading); }

void CCardAnimItem::StartFlash() { StartBlink(kFlashing); }

void CCardAnimItem::Clear() {
  m_bFaceVisible = 0;
  m_nFrameIndex = 0;
  m_nType = kIdle;
}

// The index shows the final flip image. The face quad and its colour are reset, undoing key frames
// and tint on the face only.
void CCardAnimItem::ShowFace() {
  m_nType = kFaceShown;
  m_bFaceVisible = 1;
  m_nFrameIndex = m_pSet ? m_pSet->GetLastFrame() - 1 : 0;
  if (!m_pSet || !m_pFace) return;
  m_pSet->PaintFace(m_pFace.get(), m_nFace);
  ResetFaceQuad();
  for (D3DTLVERTEX& p : m_FaceQuad.v) p.color = kFaceColor;
}
