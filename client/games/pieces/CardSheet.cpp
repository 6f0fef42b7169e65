/*
 * Loads a card sheet from a config's MainCard section (a picture copied into a texture this object
 * owns, plus one cell's width and height) and blits single cells or rows of it onto surfaces. A
 * card code's letter picks the row and its digit the column. GetCardRect and GetRowRect turn a
 * code into a source rectangle, and _Blit copies it to the destination, sized to one cell. Blits
 * do nothing until a Load has succeeded. Each Load or Release first drops the previous sheet and
 * zeroes the sizes.
 */
#include "CardSheet.h"

#include <string>

CCardSheet::CCardSheet(CZqEngine* engine) : m_pEngine(engine) {}

CCardSheet::~CCardSheet() { Release(); }

int CCardSheet::Load(const char* name) {
  // A failed load leaves no sheet, never the last one's picture under the new sizes.
  Release();
  if (!m_pEngine || !name) return 0;
  if (!m_pEngine->LoadConfig(m_config, name)) return 0;
  // The fallback "0" makes a missing key fail the size check below.
  const int32_t height = (int32_t)m_config.GetLong("MainCard", "CardHeight", "0");
  const int32_t width = (int32_t)m_config.GetLong("MainCard", "CardWidth", "0");
  // Reels and turntables size their strips by the cell: a sheet without one holds no card.
  if (height < 1 || width < 1) return 0;
  const std::string image = m_config.GetString("MainCard", "CardImage", "");
  CZqAnimation picture(m_pEngine);
  if (!picture.Create(image.c_str())) return 0;
  CZqTexture* frame = picture.GetCurrentFrame();
  if (!frame || !frame->GetTexture()) return 0;
  // A card larger than the whole picture is a broken folder; within it the cells' rectangles
  // cannot overflow.
  if (static_cast<DWORD>(width) > frame->GetWidth() || static_cast<DWORD>(height) > frame->GetHeight())
    return 0;
  // The picture is copied into a texture this object owns, so the temporary animation can go when
  // Load returns.
  auto sheet = std::make_unique<CZqTexture>(m_pEngine);
  if (sheet->CreateEx(frame->GetWidth(), frame->GetHeight(), frame->GetSurfaceFormat(), 0) < 0) return 0;
  if (sheet->Blt(0, 0, frame, nullptr, 0) < 0) return 0;
  // The sheet and both sizes are stored only after every step has succeeded.
  m_pSheet = std::move(sheet);
  m_nCardHeight = height;
  m_nCardWidth = width;
  return 1;
}

void CCardSheet::Release() {
  m_nCardHeight = 0;
  m_nCardWidth = 0;
  m_pSheet.reset();
}

int CCardSheet::GetCardRect(const char* code, SScreenRect* rect) const {
  // Letters a to m give 13 rows and digits 0 to 3 give 4 columns. With a 40×60 cell, "c2" gives
  // left 80, right 120, top 120 and bottom 180. Before a Load both sizes are 0, so every rectangle
  // is empty.
  if (!code || !rect || code[0] < 'a' || code[0] > 'm' || code[1] < '0' || code[1] > '3') return 0;
  rect->left = (code[1] - '0') * m_nCardWidth;
  rect->right = rect->left + m_nCardWidth;
  rect->top = (code[0] - 'a') * m_nCardHeight;
  rect->bottom = rect->top + m_nCardHeight;
  return 1;
}

int CCardSheet::GetRowRect(char letter, SScreenRect* rect) const {
  // Letters run only from a to l here, one fewer than GetCardRect accepts. The rectangle is column
  // 0 of that row.
  if (!rect || letter < 'a' || letter > 'l') return 0;
  rect->left = 0;
  rect->right = m_nCardWidth;
  rect->top = (letter - 'a') * m_nCardHeight;
  rect->bottom = rect->top + m_nCardHeight;
  return 1;
}

int CCardSheet::_Blit(const SScreenRect& source, CDxSurface* surface, SScreenRect* rect) {
  if (!surface || !rect || !m_pSheet) return 0;
  // Only the rect's left and top are read; right and bottom are overwritten so the rect is one
  // cell in size.
  rect->right = rect->left + m_nCardWidth;
  rect->bottom = rect->top + m_nCardHeight;
  SScreenRect from = source;
  return surface->Blt(rect, m_pSheet.get(), &from, 0) >= 0 ? 1 : 0;
}

int CCardSheet::BlitCard(const char* code, CDxSurface* surface, SScreenRect* rect) {
  SScreenRect source;
  return GetCardRect(code, &source) ? _Blit(source, surface, rect) : 0;
}

int CCardSheet::BlitRow(char letter, CDxSurface* surface, SScreenRect* rect) {
  SScreenRect source;
  return GetRowRect(letter, &source) ? _Blit(source, surface, rect) : 0;
}
