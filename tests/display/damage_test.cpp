// Frames that repeat most of the last one are drawn and presented only where they differ; every
// presented frame must equal the frame drawn and presented whole.
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "present_scene.h"
#include "zqplatform/display_hooks.h"
#include "zqplatform/gdi.h"

namespace {

using Frames = std::vector<std::vector<DWORD>>;

// A texture lent out: locked, or a DC of it taken; written through the lock's pointer or with
// SetPixel on the DC, until it is given back.
struct Lender {
  LPDIRECTDRAWSURFACE7 s = nullptr;
  bool dc = false;
  HDC hdc = nullptr;
  DDSURFACEDESC2 d{};
  bool out = false;

  void lend() {
    if (dc) {
      ASSERT_EQ(s->GetDC(&hdc), DD_OK);
    } else {
      d = DDSURFACEDESC2{};
      d.dwSize = sizeof d;
      ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    }
    out = true;
  }
  void write(int x, int y, DWORD rgb) {
    if (dc) {
      SetPixel(hdc, x, y, (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
      return;
    }
    BYTE* row = static_cast<BYTE*>(d.lpSurface) + y * d.lPitch;
    if (d.ddpfPixelFormat.dwRGBBitCount == 32)
      reinterpret_cast<DWORD*>(row)[x] = 0xFF000000u | rgb;
    else
      reinterpret_cast<WORD*>(row)[x] =
          WORD(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x1F));
  }
  void giveBack() {
    out = false;
    if (dc)
      ASSERT_EQ(s->ReleaseDC(hdc), DD_OK);
    else
      ASSERT_EQ(s->Unlock(nullptr), DD_OK);
  }
};

// An axis-aligned quad as a strip, with one diffuse and one specular colour.
HRESULT stripOn(LPDIRECT3DDEVICE7 d, float l, float t, float r, float b, DWORD diffuse, DWORD specular = 0) {
  D3DTLVERTEX v[4] = {{l, t, 0, 0.5f, diffuse, specular, 0, 0},
                      {r, t, 0, 0.5f, diffuse, specular, 1, 0},
                      {l, b, 0, 0.5f, diffuse, specular, 0, 1},
                      {r, b, 0, 0.5f, diffuse, specular, 1, 1}};
  return d->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0);
}

struct Damage : PresentFixture {
  LPDIRECTDRAWSURFACE7 background = nullptr, sprite = nullptr;
  std::vector<RECT> sent;  // what each present of the last run sent to the screen as changed

  void SetUp() override {
    PresentFixture::SetUp();
    openWindow("display damage");
  }
  void TearDown() override {
    zqDisplayForceFullRedraw(FALSE);
    PresentFixture::TearDown();
  }

  void makeTextures() {
    std::vector<DWORD> bg(64 * 64), sp(32 * 32);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        bg[size_t(y) * 64 + x] = 0xFF000000u | DWORD(x * 4) << 16 | DWORD(y * 4) << 8 | DWORD(255 - x * 2);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const int dx = x - 16, dy = y - 16;
        sp[size_t(y) * 32 + x] = (dx * dx + dy * dy < 225 ? 0xFF000000u : 0x40000000u) |
                                 ((x / 4 + y / 4) % 2 ? 0xF0D020u : 0x2040E0u);
      }
    background = makeTexture(64, 64, bg);
    sprite = makeTexture(32, 32, sp);
  }
  void releaseTextures() {
    if (background) background->Release();
    if (sprite) sprite->Release();
    background = sprite = nullptr;
  }

  // A scene begun as the engine begins one: cleared, in the painting state, the opaque background
  // over the whole target.
  void beginOverBackground() {
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    clear(0);
    preparePaint(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, D3DTOP_MODULATE);
    dev->SetTexture(0, background);
    ASSERT_EQ(quad(0, 0, float(width), float(height), 0xFFFFFFFF), D3D_OK);
  }

