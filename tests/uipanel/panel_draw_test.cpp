// Drawing observed in the back buffer: children back to front, digit strips, captions, and a
// child that ends itself from its update.
#include <functional>
#include <utility>
#include <vector>

#include "uipanel_fixture.h"

namespace {

class Drawing : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    back = engine->GetBackSurface();
    // Clearing to opaque black makes every untouched pixel read back as {0, 0, 0}, which the tests
    // compare against directly.
    back->Clear(back->ConvertColor(0xFF000000));
    // Each test that clears the back buffer passes these same blend and texture-stage arguments
    // before drawing.
    engine->PreparePaint(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, D3DTOP_MODULATE);
  }
  // Red, green and blue of a back-buffer pixel.
  std::vector<int> Rgb(long x, long y) {
    BYTE r = 0, g = 0, b = 0;
    // The alpha slot is nullptr because the tests compare only colour channels.
    back->GetPixelInfo(x, y, nullptr, &r, &g, &b);
    return {r, g, b};
  }
  // Set in SetUp from the engine and read by Rgb.
  CZqSurface* back = nullptr;
};

TEST_F(Drawing, ChildrenAreDrawnBackToFrontSoTheFrontChildIsOnTop) {
  WriteTga("red.tga", 20, 20, 0xFFFF0000);
  WriteTga("blue.tga", 20, 20, 0xFF0000FF);
  Write("red.ini", "[SETING]\nvisible=true\nenable=true\n[IMAGE]\nnormal=red.tga\n");
  Write("blue.ini", "[SETING]\nvisible=true\nenable=true\n[IMAGE]\nnormal=blue.tga\n");
  // hidden.ini has no visible key, and missing keys read as false, so this child is created
  // invisible.
  Write("hidden.ini", "[SETING]\nenable=true\n[IMAGE]\nnormal=red.tga\n");
  // Item 2 ends up in front of item 1; the hidden one (front-most) is not drawn.
  Write("root.ini",
        "[SETING]\nvisible=true\nenable=true\n"
        "[ITEM_1]\nstyle=panel\nconfig=red.ini\npos=10,10\n"
        "[ITEM_2]\nstyle=panel\nconfig=blue.ini\npos=20,20\n"
        "[ITEM_3]\nstyle=panel\nconfig=hidden.ini\npos=25,25\n");
  CZqUIPanel root(engine);
  ASSERT_EQ(root.Create("root.ini", SScreenPoint(0, 0), nullptr), 1);
  // Drawn at (100, 50), each 20x20 child covers that origin plus its pos: item 1 spans x 110–129,
  // y 60–79; item 2 spans x 120–139, y 70–89; item 3 spans x 125–144, y 75–94.
  EXPECT_EQ(root.Draw(SScreenPoint(100, 50)), 0);
  // (112, 62) lies in item 1 only, (135, 85) in item 2 and the hidden item 3, and (125, 75) in all
  // three.
  const std::vector<int> red = Rgb(112, 62), blue = Rgb(135, 85), both = Rgb(125, 75);
  EXPECT_GT(red[0], 0);
  EXPECT_EQ(red[2], 0);
  EXPECT_EQ(blue[0], 0);  // the hidden red child over it was skipped
  EXPECT_GT(blue[2], 0);
  EXPECT_EQ(both, blue);  // the overlap of items 1 and 2 shows item 2
  // (5, 5) is outside every child, and the root has no image, so it keeps the cleared black.
  EXPECT_EQ(Rgb(5, 5), (std::vector<int>{0, 0, 0}));

  // Brought to the front, item 1 now covers the overlap.
  CZqUIPanel* red1 = nullptr;
  // Item 1 is found by its configuration name because the list runs front to back, not in item
  // order.
  for (CZqUIPanel* p : root.GetSubPanels())
    if (std::string(p->GetConfig()) == "red.ini") red1 = p;
  ASSERT_NE(red1, nullptr);
  // SetTopMost moves item 1 to the front of the list, so it is drawn last and covers item 2 where
  // they overlap.
  red1->SetTopMost();
  EXPECT_EQ(root.Draw(SScreenPoint(100, 50)), 0);
  // The overlap must now match the red-only sample exactly.
  EXPECT_EQ(Rgb(125, 75), red);
}

