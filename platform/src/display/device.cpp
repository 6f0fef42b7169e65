// The Direct3D 7 device over the software rasterizer.
#include "display/device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "display/frame_record.h"
#include "display/raster.h"

namespace zqdisplay {

namespace {

D3DMATRIX identity() {
  D3DMATRIX m;
  std::memset(&m, 0, sizeof m);
  m._11 = m._22 = m._33 = m._44 = 1.f;
  return m;
}

// Row-major 4x4 product r = a * b. With Direct3D's row vectors, world * view * proj applies world
// first.
D3DMATRIX multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  const float* pa = &a._11;
  const float* pb = &b._11;
  D3DMATRIX r;
  float* pr = &r._11;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += pa[i * 4 + k] * pb[k * 4 + j];
      pr[i * 4 + j] = s;
    }
  return r;
}

// Draws and clears are not rasterized when made. They are recorded in frame_ under DeferLock and
// replayed into the render target by flushDeferred. That happens at EndScene, when the record
// grows past its bound, when a texture is busy, on a target change, and on destruction.
class Device final : public IDirect3DDevice7, public DeferredDraws {
 public:
  Device(IDirect3D7* d3d, Surface* target, const D3DDEVICEDESC7& caps)
      : d3d_(d3d), target_(target), caps_(caps) {
    d3d_->AddRef();
    target_->AddRef();
    // All 256 render states and 32 stage states start at 0 before the defaults below. Z testing is
    // on only when the target already has a z-buffer attached.
    std::fill(std::begin(rs_), std::end(rs_), 0u);
    Surface* z = target_->attachedZ();
    rs_[D3DRENDERSTATE_ZENABLE] = z ? D3DZB_TRUE : D3DZB_FALSE;
    rs_[D3DRENDERSTATE_ZWRITEENABLE] = TRUE;
    rs_[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    rs_[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    rs_[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    rs_[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    rs_[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    rs_[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    rs_[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs_[D3DRENDERSTATE_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs_[D3DRENDERSTATE_LIGHTING] = TRUE;
    rs_[D3DRENDERSTATE_CLIPPING] = TRUE;
    rs_[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = TRUE;
    std::fill(std::begin(ts_), std::end(ts_), 0u);
    ts_[D3DTSS_COLOROP] = D3DTOP_MODULATE;
    ts_[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts_[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts_[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    ts_[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts_[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // D3DTSS_ADDRESS is mirrored into U and V, as SetTextureStageState does.
    ts_[D3DTSS_ADDRESS] = ts_[D3DTSS_ADDRESSU] = ts_[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    ts_[D3DTSS_MAGFILTER] = D3DTFG_POINT;
    ts_[D3DTSS_MINFILTER] = D3DTFN_POINT;
    ts_[D3DTSS_MIPFILTER] = D3DTFP_NONE;
    world_ = view_ = proj_ = identity();
    viewport_ = D3DVIEWPORT7{0, 0, DWORD(target_->width()), DWORD(target_->height()), 0.f, 1.f};
    std::memset(&material_, 0, sizeof material_);
    vertices_.reserve(64);
  }

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetCaps(LPD3DDEVICEDESC7 desc) override {
    if (!desc) return DDERR_INVALIDPARAMS;
    *desc = caps_;
    return D3D_OK;
  }
  HRESULT GetDirect3D(LPDIRECT3D7* d3d) override {
    if (!d3d) return DDERR_INVALIDPARAMS;
    d3d_->AddRef();
    *d3d = d3d_;
    return D3D_OK;
  }
  HRESULT BeginScene() override {
    if (inScene_) return DDERR_GENERIC;
    if (target_->lost()) return DDERR_SURFACELOST;
    inScene_ = true;
    return D3D_OK;
  }
  HRESULT EndScene() override {
    if (!inScene_) return DDERR_GENERIC;
    inScene_ = false;
    // A scene is a frame: its draws are not kept past it (a program may never present or lock).
    flushDeferredDraws(target_);
    return D3D_OK;
  }
  // The new target needs the same 3D-device capability and ARGB8888 layout that
  // createSoftwareDevice requires. Recorded draws are flushed first because they replay into
  // target_. The AddRef comes before the Release, so setting the current target again cannot free
  // it. The viewport resets to the whole new surface.
  HRESULT SetRenderTarget(LPDIRECTDRAWSURFACE7 surface, DWORD) override {
    if (!surface) return DDERR_INVALIDPARAMS;
    Surface* s = asSurface(surface);
    if (!(s->desc().ddsCaps.dwCaps & DDSCAPS_3DDEVICE) || !s->layout().argb8888()) return DDERR_INVALIDCAPS;
    flushDeferredDraws();
    s->AddRef();
    target_->Release();
    target_ = s;
    viewport_ = D3DVIEWPORT7{0, 0, DWORD(s->width()), DWORD(s->height()), 0.f, 1.f};
    return D3D_OK;
  }
  HRESULT GetRenderTarget(LPDIRECTDRAWSURFACE7* surface) override {
    if (!surface) return DDERR_INVALIDPARAMS;
    target_->AddRef();
    *surface = target_;
    return D3D_OK;
  }
  HRESULT Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX m) override {
    if (!m) return DDERR_INVALIDPARAMS;
    switch (type) {
      case D3DTRANSFORMSTATE_WORLD:
        world_ = *m;
        return D3D_OK;
      case D3DTRANSFORMSTATE_VIEW:
        view_ = *m;
        return D3D_OK;
      case D3DTRANSFORMSTATE_PROJECTION:
        proj_ = *m;
        return D3D_OK;
      default:
        return DDERR_INVALIDPARAMS;
    }
  }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, LPD3DMATRIX m) override {
    if (!m) return DDERR_INVALIDPARAMS;
    switch (type) {
      case D3DTRANSFORMSTATE_WORLD:
        *m = world_;
        return D3D_OK;
      case D3DTRANSFORMSTATE_VIEW:
        *m = view_;
        return D3D_OK;
      case D3DTRANSFORMSTATE_PROJECTION:
        *m = proj_;
        return D3D_OK;
      default:
        return DDERR_INVALIDPARAMS;
    }
  }
  // The viewport must be non-empty and inside the target. The separate dwX and dwY tests catch
  // wrapped sums: dwX 0xFFFFFF00 with width 0x200 sums to 0x100, which passes the first test.
  HRESULT SetViewport(LPD3DVIEWPORT7 vp) override {
    if (!vp || vp->dwWidth == 0 || vp->dwHeight == 0 || vp->dwX + vp->dwWidth > DWORD(target_->width()) ||
        vp->dwY + vp->dwHeight > DWORD(target_->height()) || vp->dwX > DWORD(target_->width()) ||
        vp->dwY > DWORD(target_->height()))
      return DDERR_INVALIDPARAMS;
    viewport_ = *vp;
    return D3D_OK;
  }
  HRESULT GetViewport(LPD3DVIEWPORT7 vp) override {
    if (!vp) return DDERR_INVALIDPARAMS;
    *vp = viewport_;
    return D3D_OK;
  }
  HRESULT SetMaterial(LPD3DMATERIAL7 m) override {
    if (!m) return DDERR_INVALIDPARAMS;
    material_ = *m;
    return D3D_OK;
  }
  HRESULT GetMaterial(LPD3DMATERIAL7 m) override {
    if (!m) return DDERR_INVALIDPARAMS;
    *m = material_;
    return D3D_OK;
  }
  HRESULT SetLight(DWORD index, LPD3DLIGHT7 light) override {
    if (!light || index >= 8) return DDERR_INVALIDPARAMS;
    lights_[index] = *light;
    return D3D_OK;
  }
  HRESULT GetLight(DWORD index, LPD3DLIGHT7 light) override {
    if (!light || index >= 8) return DDERR_INVALIDPARAMS;
    *light = lights_[index];
    return D3D_OK;
  }
  HRESULT LightEnable(DWORD index, BOOL enable) override {
    if (index >= 8) return DDERR_INVALIDPARAMS;
    lightOn_[index] = enable != 0;
    return D3D_OK;
  }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    // States are stored by index with no check of the value, so any state below 256 can be set and
    // read back.
    if (DWORD(state) >= 256) return DDERR_INVALIDPARAMS;
    rs_[state] = value;
    return D3D_OK;
  }
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, LPDWORD value) override {
    if (!value || DWORD(state) >= 256) return DDERR_INVALIDPARAMS;
    *value = rs_[state];
    return D3D_OK;
  }
  // The texture must have pixels and not be a z-buffer, checked even for stages 1 to 7. Those
  // stages then succeed without storing anything.
  HRESULT SetTexture(DWORD stage, LPDIRECTDRAWSURFACE7 texture) override {
    if (stage >= 8) return DDERR_INVALIDPARAMS;
    Surface* s = texture ? asSurface(texture) : nullptr;
    if (s && (!s->bits() || s->layout().zbuffer)) return DDERR_INVALIDPARAMS;
    if (stage != 0) return D3D_OK;  // one texture stage is sampled
    if (s) s->AddRef();
    if (texture_) texture_->Release();
    texture_ = s;
    return D3D_OK;
  }
  HRESULT GetTexture(DWORD stage, LPDIRECTDRAWSURFACE7* texture) override {
    if (!texture || stage >= 8) return DDERR_INVALIDPARAMS;
    *texture = stage == 0 ? texture_ : nullptr;
    if (*texture) texture_->AddRef();
    return D3D_OK;
  }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override {
    if (stage >= 8 || DWORD(state) >= 32) return DDERR_INVALIDPARAMS;
    if (stage != 0) return D3D_OK;
    ts_[state] = value;
    // Setting D3DTSS_ADDRESS also sets both U and V, so buildState, which reads only U and V,
    // follows it.
    if (state == D3DTSS_ADDRESS) ts_[D3DTSS_ADDRESSU] = ts_[D3DTSS_ADDRESSV] = value;
    return D3D_OK;
  }
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, LPDWORD value) override {
    if (!value || stage >= 8 || DWORD(state) >= 32) return DDERR_INVALIDPARAMS;
    *value = stage == 0 ? ts_[state] : 0;
    return D3D_OK;
  }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD count,
                        DWORD flags) override {
    // A non-indexed draw passes its vertex count as the index count, with no index array.
    return draw(type, fvf, vertices, count, nullptr, count);
  }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD vertexCount,
                               LPWORD indices, DWORD indexCount, DWORD flags) override {
    if (!indices) return DDERR_INVALIDPARAMS;
    return draw(type, fvf, vertices, vertexCount, indices, indexCount);
  }

 private:
  // Under the lock, the device leaves the deferred registry and replays what it recorded. This
  // happens while it still holds target_, which the replay writes into.
  ~Device() override {
    {
      DeferLock l;
      forgetDeferred(this);
      flushDeferred();
    }
    if (texture_) texture_->Release();
    target_->Release();
    d3d_->Release();
  }
  HRESULT draw(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID vertices, DWORD vertexCount, const WORD* indices,
               DWORD indexCount);
  // Makes this the device whose draws are kept (drawing another device's first).
  void record();
  bool decode(DWORD fvf, const BYTE* data, DWORD count);
  bool buildState(RasterState& s);
  void flushDeferred() override;
  // The target and its z-buffer always count. A texture the recorded draws sample counts only when
  // the caller is not just reading it, since reading it cannot change what they see.
  bool uses(const Surface* s, bool read) const override {
    return s == target_ || s == target_->attachedZ() || (!read && frame_.samples(s));
  }

  std::atomic<ULONG> refs_{1};
  IDirect3D7* d3d_;
  Surface* target_;
  Surface* texture_ = nullptr;
  D3DDEVICEDESC7 caps_;
  DWORD rs_[256];
  DWORD ts_[32];
  D3DMATRIX world_, view_, proj_;
  D3DVIEWPORT7 viewport_;
  D3DMATERIAL7 material_;
  D3DLIGHT7 lights_[8]{};
  bool lightOn_[8]{};
  bool inScene_ = false;
  std::vector<RasterVertex> vertices_;  // reused between draws
  // These are per-vertex flags that decode sets to 0 for vertices at or behind the eye. They are
  // handed to the record with the vertices.
  std::vector<uint8_t> valid_;          // vertices in front of the eye
  // This frame's draws, and the last frame drawn into recordTarget_ (its version right after).
  FrameRecord frame_, drawn_;
  // This is the target of the last replay and its version right after it. Partial replay is
  // allowed only while both still match.
  Surface* recordTarget_ = nullptr;
  uint64_t recordVersion_ = 0;
  bool drawnUsable_ = false;
  Bands bands_;
};

// The target must be neither lost nor busy, and a z clear needs an attached z-buffer. No
// rectangles, or a count of 0, means the whole viewport.
HRESULT Device::Clear(DWORD count, LPD3DRECT rects, DWORD flags, D3DCOLOR color, D3DVALUE z, DWORD) {
  if (target_->lost()) return DDERR_SURFACELOST;
  if (target_->busy()) return DDERR_SURFACEBUSY;
  Surface* zs = target_->attachedZ();
  if ((flags & D3DCLEAR_ZBUFFER) && !zs) return DDERR_INVALIDPARAMS;
  const LONG vl = LONG(viewport_.dwX), vt = LONG(viewport_.dwY);
  const LONG vr = vl + LONG(viewport_.dwWidth), vb = vt + LONG(viewport_.dwHeight);
  D3DRECT whole{vl, vt, vr, vb};
  if (count == 0 || !rects) {
    count = 1;
    rects = &whole;
  }
  // Clipped to the viewport here, so the record holds exactly the rectangles filled.
  D3DRECT clipped[16];
  DWORD kept = 0;
  DeferLock lock;
  for (DWORD i = 0; i < count; ++i) {
    // Each rectangle is clipped to the viewport, and empty ones are dropped. For example, a 640 x
    // 480 viewport at 0,0 turns (-10, -10, 100, 50) into (0, 0, 100, 50).
    const LONG l = std::max(rects[i].x1, vl), t = std::max(rects[i].y1, vt);
    const LONG r = std::min(rects[i].x2, vr), b = std::min(rects[i].y2, vb);
    if (l >= r || t >= b) continue;
    clipped[kept++] = D3DRECT{l, t, r, b};
    // Clipped rectangles are recorded in batches of up to 16, the size of the local array.
    if (kept == 16) {
      record();
      frame_.addClear(clipped, kept, flags, color, z);
      kept = 0;
    }
  }
  if (kept) {
    record();
    frame_.addClear(clipped, kept, flags, color, z);
  }
  return D3D_OK;
}

// Only pretransformed XYZRHW and untransformed XYZ positions are accepted. The stride adds 12 for
// a normal, 4 each for diffuse and specular, and 8 per texture set. For example, XYZ, DIFFUSE and
// TEX1 give 24 bytes, with diffuse at 12 and texture coordinates at 16. Only the first texture set
// is read.
bool Device::decode(DWORD fvf, const BYTE* data, DWORD count) {
  const DWORD pos = fvf & D3DFVF_POSITION_MASK;
  if (pos != D3DFVF_XYZRHW && pos != D3DFVF_XYZ) return false;
  const DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  DWORD stride = pos == D3DFVF_XYZRHW ? 16 : 12;
  const DWORD normalAt = stride;
  if (fvf & D3DFVF_NORMAL) stride += 12;
  const DWORD diffuseAt = stride;
  if (fvf & D3DFVF_DIFFUSE) stride += 4;
  const DWORD specularAt = stride;
  if (fvf & D3DFVF_SPECULAR) stride += 4;
  const DWORD texAt = stride;
  stride += 8 * texCount;
  (void)normalAt;

  vertices_.resize(count);
  valid_.assign(count, 1);
  D3DMATRIX wvp;
  // World, view and projection are combined once per draw, not once per vertex.
  if (pos == D3DFVF_XYZ) wvp = multiply(multiply(world_, view_), proj_);
  for (DWORD i = 0; i < count; ++i) {
    const BYTE* p = data + size_t(i) * stride;
    RasterVertex& v = vertices_[i];
    float f[4];
    std::memcpy(f, p, pos == D3DFVF_XYZRHW ? 16 : 12);
    if (pos == D3DFVF_XYZRHW) {
      v.x = f[0];
      v.y = f[1];
      v.z = f[2];
      v.rhw = f[3];
    } else {
      const float x = f[0], y = f[1], z = f[2];
      const float cx = x * wvp._11 + y * wvp._21 + z * wvp._31 + wvp._41;
      const float cy = x * wvp._12 + y * wvp._22 + z * wvp._32 + wvp._42;
      const float cz = x * wvp._13 + y * wvp._23 + z * wvp._33 + wvp._43;
      const float cw = x * wvp._14 + y * wvp._24 + z * wvp._34 + wvp._44;
      // A clip w at or below 1e-6, or NaN, puts the vertex at or behind the eye. It is zeroed and
      // flagged invalid instead of being divided by.
      if (!(cw > 1e-6f)) {
        valid_[i] = 0;
        v = RasterVertex{};
        continue;
      }
      const float iw = 1.f / cw;
      // Maps x and y from -1..1 to the viewport with y flipped. For example, (0, 0) in a 640 x 480
      // viewport at the origin lands on (320, 240). z maps into dvMinZ..dvMaxZ, and rhw keeps 1/w
      // for perspective.
      v.x = float(viewport_.dwX) + (1.f + cx * iw) * 0.5f * float(viewport_.dwWidth);
      v.y = float(viewport_.dwY) + (1.f - cy * iw) * 0.5f * float(viewport_.dwHeight);
      v.z = viewport_.dvMinZ + cz * iw * (viewport_.dvMaxZ - viewport_.dvMinZ);
      v.rhw = iw;
    }
    // A missing diffuse colour is opaque white, missing specular is 0, and missing texture
    // coordinates are 0.
    if (fvf & D3DFVF_DIFFUSE)
      std::memcpy(&v.diffuse, p + diffuseAt, 4);
    else
      v.diffuse = 0xFFFFFFFF;
    if (fvf & D3DFVF_SPECULAR)
      std::memcpy(&v.specular, p + specularAt, 4);
    else
      v.specular = 0;
    if (texCount) {
      std::memcpy(&v.u, p + texAt, 4);
      std::memcpy(&v.v, p + texAt + 4, 4);
    } else {
      v.u = v.v = 0;
    }
  }
  return true;
}

bool Device::buildState(RasterState& s) {
  // Color writes go straight to the target's bits as 32-bit pixels. This relies on the ARGB8888
  // layout required at creation and by SetRenderTarget.
  s.color = reinterpret_cast<uint32_t*>(target_->bits());
  s.colorStride = int(target_->pitch() / 4);
  s.clipLeft = int(viewport_.dwX);
  s.clipTop = int(viewport_.dwY);
  s.clipRight = std::min(int(viewport_.dwX + viewport_.dwWidth), target_->width());
  s.clipBottom = std::min(int(viewport_.dwY + viewport_.dwHeight), target_->height());
  s.targetAlpha = target_->layout().a.mask != 0;
  Surface* z = target_->attachedZ();
  // Depth is used only when enabled, when the attached z-buffer covers the whole target, and when
  // it is not lost. zStride counts z elements, not bytes.
  if (z && rs_[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE && z->width() >= target_->width() &&
      z->height() >= target_->height() && !z->lost()) {
    s.zbuf = z->bits();
    s.zBits = int(z->layout().bpp);
    s.zStride = int(z->pitch() / (s.zBits / 8));
    s.zTest = true;
    s.zWrite = rs_[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    s.zFunc = rs_[D3DRENDERSTATE_ZFUNC];
    z->touch();
  }
  if (texture_) {
    int stride;
    uint32_t aor;
    s.tex = texture_->argbView(&stride, &aor);
    s.texStride = stride;
    // Forcing an alpha the texels already have changes no texel, and lets blending be dropped.
    s.texAlphaOr =
        rs_[D3DRENDERSTATE_ALPHABLENDENABLE] && texture_ != target_ && texture_->opaque() ? 0xFF000000u : aor;
    s.texWidth = texture_->width();
    s.texHeight = texture_->height();
  }
  // Any filter other than point counts as linear. Any address mode other than clamp counts as
  // wrap.
  s.magFilter = ts_[D3DTSS_MAGFILTER] == D3DTFG_POINT ? TexFilter::Point : TexFilter::Linear;
  s.minFilter = ts_[D3DTSS_MINFILTER] == D3DTFN_POINT ? TexFilter::Point : TexFilter::Linear;
  s.addressU = ts_[D3DTSS_ADDRESSU] == D3DTADDRESS_CLAMP ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
  s.addressV = ts_[D3DTSS_ADDRESSV] == D3DTADDRESS_CLAMP ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
  s.colorOp = ts_[D3DTSS_COLOROP];
  s.colorArg1 = ts_[D3DTSS_COLORARG1];
  s.colorArg2 = ts_[D3DTSS_COLORARG2];
  s.alphaOp = ts_[D3DTSS_ALPHAOP];
  s.alphaArg1 = ts_[D3DTSS_ALPHAARG1];
  s.alphaArg2 = ts_[D3DTSS_ALPHAARG2];
  s.textureFactor = rs_[D3DRENDERSTATE_TEXTUREFACTOR];
  s.specularEnable = rs_[D3DRENDERSTATE_SPECULARENABLE] != 0;
  s.gouraud = rs_[D3DRENDERSTATE_SHADEMODE] != D3DSHADE_FLAT;
  s.alphaTest = rs_[D3DRENDERSTATE_ALPHATESTENABLE] != 0;
  s.alphaFunc = rs_[D3DRENDERSTATE_ALPHAFUNC];
  s.alphaRef = rs_[D3DRENDERSTATE_ALPHAREF];
  s.blend = rs_[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
  s.srcBlend = rs_[D3DRENDERSTATE_SRCBLEND];
  s.destBlend = rs_[D3DRENDERSTATE_DESTBLEND];
  s.cull = rs_[D3DRENDERSTATE_CULLMODE];
  // An empty viewport-and-target overlap makes draw return success without recording anything.
  return s.clipLeft < s.clipRight && s.clipTop < s.clipBottom;
}

HRESULT Device::draw(D3DPRIMITIVETYPE type, DWORD fvf, LPVOID data, DWORD vertexCount, const WORD* indices,
                     DWORD indexCount) {
  if (!data && vertexCount) return DDERR_INVALIDPARAMS;
  if (target_->lost()) return DDERR_SURFACELOST;
  if (target_->busy()) return DDERR_SURFACEBUSY;
  // Index values are checked against the vertex count before decoding, so the recorded draw never
  // reads past the decoded vertices.
  if (vertexCount > 65536 || indexCount > 3 * 65536) return DDERR_INVALIDPARAMS;
  if (indices)
    for (DWORD i = 0; i < indexCount; ++i)
      if (indices[i] >= vertexCount) return DDERR_INVALIDPARAMS;
  if (!decode(fvf, static_cast<const BYTE*>(data), vertexCount)) return DDERR_INVALIDPARAMS;
  switch (type) {
    case D3DPT_TRIANGLELIST:
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP:
    case D3DPT_POINTLIST:
      break;
    default:
      return DDERR_INVALIDPARAMS;
  }
  RasterState s;
  if (!buildState(s)) return D3D_OK;
  DeferLock lock;
  record();
  // A draw that samples its own target is marked as drawing the whole frame, which rules out
  // partial replay for this frame.
  if (texture_ == target_) frame_.drawWhole();
  frame_.addDraw(s, texture_, type, rs_[D3DRENDERSTATE_FILLMODE] == D3DFILL_WIREFRAME, vertices_.data(),
                 valid_.data(), vertexCount, indices, indexCount);
  // A texture locked or lent to GDI may change before its Unlock or ReleaseDC tells: drawn now, as
  // it is.
  if (texture_ && texture_->busy()) flushDeferred();
  return D3D_OK;
}

void Device::record() {
  // Registers this device as the one whose draws are kept. Once the record reaches 65536 entries,
  // it is replayed before more are added.
  noteDeferred(this);
  // Draws made outside any scene are kept to a bound.
  if (frame_.size() >= 65536) flushDeferred();
}

void Device::flushDeferred() {
  if (frame_.empty()) return;
  Surface* t = target_;
  const int h = t->height();
  // The frame may be drawn in part only where the last one drawn is still in the target, both
  // start by clearing all of it, and neither involves depth.
  const bool covers = frame_.coversFrom(t->width(), h) && !frame_.drawnWhole();
  const bool partial =
      covers && drawnUsable_ && recordTarget_ == t && recordVersion_ == t->version() && !fullRedrawForced();
  if (partial) {
    frame_.damageSince(drawn_, bands_);
    for (int i = 0; i < bands_.count(); ++i) {
      frame_.replay(t, t->attachedZ(), bands_[i]);
      t->touchBand(bands_[i]);
    }
  } else {
    frame_.replay(t, t->attachedZ(), {0, h, 0, t->width()});
    t->touch();
  }
  if (frame_.drawnWhole())
    if (Surface* z = t->attachedZ()) z->touch();
  // Swapping keeps both records' storage, and the frame just drawn becomes the one the next frame
  // is compared against.
  std::swap(frame_, drawn_);
  frame_.reset();
  recordTarget_ = t;
  // The version is read after this replay's touches, so the device's own writes do not spoil the
  // next frame's partial replay.
  recordVersion_ = t->version();
  // Only a frame that met the full-clear rule may serve as the comparison base next time.
  drawnUsable_ = covers;
}

}  // namespace

// The target must not be lost, must carry the 3D-device capability, and must have ARGB8888 pixels.
// The new device starts with one reference, owned by the caller, and holds references to d3d and
// the target.
HRESULT createSoftwareDevice(IDirect3D7* d3d, Surface* target, const D3DDEVICEDESC7& caps,
                             LPDIRECT3DDEVICE7* out) {
  *out = nullptr;
  if (target->lost()) return DDERR_SURFACELOST;
  if (!(target->desc().ddsCaps.dwCaps & DDSCAPS_3DDEVICE)) return DDERR_INVALIDCAPS;
  if (!target->bits() || !target->layout().argb8888()) return DDERR_INVALIDPIXELFORMAT;
  *out = new Device(d3d, target, caps);
  return D3D_OK;
}

}  // namespace zqdisplay