  // The engine's kind of frame: clear, an opaque background over the whole target, a still
  // rotated sprite and one at (x, y).
  void drawFrame(float x, float y) {
    beginOverBackground();
    dev->SetTexture(0, sprite);
    D3DTLVERTEX v[4] = {vtx(300, 100, 0xFFFFFFFF, 0, 0), vtx(380, 130, 0xFFFFFFFF, 1, 0),
                        vtx(270, 180, 0xFFFFFFFF, 0, 1), vtx(350, 210, 0xFFFFFFFF, 1, 1)};
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
    ASSERT_EQ(quad(x, y, x + 48, y + 48, 0xC0FFFFFF), D3D_OK);
    ASSERT_EQ(dev->EndScene(), D3D_OK);
  }

  DWORD* lockPixels(LPDIRECTDRAWSURFACE7 s, LONG* pitch) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    *pitch = d.lPitch / 4;
    return static_cast<DWORD*>(d.lpSurface);
  }

  // `frames` frames made by frame(i), each presented and kept; drawn whole or in part.
  Frames run(bool whole, int frames, const std::function<void(int)>& frame) {
    zqDisplayForceFullRedraw(whole ? TRUE : FALSE);
    makeTextures();
    Frames out;
    sent.clear();
    for (int i = 0; i < frames; ++i) {
      frame(i);
      EXPECT_EQ(present(), DD_OK);
      RECT area{};
      EXPECT_TRUE(zqDisplayPresentedArea(hwnd, &area));
      sent.push_back(area);
      int w = 0, h = 0;
      const DWORD* px = zqDisplayPresentedFrame(hwnd, &w, &h);
      EXPECT_TRUE(px);
      if (px) out.emplace_back(px, px + size_t(w) * h);
    }
    releaseTextures();
    return out;
  }

  // The frames drawn whole and in part, each run on a thread of its own: the span buffers are per
  // thread, so what one run leaves in them cannot hide what another reads by mistake. The frames
  // drawn whole are returned.
  Frames expectSameFrames(int frames, const std::function<void(int)>& frame) {
    Frames whole, partial;
    std::thread([&] { whole = run(true, frames, frame); }).join();
    std::thread([&] { partial = run(false, frames, frame); }).join();
    EXPECT_EQ(whole.size(), size_t(frames));
    EXPECT_EQ(partial.size(), size_t(frames));
    for (int i = 0; i < frames && i < int(whole.size()) && i < int(partial.size()); ++i)
      EXPECT_TRUE(whole[size_t(i)] == partial[size_t(i)]) << "frame " << i;
    return whole;
  }

  // The same comparison at every kernel width the processor has (the fused kernels differ by
  // width); the widest is left in force after.
  void expectSameFramesAtEveryWidth(int frames, const std::function<void(int)>& frame,
                                    const std::function<void(const Frames&)>& check = nullptr) {
    const bool avx2 = __builtin_cpu_supports("avx2");
    const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                        __builtin_cpu_supports("avx512vl");
    std::vector<int> widths{128};
    if (avx2) widths.push_back(256);
    if (avx512) widths.push_back(512);
    for (int bits : widths) {
      SCOPED_TRACE(bits);
      zqDisplaySetKernelWidth(bits);
      const Frames whole = expectSameFrames(frames, frame);
      if (check) check(whole);
    }
    zqDisplaySetKernelWidth(512);
  }
};

TEST_F(Damage, AMovingSpriteLeavesNoTrailAndStillFramesStay) {
  // Across rows and columns, still for a few frames, then back over its own path.
  auto pos = [](int i) {
    const int k = i < 12 ? i : i < 16 ? 12 : 28 - i;
    return std::pair<float, float>(40.f + 23.5f * float(k), 20.f + 31.25f * float(k));
  };
  expectSameFrames(28, [&](int i) { drawFrame(pos(i).first, pos(i).second); });
}