TEST_F(Drawing, DrawNumShowsTheFrameAndNothingForAFrameOutsideTheGroup) {
  WriteTga("d0.tga", 8, 8, 0xFFFF0000);
  WriteTga("d1.tga", 8, 8, 0xFF00FF00);
  WriteTga("d2.tga", 8, 8, 0xFF0000FF);
  Write("num.ini", "[SETING]\nvisible=true\nenable=true\n[IMAGE]\nnormal=d%d.tga#0-2\n");
  CZqUIPanel num(engine);
  ASSERT_EQ(num.Create("num.ini", SScreenPoint(0, 0), nullptr), 1);
  ASSERT_NE(num.GetCurrentAnimation(), nullptr);
  // Frame 1 drawn at (10, 10) must show d1.tga's green and no red, so the index selects within the
  // group.
  num.DrawNum(SScreenPoint(10, 10), 1);
  EXPECT_GT(Rgb(12, 12)[1], 0);
  EXPECT_EQ(Rgb(12, 12)[0], 0);
  // 3, 1000 and the largest unsigned value are all past the three frames; each must leave (42, 12)
  // black, and the frame is printed on failure.
  for (unsigned frame : {3u, 1000u, 0xFFFFFFFFu}) {
    num.DrawNum(SScreenPoint(40, 10), frame);
    EXPECT_EQ(Rgb(42, 12), (std::vector<int>{0, 0, 0})) << frame;
  }
}

TEST_F(Drawing, TheCaptionIsDrawnIntoItsTextureAndPaintedAtTheHeader) {
  // header_rect 10,5,74,37 is 64 by 32, the caption texture size asserted below; the empty caption
  // starts the texture with no ink.
  Write("cap.ini",
        "[SETING]\nvisible=true\nenable=true\nis_caption=true\nheader_rect=10,5,74,37\n"
        "caption=\nalign=1\nfont=,24,0,0,0,0\ncolor=255,255,255,255\n");
  CZqUIPanel cap(engine);
  ASSERT_EQ(cap.Create("cap.ini", SScreenPoint(0, 0), nullptr), 1);
  CZqTexture* tex = cap.GetCaptionTexture();
  ASSERT_EQ(tex->GetWidth(), 64u);
  ASSERT_EQ(tex->GetHeight(), 32u);
  // Counts caption-texture pixels with non-zero alpha, that is, pixels the text touched.
  const auto inked = [&] {
    int n = 0;
    for (long y = 0; y < 32; ++y)
      for (long x = 0; x < 64; ++x) {
        BYTE a = 0;
        tex->GetPixelInfo(x, y, &a, nullptr, nullptr, nullptr);
        n += a != 0;
      }
    return n;
  };
  EXPECT_EQ(inked(), 0);
  // A number passed to SetCaption is stored as its decimal text.
  EXPECT_GE(cap.SetCaption(42), 0);
  EXPECT_STREQ(cap.GetCaption(), "42");
  const int ink42 = inked();
  EXPECT_GT(ink42, 10);
  cap.SetCaption(4);
  EXPECT_GT(inked(), 0);
  // "4" inks fewer pixels than "42", so the texture is redrawn from scratch, not drawn over.
  EXPECT_LT(inked(), ink42);

  cap.SetCaption(42);
  // Drawn at (100, 100), the header offset (10, 5) puts the caption in x 110–173, y 105–136, the
  // area scanned next.
  cap.Draw(SScreenPoint(100, 100));
  int lit = 0;
  for (long y = 105; y < 137; ++y)
    for (long x = 110; x < 174; ++x) lit += Rgb(x, y)[0] > 0;
  EXPECT_GT(lit, 10);
  // Columns 100–109 belong to the panel but not its header, so they must stay unlit.
  for (long x = 100; x < 110; ++x) EXPECT_EQ(Rgb(x, 120)[0], 0);  // left of the header
}

// A child whose update reports the end of its life.
class Expiring : public CZqUIPanel {
 public:
  Expiring(CZqUIPanel* parent, int* destroyed) : CZqUIPanel(parent), m_destroyed(destroyed) {}
  // Counts destructions into the caller's int so the test can see whether the parent deleted it.
  ~Expiring() override { ++*m_destroyed; }
  // Always negative: the result the draw walk treats as the end of this child's life.
  long OnUpdate() override { return -1; }
  int* m_destroyed;
};

TEST_F(Drawing, AChildWhoseUpdateIsNegativeIsDestroyedAndTheOthersStillDraw) {
  WriteTga("red.tga", 20, 20, 0xFFFF0000);
  Write("red.ini", "[SETING]\nvisible=true\nenable=true\n[IMAGE]\nnormal=red.tga\n");
  Write("root.ini", "[SETING]\nvisible=true\nenable=true\n[ITEM_1]\nstyle=panel\nconfig=red.ini\n");
  CZqUIPanel root(engine);
  ASSERT_EQ(root.Create("root.ini", SScreenPoint(0, 0), nullptr), 1);
  int destroyed = 0;
  auto* gone = new Expiring(&root, &destroyed);
  // Creating it with no configuration still joins root's list and registers an id, so root has two
  // children.
  gone->Create(nullptr, SScreenPoint(0, 0), nullptr);
  const DWORD id = gone->GetID();
  ASSERT_EQ(root.GetSubPanels().size(), 2u);
  EXPECT_EQ(root.Draw(SScreenPoint(0, 0)), 0);
  // One Draw deletes the child exactly once, takes it out of the list and out of the engine's id
  // lookup.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(root.GetSubPanels().size(), 1u);
  EXPECT_EQ(engine->FindUIFromID(id), nullptr);
  // The red sibling at its default position is still drawn over (5, 5).
  EXPECT_GT(Rgb(5, 5)[0], 0);
}

