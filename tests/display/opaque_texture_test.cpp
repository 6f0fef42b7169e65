// Textures whose texels are all opaque are drawn without reading the target; every write that
// gives them transparent texels makes them blend again.
#include <algorithm>
#include <string>
#include <vector>

#include "display_fixture.h"

namespace {

constexpr int kSide = 15;   // rows end in less than a vector
constexpr float kAt = 100;  // the quad's top-left pixel

struct OpaqueTexture : DisplayFixture {
  // Opaque texels whose channels survive 4-bit formats: 17 times a nibble.
  static std::vector<DWORD> texels() {
    std::vector<DWORD> tex(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        tex[size_t(y) * kSide + x] =
            0xFF000000u | DWORD(x * 17) << 16 | DWORD(y * 17) << 8 | DWORD((x ^ y) * 17);
    return tex;
  }

  // The game's painting state: texture doubled by the diffuse colour, alpha modulated, blended
  // by the source alpha; 1:1 at texel centres under either filter.
  void draw(LPDIRECTDRAWSURFACE7 t, DWORD filter) {
    preparePaint(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE2X, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, filter == D3DTFG_POINT ? D3DTFN_POINT : D3DTFN_LINEAR);
    dev->SetTexture(0, t);
    const float o = filter == D3DTFG_LINEAR ? 0.5f : 0.f;
    ASSERT_EQ(quad(kAt - o, kAt - o, kAt + kSide - o, kAt + kSide - o, 0xFF808080), D3D_OK);
    dev->SetTexture(0, nullptr);
  }

  // An opaque texel doubled by grey 0x80: 2 * round(c * 128 / 255), at most 255.
  static DWORD shaded(DWORD texel) {
    DWORD out = 0;
    for (int k = 0; k < 24; k += 8) {
      const DWORD t = (texel >> k & 255) * 128 + 128, m = (t + (t >> 8)) >> 8;
      out |= std::min<DWORD>(2 * m, 255) << k;
    }
    return out;
  }

  // Pixels of the quad that differ from the texels drawn over `under`, where the texels inside
  // `clear` are transparent.
  int wrongPixels(const std::vector<DWORD>& tex, DWORD under, RECT clear) {
    int wrong = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const bool gone = x >= clear.left && x < clear.right && y >= clear.top && y < clear.bottom;
        const DWORD want = gone ? under : shaded(tex[size_t(y) * kSide + x]);
        wrong += at(int(kAt) + x, int(kAt) + y) != want;
      }
    return wrong;
  }
};

}  // namespace

TEST_F(OpaqueTexture, EveryWriteLeavingTransparentTexelsMakesTheTextureBlendAgain) {
  enum Write { kLock, kColourFill, kBlit, kLoad };
  const char* names[] = {"lock", "colour fill", "blit", "texture load"};
  const std::vector<DWORD> tex = texels();
  // Transparent texels amid the rows, or only at their ends.
  for (const RECT hole : {RECT{4, 3, 8, 9}, RECT{12, 3, 15, 9}})
    for (D3DX_SURFACEFORMAT format : {D3DX_SF_A8R8G8B8, D3DX_SF_A4R4G4B4})
      for (Write write : {kLock, kColourFill, kBlit, kLoad})
        for (DWORD filter : {DWORD(D3DTFG_POINT), DWORD(D3DTFG_LINEAR)}) {
          std::vector<DWORD> holed = tex;
          for (LONG y = hole.top; y < hole.bottom; ++y)
            for (LONG x = hole.left; x < hole.right; ++x) holed[size_t(y) * kSide + x] &= 0x00FFFFFF;
          const std::string what = "hole at " + std::to_string(hole.left) + ", " + std::string(names[write]) +
                                   (format == D3DX_SF_A8R8G8B8 ? " 8888" : " 4444") +
                                   (filter == D3DTFG_POINT ? " point" : " linear");
          LPDIRECTDRAWSURFACE7 t = makeTexture(kSide, kSide, tex, format);
          clear(0x00406080);
          draw(t, filter);
          EXPECT_EQ(wrongPixels(tex, 0, RECT{}), 0) << what << ", opaque";

          RECT r = hole;
          LPDIRECTDRAWSURFACE7 source = nullptr;
          switch (write) {
            case kLock: {
              DDSURFACEDESC2 d{};
              d.dwSize = sizeof d;
              ASSERT_EQ(t->Lock(&r, &d, DDLOCK_WAIT, nullptr), DD_OK);
              for (LONG y = 0; y < r.bottom - r.top; ++y) {
                BYTE* row = static_cast<BYTE*>(d.lpSurface) + y * d.lPitch;
                for (LONG x = 0; x < r.right - r.left; ++x) {
                  if (format == D3DX_SF_A8R8G8B8)
                    row[x * 4 + 3] = 0;
                  else
                    row[x * 2 + 1] &= 0x0F;
                }
              }
              ASSERT_EQ(t->Unlock(&r), DD_OK);
              break;
            }
            case kColourFill: {
              // The fill gives the texels their own colours back, without alpha, one at a time.
              for (LONG y = r.top; y < r.bottom; ++y)
                for (LONG x = r.left; x < r.right; ++x) {
                  const DWORD c = holed[size_t(y) * kSide + x];
                  DDBLTFX fx{};
                  fx.dwSize = sizeof fx;
                  fx.dwFillColor = format == D3DX_SF_A8R8G8B8
                                       ? c
                                       : ((c >> 12) & 0x0F00) | ((c >> 8) & 0xF0) | ((c >> 4) & 0xF);
                  RECT one{x, y, x + 1, y + 1};
                  ASSERT_EQ(t->Blt(&one, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
                }
              break;
            }
            case kBlit:
            case kLoad:
              source = makeTexture(kSide, kSide, holed, format);
              if (write == kBlit)
                ASSERT_EQ(t->Blt(&r, source, &r, DDBLT_WAIT, nullptr), DD_OK);
              else
                ASSERT_EQ(D3DXLoadTextureFromSurface(dev, t, 0, source, &r, &r, D3DX_FT_POINT), S_OK);
              source->Release();
              break;
          }
          clear(0x00102030);
          draw(t, filter);
          EXPECT_EQ(wrongPixels(tex, 0x102030, hole), 0) << what << ", with transparent texels";
          t->Release();
        }
}