TEST_F(Damage, ATextureChangedBetweenFramesIsDrawnAgain) {
  // The draws stay the same; only the sprite's texels change, by each way a surface is written.
  expectSameFrames(10, [&](int i) {
    if (i == 2) {
      LONG pitch;
      DWORD* p = lockPixels(sprite, &pitch);
      for (int y = 4; y < 20; ++y)
        for (int x = 2; x < 30; ++x) p[y * pitch + x] = 0xFF10E040u;
      sprite->Unlock(nullptr);
    }
    if (i == 4) {
      HDC dc = nullptr;
      ASSERT_EQ(sprite->GetDC(&dc), DD_OK);
      TextOutA(dc, 0, 8, "WWWW", 4);
      sprite->ReleaseDC(dc);
    }
    if (i == 6) {
      DDBLTFX fx{};
      fx.dwSize = sizeof fx;
      fx.dwFillColor = 0xFF802080u;
      RECT r{0, 20, 32, 28};
      ASSERT_EQ(sprite->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    }
    if (i == 8) {
      RECT from{0, 0, 16, 16}, to{16, 16, 32, 32};
      ASSERT_EQ(sprite->Blt(&to, background, &from, DDBLT_WAIT, nullptr), DD_OK);
    }
    drawFrame(200, 300);
  });
}

TEST_F(Damage, WritesOntoTheBackBufferBetweenFramesAreNotLeftStale) {
  Frames frames[2];
  for (bool whole : {true, false})
    frames[whole] = run(whole, 8, [&](int i) {
      drawFrame(100, 100);
      // After the frame's draws, before its present: a fill, a locked write, text.
      if (i == 1) {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = 0xFFFF0000u;
        RECT r{500, 400, 600, 450};
        ASSERT_EQ(target->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
      }
      if (i == 3) {
        LONG pitch;
        DWORD* p = lockPixels(target, &pitch);
        for (int x = 0; x < width; ++x) p[500 * pitch + x] = 0xFFFFFFFFu;
        target->Unlock(nullptr);
      }
      if (i == 5) {
        HDC dc = nullptr;
        ASSERT_EQ(target->GetDC(&dc), DD_OK);
        TextOutA(dc, 600, 20, "back buffer", 11);
        target->ReleaseDC(dc);
      }
    });
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(frames[0][size_t(i)] == frames[1][size_t(i)]) << "frame " << i;
  // Each write showed in its frame and was gone in the next.
  for (int i : {1, 3, 5}) {
    EXPECT_FALSE(frames[0][size_t(i)] == frames[0][0]) << "frame " << i;
    EXPECT_TRUE(frames[0][size_t(i) + 1] == frames[0][0]) << "frame " << i + 1;
  }
}

TEST_F(Damage, ATargetOfAnotherSizeAndBackIsDrawnWhole) {
  LPDIRECTDRAWSURFACE7 small = makeSurface(640, 480, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
  ASSERT_TRUE(small);
  LPDIRECTDRAWSURFACE7 full = target;
  expectSameFrames(8, [&](int i) {
    // Frames 3 and 4 go to the smaller target, which is presented instead.
    const bool toSmall = i == 3 || i == 4;
    ASSERT_EQ(dev->SetRenderTarget(toSmall ? small : full, 0), D3D_OK);
    target = toSmall ? small : full;
    const int w = width, h = height;
    width = toSmall ? 640 : 800;
    height = toSmall ? 480 : 600;
    drawFrame(120.f + float(i), 90.f);
    width = w;
    height = h;
  });
  target = full;
  dev->SetRenderTarget(full, 0);
  small->Release();
}

TEST_F(Damage, ANarrowChangeRedrawsEveryKindOfSpanInItsColumnsAsTheWholeDrawDoes) {
  // A thin bar moving across draws that take each span path: only the columns around it are drawn
  // again, cutting every span there, and the cut spans must write what the uncut ones wrote.
  std::vector<DWORD> px(64 * 32);
  uint32_t h = 12345;
  for (DWORD& p : px) {
    h = h * 1664525u + 1013904223u;
    p = h ^ (h >> 13);
  }
  LPDIRECTDRAWSURFACE7 noise = makeTexture(64, 32, px);
  auto filter = [&](bool linear) {
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT);
  };
  auto strip = [&](float l, float t, float r, float b, float u0, float v0, float u1, float v1, DWORD c) {
    D3DTLVERTEX v[4] = {vtx(l, t, c, u0, v0), vtx(r, t, c, u1, v0), vtx(l, b, c, u0, v1),
                        vtx(r, b, c, u1, v1)};
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
  };
  auto rotated = [&](float cx, float cy, float w, float hh, float angle, float u0, float v0, float u1,
                     float v1) {
    const float c = std::cos(angle), s = std::sin(angle);
    const float dx[4] = {-w / 2, w / 2, -w / 2, w / 2}, dy[4] = {-hh / 2, -hh / 2, hh / 2, hh / 2};
    D3DTLVERTEX v[4];
    for (int k = 0; k < 4; ++k)
      v[k] = vtx(cx + dx[k] * c - dy[k] * s, cy + dx[k] * s + dy[k] * c, 0xFFE0D0C0, k & 1 ? u1 : u0,
                 k & 2 ? v1 : v0);
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0), D3D_OK);
  };
  auto frame = [&](int i) {
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    clear(0x203040);
    preparePaint(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, D3DTOP_MODULATE);
    dev->SetTexture(0, noise);
    filter(false);
    // Point samples, tiled and scaled (the wrapping and inside runs), then one texel a pixel.
    strip(13.3f, 20.6f, 787.7f, 80.f, -1.37f, 0.2f, 6.1f, 2.7f, 0xFFFFFFFF);
    strip(17.f, 90.f, 657.f, 150.f, 0.25f, 0.f, 10.25f, 60.f / 32.f, 0xFFFFFFFF);
    filter(true);
    // Bilinear: magnified along rows, rotated inside the texture, rotated and tiled.
    strip(5.5f, 160.f, 795.5f, 220.f, 0.1f, 0.3f, 2.9f, 0.9f, 0xFFFFFFFF);
    rotated(400.f, 300.f, 520.f, 110.f, 0.3f, 0.05f, 0.05f, 0.95f, 0.95f);
    rotated(400.f, 420.f, 640.f, 70.f, -0.2f, -2.3f, 0.1f, 3.4f, 2.2f);
    // Gouraud colours and a specular term: the general span path.
    D3DTLVERTEX g[3] = {vtx(10.f, 470.f, 0xFFFF2010, 0.f, 0.f), vtx(790.f, 482.f, 0x8010FF40, 5.f, 0.5f),
                        vtx(400.f, 560.f, 0xFF4060FF, 2.f, 3.f)};
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, g, 3, 0), D3D_OK);
    dev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, TRUE);
    D3DTLVERTEX sp[3] = {vtx(3.f, 530.f, 0xFFFFFFFF, 0.f, 0.f), vtx(797.f, 540.f, 0xFFFFFFFF, 3.f, 1.f),
                         vtx(300.f, 598.f, 0xFFFFFFFF, 1.f, 2.f)};
    sp[0].specular = 0x00400000;
    sp[1].specular = 0x00004080;
    sp[2].specular = 0x00106010;
    ASSERT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, sp, 3, 0), D3D_OK);
    dev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, FALSE);
    // Lines across the bar's path, untextured.
    dev->SetTexture(0, nullptr);
    for (int k = 0; k < 4; ++k) {
      D3DTLVERTEX l[2] = {vtx(2.f + 3.f * float(k), 5.f + 9.f * float(k), 0xFFFFFF00),
                          vtx(795.f, 590.f - 40.f * float(k), 0xFF00FFFF)};
      ASSERT_EQ(dev->DrawPrimitive(D3DPT_LINELIST, D3DFVF_TLVERTEX, l, 2, 0), D3D_OK);
    }
    // The bar: a few columns, all rows.
    ASSERT_EQ(quad(371.f + 7.f * float(i), 2.f, 379.f + 7.f * float(i), 598.f, 0xC0FFFFFF), D3D_OK);
    ASSERT_EQ(dev->EndScene(), D3D_OK);
  };
  expectSameFramesAtEveryWidth(6, frame);
  noise->Release();
}