// Counts its updates; its first update can take a sibling out of the list or destroy it.
class Sibling : public CZqUIPanel {
 public:
  Sibling(CZqUIPanel* parent, int* updates) : CZqUIPanel(parent), m_updates(updates) {}
  long OnUpdate() override {
    ++*m_updates;
    // std::exchange empties m_act before calling it, so each action runs on one update only.
    if (m_act) std::exchange(m_act, nullptr)();
    // Returns the base result so the walk carries on as for a plain panel.
    return CZqUIPanel::OnUpdate();
  }
  int* m_updates;
  std::function<void()> m_act;
};

TEST_F(Drawing, ASiblingTakenOutOfTheListByAnEarlierUpdateIsNotUpdatedInThatWalk) {
  // elsewhere is a second tree that b can be moved into during root's walk.
  CZqUIPanel root(engine), elsewhere(engine);
  ASSERT_EQ(root.Create(nullptr, SScreenPoint(0, 0), nullptr), 1);
  ASSERT_EQ(elsewhere.Create(nullptr, SScreenPoint(0, 0), nullptr), 1);
  // Children are walked back to front: the first made is updated first.
  int first = 0, victim = 0, last = 0;
  auto* a = new Sibling(&root, &first);
  auto* b = new Sibling(&root, &victim);
  auto* c = new Sibling(&root, &last);
  for (CZqUIPanel* p :
       {static_cast<CZqUIPanel*>(a), static_cast<CZqUIPanel*>(b), static_cast<CZqUIPanel*>(c)}) {
    p->Create(nullptr, SScreenPoint(0, 0), nullptr);
    p->SetVisible(1);
  }
  EXPECT_EQ(root.Draw(SScreenPoint(0, 0)), 0);  // nothing changes: each once
  EXPECT_EQ(std::vector<int>({first, victim, last}), std::vector<int>({1, 1, 1}));

  // During a's update, b moves to elsewhere's list; the walk skips b (victim stays 1) but still
  // updates c.
  a->m_act = [&] { elsewhere.AddSubPanel(b); };
  EXPECT_EQ(root.Draw(SScreenPoint(0, 0)), 0);
  EXPECT_EQ(std::vector<int>({first, victim, last}), std::vector<int>({2, 1, 2}));

  // Destroyed by an earlier sibling: never touched again (a sanitizer build sees any touch).
  elsewhere.DelSubPanel(b);
  root.AddSubPanel(b);
  b->SetBackMost();
  // Sending b and then a to the back makes the walk order a, b, c again.
  a->SetBackMost();  // a, then b, are updated first again
  // Deleting b from a's update must stop the walk from reaching b, and b's removal leaves root
  // with two children.
  a->m_act = [&] { delete b; };
  EXPECT_EQ(root.Draw(SScreenPoint(0, 0)), 0);
  EXPECT_EQ(std::vector<int>({first, victim, last}), std::vector<int>({3, 1, 3}));
  EXPECT_EQ(root.GetSubPanels().size(), 2u);
}

}  // namespace

namespace {

TEST_F(Drawing, ReleasedDeviceObjectsComeBackWithTheCaptionRedrawn) {
  Write("cap.ini",
        "[SETING]\nvisible=true\nenable=true\nis_caption=true\nheader_rect=0,0,64,32\n"
        "caption=88\nfont=,24,0,0,0,0\ncolor=255,255,255,255\n"
        "[ITEM_1]\nstyle=panel\nconfig=plain.ini\n");
  // plain.ini has no is_caption key, yet its caption texture is checked after the restore below.
  Write("plain.ini", "[SETING]\nvisible=true\nheader_rect=0,0,8,8\n");
  CZqUIPanel cap(engine);
  ASSERT_EQ(cap.Create("cap.ini", SScreenPoint(0, 0), nullptr), 1);
  CZqUIPanel* child = cap.GetSubPanels().front();
  // After ReleaseSource the caption texture has no device surface.
  cap.ReleaseSource();
  EXPECT_EQ(cap.GetCaptionTexture()->GetDDrawSurface(), nullptr);
  // RestoreSource returns 0 and rebuilds the surfaces; the caption "88" must be inked again
  // afterwards.
  EXPECT_EQ(cap.RestoreSource(), 0);
  ASSERT_NE(cap.GetCaptionTexture()->GetDDrawSurface(), nullptr);
  EXPECT_NE(child->GetCaptionTexture()->GetDDrawSurface(), nullptr);  // made even without the flag
  int inked = 0;
  for (long y = 0; y < 32; ++y)
    for (long x = 0; x < 64; ++x) {
      BYTE a = 0;
      cap.GetCaptionTexture()->GetPixelInfo(x, y, &a, nullptr, nullptr, nullptr);
      inked += a != 0;
    }
  EXPECT_GT(inked, 10);
}

}  // namespace
