// CZqUIPanel: construction, destruction, the child list, state queries and setters.
#include <algorithm>
#include <cstring>

#include "ChildListEdits.h"
#include "ZqEngine.h"
#include "ZqFunc.h"
#include "ZqSound.h"
#include "ZqUIPanel.h"
#include "zqplatform/gdi.h"

namespace {
// With a parent the new panel takes the parent's engine and the given engine is ignored; without
// one it becomes a top-level panel.
CZqUIPanel* NewPanel(CZqEngine* engine, CZqUIPanel* parent) {
  return parent ? new CZqUIPanel(parent) : new CZqUIPanel(engine);
}
// The "panel" style is registered when this file's static objects are initialized, before any
// caller can ask the engine for it by name.
struct PanelStyle {
  PanelStyle() { CZqEngine::UI_RegisterStyle("panel", NewPanel); }
} g_panelStyle;
}  // namespace

// The engine is taken from the parent, so a null parent gives a panel with no engine.
CZqUIPanel::CZqUIPanel(CZqUIPanel* parent) : CZqUIPanel(parent, parent ? parent->m_pEngine : nullptr) {}

// Unlike a child, which starts visible and on the back layer, a top-level panel starts hidden and
// off the back layer.
CZqUIPanel::CZqUIPanel(CZqEngine* engine) : CZqUIPanel(nullptr, engine) {
  m_bVisible = 0;
  m_bBackLayer = 0;
}

CZqUIPanel::CZqUIPanel(CZqUIPanel* parent, CZqEngine* engine)
    : m_pEngine(engine),
      m_pParent(parent),
      m_bVisible(1),
      m_bFocus(0),
      m_bEnabled(1),
      m_bTouched(0),
      m_bToggleOnClick(1),
      m_bChecked(0),
      m_bPressed(0),
      m_dwRepeatTime(0),
      m_dwPressCount(0),
      m_bDragging(0),
      m_bBackLayer(1),
      m_bMovable(0),
      m_strStyle("panel"),
      m_strBaseStyle("panel"),
      m_bCaption(0),
      m_bEditable(0),
      m_font{},
      m_hFont(nullptr),
      m_dwAlign(0),
      m_dwColor(0),
      m_dwID(0),
      m_aniNormal(engine),
      m_aniNormalTouch(engine),
      m_aniPress(engine),
      m_aniPressTouch(engine),
      m_aniDisable(engine),
      m_aniSense(engine),
      m_pCurrent(nullptr),
      m_pSoundTouch(nullptr),
      m_pSoundClick(nullptr),
      m_texCaption(engine),
      m_pHolder(nullptr),
      m_bCreated(0) {
  // A new child only joins the parent's created list; it is not held, and so not in
  // m_listChildren, until some panel's AddSubPanel takes it.
  if (parent) parent->m_listCreated.push_back(this);
}

// Cleanup first deletes held children and created-but-unheld panels, then _DropCreated(1) hands
// off the rest. Leaving the parent's created list last keeps the parent from later reaching a
// freed pointer.
CZqUIPanel::~CZqUIPanel() {
  Cleanup();
  _DropCreated(1);
  if (m_pEngine && m_dwID) m_pEngine->_ForgetUI(m_dwID, this);
  if (m_pParent) m_pParent->m_listCreated.remove(this);
}

// With destroying 0 only created, unheld panels are deleted and the rest are kept. With 1 those
// kept are also handed off: for a list [A held by B, C never created], A moves to B's created list
// with B as parent, and C gets no parent.
void CZqUIPanel::_DropCreated(int destroying) {
  // Deleting one panel may delete others of the list (it destroys its own children), so the
  // walk starts again after every change.
  for (bool again = true; again;) {
    again = false;
    for (CZqUIPanel* p : m_listCreated) {
      if (!p->m_pHolder && p->m_bCreated) {
        // The deleted panel's destructor removes it from this list, which ends the range walk's
        // validity; hence the break and restart.
        delete p;
      } else if (!destroying) {
        continue;
      } else if (!p->m_pHolder) {
        // Constructed here but never created: the caller owns it; it becomes top-level.
        p->m_pParent = nullptr;
        m_listCreated.remove(p);
      } else {
        // Another panel holds it: that one becomes its parent.
        p->m_pParent = p->m_pHolder;
        m_listCreated.remove(p);
        p->m_pParent->m_listCreated.push_back(p);
      }
      again = true;
      break;
    }
  }
}

namespace {
// Raised on every change of any panel's holder, never lowered.
uint64_t g_childListEdits = 0;
}  // namespace

uint64_t ChildListEdits() { return g_childListEdits; }

// All holder changes pass through here, so ChildListEdits moves whenever any child list gains or
// loses a panel.
void CZqUIPanel::_SetIntoList(CZqUIPanel* holder) {
  m_pHolder = holder;
  ++g_childListEdits;
}