TEST_F(Damage, ANarrowChangeRedrawsRandomDrawsOfEveryStateAsTheWholeDrawDoes) {
  // Triangles, strips and lines of random size, place and state (texture or none, filters,
  // addressing, operations and their arguments, blending, alpha test, specular, flat shading) from
  // a fixed seed, under a thin bar that moves, while the textures they sample are written between
  // and during frames by every route: the cut spans must write the uncut ones' pixels, whatever the
  // state, and each draw must sample its textures as they are when it is made.
  uint32_t h = 777;
  auto next = [&]() {
    h = h * 1664525u + 1013904223u;
    return h ^ (h >> 15);
  };
  auto texels = [&](int w, int hh, uint32_t seed) {
    h = seed;
    std::vector<DWORD> px(size_t(w) * hh);
    for (DWORD& p : px) p = next();
    return px;
  };
  // Made anew in each run's first frame: a 32-bit texture of odd size and a 16-bit one.
  LPDIRECTDRAWSURFACE7 odd = nullptr, odd16 = nullptr;
  Lender lent;
  // Textures lent out across two frames: lent and a row written before the first, a column before
  // the second, given back halfway through the third.
  struct SLend {
    int frame;
    bool sixteen, dc;
    int width, height, row;
    DWORD rowRgb;
    int column;
    DWORD columnRgb;
  };
  static const SLend kLends[] = {
      {5, false, false, 17, 9, 4, 0x30E0F0, 7, 0xF03010},  // locked
      {10, true, true, 13, 7, 3, 0xF0F020, 2, 0x2020F0},   // a DC taken
      {24, true, false, 13, 7, 5, 0x10F0A0, 9, 0xA010F0},  // the 16-bit one locked
  };
  // Frame i's writes: before its scene begins (during false) or halfway through its draws; the
  // quiet frames between them are the ones drawn in part.
  auto write = [&](int i, bool during) {
    for (const SLend& l : kLends) {
      if (i == l.frame && !during) {
        lent = Lender{l.sixteen ? odd16 : odd, l.dc};
        lent.lend();
        for (int x = 0; x < l.width; ++x) lent.write(x, l.row, l.rowRgb);
      } else if (i == l.frame + 1 && !during) {
        for (int y = 0; y < l.height; ++y) lent.write(l.column, y, l.columnRgb);
      } else if (i == l.frame + 2 && during) {
        lent.giveBack();
      }
    }
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    switch (i * 2 + during) {
      case 2 * 2:  // a colour fill
        fx.dwFillColor = 0x80FF2040u;
        {
          RECT r{3, 2, 11, 6};
          ASSERT_EQ(odd->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
        }
        break;
      case 15 * 2: {  // a copy from another surface
        RECT from{10, 10, 20, 15}, to{5, 3, 15, 8};
        ASSERT_EQ(odd->Blt(&to, background, &from, DDBLT_WAIT, nullptr), DD_OK);
        break;
      }
      case 18 * 2 + 1: {  // loaded by D3DX
        RECT from{30, 20, 43, 27};
        ASSERT_EQ(D3DXLoadTextureFromSurface(dev, odd16, 0, background, &from, nullptr, D3DX_FT_POINT), S_OK);
        break;
      }
      case 19 * 2 + 1: {  // a DC taken, written and given back halfway through a frame
        Lender brief{odd, true};
        brief.lend();
        for (int x = 2; x < 15; ++x) brief.write(x, 6, 0xE0E0E0);
        brief.giveBack();
        break;
      }
      case 21 * 2:  // released and made again at the same size
        odd->Release();
        odd = makeTexture(17, 9, texels(17, 9, 99));
        break;
    }
  };
  constexpr int kFrames = 29;
  auto frame = [&](int i) {
    if (i == 0) {
      odd = makeTexture(17, 9, texels(17, 9, 777));
      odd16 = makeTexture(13, 7, texels(13, 7, 555), D3DX_SF_R5G6B5);
    }
    write(i, false);
    h = 4242;  // every frame draws the same things
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    clear(0x102030);
    dev->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    auto pick = [&](std::initializer_list<DWORD> v) { return *(v.begin() + next() % v.size()); };
    auto coord = [&](float lo, float hi) { return lo + (hi - lo) * float(next() % 10000) / 10000.f; };
    // Half the time the painter's arguments, else the next of every selector with every modifier,
    // each of the four stepping through all twenty at its own stride so that they meet in many
    // combinations.
    static const DWORD kSelectors[] = {D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_TFACTOR,
                                       D3DTA_SPECULAR};
    static const DWORD kModifiers[] = {0, D3DTA_COMPLEMENT, D3DTA_ALPHAREPLICATE,
                                       D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE};
    int stepped[4] = {0, 0, 0, 0};
    auto argument = [&](int which, DWORD usual) {
      if (next() % 2) return usual;
      static const int kStrides[4] = {1, 3, 7, 9};
      const int k = (stepped[which]++ * kStrides[which]) % 20;
      return kSelectors[k % 5] | kModifiers[k / 5];
    };
    for (int d = 0; d < 60; ++d) {
      if (d == 30) {
        const uint32_t keep = h;
        write(i, true);
        h = keep;
      }
      const DWORD tex = next() % 4;
      LPDIRECTDRAWSURFACE7 t = tex == 0 ? nullptr : tex == 1 ? background : tex == 2 ? odd : odd16;
      // A texture lent out is drawn once, last (below): a draw of it is drawn at once, and one in
      // the middle would end the frame's record there.
      dev->SetTexture(0, lent.out && t == lent.s ? background : t);
      dev->SetTextureStageState(0, D3DTSS_MINFILTER, pick({D3DTFN_POINT, D3DTFN_LINEAR}));
      dev->SetTextureStageState(0, D3DTSS_MAGFILTER, pick({D3DTFG_POINT, D3DTFG_LINEAR}));
      dev->SetTextureStageState(0, D3DTSS_ADDRESS,
                                pick({D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP, D3DTADDRESS_MIRROR}));
      dev->SetTextureStageState(0, D3DTSS_COLOROP,
                                pick({D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTOP_SELECTARG2,
                                      D3DTOP_MODULATE2X, D3DTOP_ADD, D3DTOP_SUBTRACT}));
      dev->SetTextureStageState(0, D3DTSS_ALPHAOP,
                                pick({D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTOP_SELECTARG2}));
      dev->SetTextureStageState(0, D3DTSS_COLORARG1, argument(0, D3DTA_TEXTURE));
      dev->SetTextureStageState(0, D3DTSS_COLORARG2, argument(1, D3DTA_DIFFUSE));
      dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, argument(2, D3DTA_TEXTURE));
      dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, argument(3, D3DTA_DIFFUSE));
      dev->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, next());
      dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, next() % 3 != 0);
      dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, pick({D3DBLEND_SRCALPHA, D3DBLEND_ONE}));
      dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, pick({D3DBLEND_INVSRCALPHA, D3DBLEND_ONE}));
      dev->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, next() % 4 == 0);
      dev->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER);
      dev->SetRenderState(D3DRENDERSTATE_ALPHAREF, next() % 256);
      dev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, next() % 4 == 0);
      dev->SetRenderState(D3DRENDERSTATE_SHADEMODE, pick({D3DSHADE_GOURAUD, D3DSHADE_FLAT}));
      const bool oneColour = next() % 2 == 0;
      const DWORD c0 = next();
      D3DTLVERTEX v[4];
      for (D3DTLVERTEX& q : v) {
        q = vtx(coord(-60, 860), coord(-40, 640), oneColour ? c0 : next(), coord(-2, 3), coord(-2, 3));
        q.specular = next() & 0x00FFFFFF;
      }
      const D3DPRIMITIVETYPE type =
          D3DPRIMITIVETYPE(pick({D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_LINELIST}));
      ASSERT_EQ(dev->DrawPrimitive(type, D3DFVF_TLVERTEX, v, type == D3DPT_TRIANGLELIST ? 3 : 4, 0), D3D_OK);
    }
    dev->SetTexture(0, nullptr);
    dev->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, FALSE);
    dev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, FALSE);
    preparePaint(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, D3DTOP_MODULATE);
    ASSERT_EQ(quad(300.f + 11.f * float(i), 0.f, 306.f + 11.f * float(i), 600.f, 0xFFFFFFFF), D3D_OK);
    if (lent.out) {
      dev->SetTexture(0, lent.s);
      ASSERT_EQ(quad(600, 380, 760, 560, 0xFFFFFFFF), D3D_OK);
      dev->SetTexture(0, nullptr);
    }
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    if (i == kFrames - 1) {
      odd->Release();
      odd16->Release();
    }
  };
  expectSameFramesAtEveryWidth(kFrames, frame);
}

TEST_F(Damage, ATextureLentOutIsDrawnAsItIsAtEachDraw) {
  // Lent out before frame 1 and given back before frame 4, written before frames 1 and 2, drawn
  // in every frame: onto the back buffer, or into the target of a second device, which the first
  // one then draws.
  struct Case {
    const char* name;
    bool dc;
    D3DX_SURFACEFORMAT format;
    bool throughTarget;
  };
  const Case cases[] = {
      {"locked", false, D3DX_SF_A8R8G8B8, false},
      {"locked, 16-bit", false, D3DX_SF_R5G6B5, false},
      {"DC", true, D3DX_SF_A8R8G8B8, false},
      {"DC, 16-bit", true, D3DX_SF_R5G6B5, false},
      {"locked, through a texture target", false, D3DX_SF_A8R8G8B8, true},
      {"DC, through a texture target", true, D3DX_SF_A8R8G8B8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LPDIRECTDRAWSURFACE7 tex = nullptr, rt = nullptr;
    LPDIRECT3DDEVICE7 second = nullptr;
    Lender lender;
    auto frame = [&](int i) {
      if (i == 0) {
        tex = makeTexture(8, 8, std::vector<DWORD>(64, 0xFF808080u), c.format);
        lender = Lender{tex, c.dc};
        if (c.throughTarget) {
          rt = makeSurface(64, 64, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE);
          ASSERT_EQ(d3d->CreateDevice(IID_IDirect3DRGBDevice, rt, &second), D3D_OK);
          second->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        }
      }
      if (i == 1) {
        lender.lend();
        for (int x = 1; x < 7; ++x) lender.write(x, 2, 0xFF2020);
      }
      if (i == 2)
        for (int y = 1; y < 7; ++y) lender.write(5, y, 0x20FF20);
      if (i == 4) lender.giveBack();
      LPDIRECTDRAWSURFACE7 shown = tex;
      if (second) {
        ASSERT_EQ(second->BeginScene(), D3D_OK);
        ASSERT_EQ(second->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0), D3D_OK);
        second->SetTexture(0, tex);
        ASSERT_EQ(stripOn(second, 0, 0, 64, 64, 0xFFFFFFFF), D3D_OK);
        ASSERT_EQ(second->EndScene(), D3D_OK);
        shown = rt;
      }
      beginOverBackground();
      dev->SetTexture(0, shown);
      ASSERT_EQ(quad(500, 200, 628, 328, 0xFFFFFFFF), D3D_OK);
      ASSERT_EQ(dev->EndScene(), D3D_OK);
      if (i == 5) {
        dev->SetTexture(0, nullptr);
        if (second) {
          second->Release();
          rt->Release();
        }
        tex->Release();
        second = nullptr;
      }
    };
    expectSameFramesAtEveryWidth(6, frame, [](const Frames& whole) {
      ASSERT_EQ(whole.size(), 6u);
      // Each write shows in the frame after it; lent or given back, nothing else changes.
      EXPECT_FALSE(whole[1] == whole[0]);
      EXPECT_FALSE(whole[2] == whole[1]);
      for (int i = 3; i < 6; ++i) EXPECT_TRUE(whole[size_t(i)] == whole[2]) << "frame " << i;
    });
  }
}