// ---- the child list ----

void CZqUIPanel::AddSubPanel(CZqUIPanel* panel) {
  // A panel already held here keeps its place rather than moving to the front.
  if (!panel || panel->m_pHolder == this) return;
  // A panel cannot hold itself or one of its ancestors.
  for (CZqUIPanel* p = this; p; p = p->m_pHolder ? p->m_pHolder : p->m_pParent)
    if (p == panel) return;
  // The panel leaves its old holder first, so it sits in at most one child list, and a press it
  // had is released.
  if (panel->m_pHolder) panel->m_pHolder->DelSubPanel(panel);
  // New panels go to the front, the same end that SetTopMost uses.
  m_listChildren.push_front(panel);
  panel->_SetIntoList(this);
}

void CZqUIPanel::DelSubPanel(CZqUIPanel* panel) {
  // Panels this one does not hold are ignored.
  if (!panel || panel->m_pHolder != this) return;
  m_listChildren.remove(panel);
  panel->_SetIntoList(nullptr);
  // UpdateState runs only if the panel or any panel below it was pressed or dragging.
  if (panel->_ReleasePress()) panel->UpdateState();
}

void CZqUIPanel::SetTopMost() {
  // Only a panel held by its parent is in the parent's child list, so any other is left alone.
  if (!m_pParent || m_pHolder != m_pParent) return;
  // Moving the node itself keeps iterators of a walk over the list valid.
  auto& list = m_pParent->m_listChildren;
  list.splice(list.begin(), list, std::find(list.begin(), list.end(), this));
}

void CZqUIPanel::SetBackMost() {
  if (!m_pParent || m_pHolder != m_pParent) return;
  auto& list = m_pParent->m_listChildren;
  list.splice(list.end(), list, std::find(list.begin(), list.end(), this));
}

// It recurses through held children; e.g. an unpressed panel whose child is dragging returns 1.
int CZqUIPanel::_ReleasePress() {
  int changed = m_bPressed || m_bDragging;
  m_bPressed = 0;
  m_bDragging = 0;
  m_dwRepeatTime = 0;
  m_dwPressCount = 0;
  for (CZqUIPanel* c : m_listChildren) changed |= c->_ReleasePress();
  return changed;
}

// ---- state queries ----

int CZqUIPanel::IsVisible() const {
  // A parentless panel counts as visible whatever its own flag says, while IsEnable still uses its
  // own flag.
  if (!m_pParent) return 1;
  return m_bVisible && m_pParent->IsVisible() ? 1 : 0;
}

int CZqUIPanel::IsEnable() const {
  if (!m_pParent) return m_bEnabled;
  return m_bEnabled && m_pParent->IsEnable() ? 1 : 0;
}

int CZqUIPanel::IsWorking() const { return m_pParent ? m_pParent->IsWorking() : 1; }

const char* CZqUIPanel::GetSoundTouch() const { return m_pSoundTouch ? m_pSoundTouch->GetKey() : nullptr; }

const char* CZqUIPanel::GetSoundTClick() const { return m_pSoundClick ? m_pSoundClick->GetKey() : nullptr; }

// ---- setters ----

void CZqUIPanel::SetVisible(int visible) {
  m_bVisible = visible;
  // Hiding releases presses below too; showing changes nothing else.
  if (!visible && _ReleasePress()) UpdateState();
}

void CZqUIPanel::SetEnable(int enable) {
  // Disabling an already disabled but pressed panel still runs UpdateState because of the release.
  const int changed = m_bEnabled != enable;
  m_bEnabled = enable;
  int released = 0;
  if (!enable) {
    m_bTouched = 0;
    released = _ReleasePress();
  }
  if (changed || released) UpdateState();
}

void CZqUIPanel::SetFocus() {
  // Every ancestor is marked focused too; no other panel's focus is cleared here.
  for (CZqUIPanel* p = this; p; p = p->m_pParent) p->m_bFocus = 1;
}

void CZqUIPanel::SetChecked(int checked) {
  m_bChecked = checked;
  UpdateState();
}

#ifndef ZQ_OLDER_BUILD
// These value setters change flags without calling UpdateState.
void CZqUIPanel::SetVisibleValue(int visible) {
  m_bVisible = visible;
  if (!visible) _ReleasePress();
}

void CZqUIPanel::SetEnableValue(int enable) {
  m_bEnabled = enable;
  if (!enable) _ReleasePress();
}

void CZqUIPanel::SetCheckedValue(int checked) {
  m_bChecked = checked;
  // Checked and pressed exclude each other only when the new value is exactly 1.
  if (checked == 1) m_bPressed = 0;
}

void CZqUIPanel::SetPressValue(int pressed) {
  m_bPressed = pressed;
  if (pressed == 1) m_bChecked = 0;
}