TEST_F(Damage, AStageArgumentTakesTheSpecularOfItsOwnDraw) {
  // The first quad, specular on, leaves its specular in the span buffers; the second, specular
  // off, takes its own as an argument beside another selector.
  struct Case {
    DWORD arg1, arg2, op, shows;
  };
  const Case cases[] = {
      {D3DTA_CURRENT, D3DTA_SPECULAR, D3DTOP_SELECTARG2, 0xFF0000},
      {D3DTA_TEXTURE, D3DTA_SPECULAR, D3DTOP_MODULATE, 0xFF0000},
      {D3DTA_SPECULAR | D3DTA_COMPLEMENT, D3DTA_TFACTOR, D3DTOP_SELECTARG1, 0x00FFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.arg1 << " " << c.arg2);
    auto frame = [&](int i) {
      ASSERT_EQ(dev->BeginScene(), D3D_OK);
      clear(0);
      dev->SetTexture(0, nullptr);
      dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
      dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
      dev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, TRUE);
      ASSERT_EQ(stripOn(dev, 40.f + float(i), 100, 240, 300, 0xFF000000, 0x123456), D3D_OK);
      dev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, FALSE);
      dev->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
      dev->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
      dev->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
      ASSERT_EQ(stripOn(dev, 300, 100, 500, 300, 0xFF0000FF, 0xFF0000), D3D_OK);
      ASSERT_EQ(dev->EndScene(), D3D_OK);
      dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    };
    expectSameFramesAtEveryWidth(2, frame, [&](const Frames& whole) {
      // The second quad's centre, (400, 200) of the back buffer, in the client area it is shown in.
      const size_t x = size_t(400 * clientW / width), y = size_t(200 * clientH / height);
      for (const std::vector<DWORD>& f : whole) EXPECT_EQ(f.at(y * size_t(clientW) + x) & 0xFFFFFF, c.shows);
    });
  }
}