void CZqUIPanel::SetTouch(int touched) {
  m_bTouched = touched;
  // A touch value of 1 re-enables the panel, while any nonzero value plays the touch sound.
  if (touched == 1) m_bEnabled = 1;
  if (touched && m_pSoundTouch) m_pSoundTouch->Play();
  UpdateState();
}

void CZqUIPanel::SetUIValue(int visible, int enabled, int touched, int checked, int pressed) {
  m_bVisible = visible;
  m_bEnabled = enabled;
  m_bTouched = touched;
  m_bChecked = checked;
  m_bPressed = pressed;
  // The panel's own pressed flag stays as passed; only its dragging and its children's presses are
  // cleared.
  if (!visible || !enabled) {
    m_bDragging = 0;
    for (CZqUIPanel* c : m_listChildren) c->_ReleasePress();
  }
}

void CZqUIPanel::SetTouchValue(int touched) { m_bTouched = touched; }
#endif

void CZqUIPanel::SetBackLayer(int backLayer) {
  // A panel whose parent is off the back layer cannot be on it.
  m_bBackLayer = (m_pParent && !m_pParent->m_bBackLayer) ? 0 : backLayer;
}

void CZqUIPanel::SetSize(const SScreenPoint& size) { m_rect = SScreenRect(m_rect.top_left(), size); }

void CZqUIPanel::SetPosition(const SScreenPoint& topLeft) { m_rect = SScreenRect(topLeft, m_rect.size()); }

// The current touch flag is passed to OnTouch again after the image changes.
void CZqUIPanel::SetImageNormal(const char* description) {
  SetImage("normal", description);
  OnTouch(m_bTouched);
}

void CZqUIPanel::SetImageNormalTouch(const char* description) {
  SetImage("normal_touch", description);
  OnTouch(m_bTouched);
}

namespace {
void BindAnimation(CZqAnimation& a, CZqEngine* engine, const char* description) {
  a.SetZqEngine(engine);
  a.Create(description ? description : "");
}
}  // namespace

void CZqUIPanel::SetImagePress(const char* d) { BindAnimation(m_aniPress, m_pEngine, d); }
void CZqUIPanel::SetImagePressTouch(const char* d) { BindAnimation(m_aniPressTouch, m_pEngine, d); }
void CZqUIPanel::SetImageSense(const char* d) { BindAnimation(m_aniSense, m_pEngine, d); }
void CZqUIPanel::SetImageDisable(const char* d) { BindAnimation(m_aniDisable, m_pEngine, d); }

void CZqUIPanel::SetImage(const char* which, const char* description) {
  if (!which) return;
  // Names other than "normal" and "normal_touch" are ignored.
  if (std::strcmp(which, "normal") == 0)
    BindAnimation(m_aniNormal, m_pEngine, description);
  else if (std::strcmp(which, "normal_touch") == 0)
    BindAnimation(m_aniNormalTouch, m_pEngine, description);
}

void CZqUIPanel::SetSoundTouch(const char* name) {
  // The panel deletes the sound object it held before looking up the new one; without an engine it
  // holds none.
  delete m_pSoundTouch;
  m_pSoundTouch = m_pEngine ? m_pEngine->FindSound(name) : nullptr;
}

void CZqUIPanel::SetSoundClick(const char* name) {
  delete m_pSoundClick;
  m_pSoundClick = m_pEngine ? m_pEngine->FindSound(name) : nullptr;
}

void CZqUIPanel::SetFont() {
  if (m_hFont) DeleteObject(m_hFont);
  m_hFont = CZqFunc::Font_QuickCreateFont(m_font);
}

void CZqUIPanel::Cleanup() {
  if (m_pHolder) m_pHolder->DelSubPanel(this);
  m_pCurrent = nullptr;
  // Each child is detached before deletion, so the child's own Cleanup finds no holder and leaves
  // this list alone mid-loop.
  while (!m_listChildren.empty()) {
    CZqUIPanel* child = m_listChildren.front();
    m_listChildren.pop_front();
    child->_SetIntoList(nullptr);
    delete child;
  }
  // Created panels that are not held and not yet created stay in the list for the destructor to
  // hand off.
  _DropCreated(0);
  for (CZqAnimation* a :
       {&m_aniNormal, &m_aniNormalTouch, &m_aniPress, &m_aniPressTouch, &m_aniDisable, &m_aniSense})
    a->Cleanup();
  delete m_pSoundTouch;
  delete m_pSoundClick;
  m_pSoundTouch = m_pSoundClick = nullptr;
  if (m_hFont) DeleteObject(m_hFont);
  m_hFont = nullptr;
  m_texCaption.Cleanup();
  m_dwRepeatTime = 0;
  m_dwPressCount = 0;
}