TEST_F(Damage, AChangeInAFewColumnsSendsOnlyThoseColumnsToTheScreen) {
  // Frame 1 recolours a small square, frame 2 repeats frame 1.
  auto frame = [&](int i) {
    beginOverBackground();
    dev->SetTexture(0, nullptr);
    ASSERT_EQ(quad(400, 300, 410, 330, i == 0 ? 0xFF00FF00 : 0xFFFF0000), D3D_OK);
    ASSERT_EQ(dev->EndScene(), D3D_OK);
  };
  const Frames whole = run(true, 3, frame);
  const Frames partial = run(false, 3, frame);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(whole[size_t(i)] == partial[size_t(i)]) << "frame " << i;
  // The client area is 720x540 for the 800x600 back buffer: the square is client columns 360-369,
  // rows 270-297. What is sent covers it, with no more than the rounding margins around it.
  const RECT r = sent[1];
  EXPECT_LE(r.left, 360);
  EXPECT_GE(r.left, 355);
  EXPECT_GE(r.right, 369);
  EXPECT_LE(r.right, 374);
  EXPECT_LE(r.top, 270);
  EXPECT_GE(r.top, 265);
  EXPECT_GE(r.bottom, 297);
  EXPECT_LE(r.bottom, 302);
  EXPECT_TRUE(sent[2].left >= sent[2].right || sent[2].top >= sent[2].bottom)
      << "an unchanged frame sends nothing";
}

TEST_F(Damage, ADrawSamplesATextureAsItIsWhenDrawnThoughItIsLockedAndWrittenAfter) {
  makeTextures();
  LONG pitch;
  DWORD* p = lockPixels(sprite, &pitch);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) p[y * pitch + x] = 0xFFFF0000u;
  ASSERT_EQ(dev->BeginScene(), D3D_OK);
  clear(0);
  dev->SetTexture(0, sprite);
  ASSERT_EQ(quad(100, 100, 164, 164, 0xFFFFFFFF), D3D_OK);
  // Written while still locked, after the draw: the frame keeps the red of the draw's time.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) p[y * pitch + x] = 0xFF00FF00u;
  ASSERT_EQ(dev->EndScene(), D3D_OK);
  sprite->Unlock(nullptr);
  EXPECT_EQ(at(130, 130), 0xFF0000u);
  releaseTextures();
}

}  // namespace
