/*
 * Answers assistive tools for the clock window as one COM object whose parts, the watch and the
 * link, are plain child numbers. The window pushes texts and link state in through SetTimeTexts
 * and SetLink; the getters answer from those copies, and ask the system for the title, focus and
 * geometry. Child turns a tool's VARIANT into a valid number or -1, and the methods that take one
 * build on it. Disconnect clears window_, while the object itself lives on until its last
 * reference is released.
 */
#include "app/win32/accessible.h"

#include <utility>

namespace corvanel::app::win32 {
namespace {

// A text for a tool: S_FALSE with no string where there is none to give.
HRESULT Text(const std::wstring& text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  // The caller owns the string and frees it with SysFreeString.
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT Number(LONG value, VARIANT* out) {
  if (out == nullptr) return E_POINTER;
  // VariantInit, not VariantClear: an out parameter may arrive uninitialised, and clearing it
  // could free a garbage pointer.
  VariantInit(out);
  out->vt = VT_I4;
  out->lVal = value;
  return S_OK;
}

// S_FALSE is a success code, so the tool reads the empty VARIANT as "none" and not as an error.
HRESULT Nothing(VARIANT* out) {
  if (out == nullptr) return E_POINTER;
  VariantInit(out);
  return S_FALSE;
}

}  // namespace

WatchAccessible::WatchAccessible(HWND window, UINT followMessage) : window_(window), followMessage_(followMessage) {}

void WatchAccessible::SetTimeTexts(std::wstring watchName, std::wstring description) {
  watchName_ = std::move(watchName);
  description_ = std::move(description);
}

void WatchAccessible::SetLink(bool shown, RECT rect, std::wstring text, std::wstring address) {
  // This flag alone decides whether child 2 exists; the rectangle and texts are stored either way.
  linkShown_ = shown;
  linkRect_ = rect;
  linkText_ = std::move(text);
  linkAddress_ = std::move(address);
}

// The upper bound moves with the link: 2 is valid while it is shown and gives -1 while it is
// hidden. After Disconnect every number gives -1, so callers that test the result need no window
// check of their own.
LONG WatchAccessible::Child(const VARIANT& child) const {
  if (window_ == nullptr || child.vt != VT_I4) return -1;
  return child.lVal >= CHILDID_SELF && child.lVal <= LastChild() ? child.lVal : -1;
}

// ---------------------------------------------------------------------------
// IUnknown, IDispatch

HRESULT WatchAccessible::QueryInterface(REFIID riid, void** object) {
  if (object == nullptr) return E_POINTER;
  // The three interfaces form one inheritance chain, so a single pointer serves them all.
  if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IAccessible)) {
    *object = static_cast<IAccessible*>(this);
    // The pointer handed out carries its own reference, which the tool must release.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG WatchAccessible::AddRef() { return ++references_; }

// The count starts at 1 for the creator, so the object goes only when the creator and every tool
// have let go. No member may be touched after the delete, hence the local copy of the count.
ULONG WatchAccessible::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT WatchAccessible::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT WatchAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  // The out pointer is cleared even though the call fails, so the caller is not left with a stale
  // one.
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT WatchAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT WatchAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

// ---------------------------------------------------------------------------
// IAccessible

HRESULT WatchAccessible::get_accParent(IDispatch** parent) {
  if (parent == nullptr) return E_POINTER;
  *parent = nullptr;
  if (window_ == nullptr) return RPC_E_DISCONNECTED;
  // The system's object for the window, frame and all.
  return AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                    reinterpret_cast<void**>(parent));
}

HRESULT WatchAccessible::get_accChildCount(LONG* count) {
  if (count == nullptr) return E_POINTER;
  if (window_ == nullptr) return RPC_E_DISCONNECTED;
  *count = LastChild();
  return S_OK;
}

HRESULT WatchAccessible::get_accChild(VARIANT child, IDispatch** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // The watch and the link are parts of this object, not objects of their own.
  return Child(child) > CHILDID_SELF ? S_FALSE : E_INVALIDARG;
}

HRESULT WatchAccessible::get_accName(VARIANT child, BSTR* name) {
  switch (Child(child)) {
    case CHILDID_SELF: {
      // Room for 255 characters and the terminator; GetWindowTextW cuts a longer title to fit.
      wchar_t title[256] = {};
      GetWindowTextW(window_, title, 256);
      return Text(title, name);
    }
    case kWatch:
      return Text(watchName_, name);
    case kLink:
      return Text(linkText_, name);
    default:
      return E_INVALIDARG;
  }
}

HRESULT WatchAccessible::get_accValue(VARIANT child, BSTR* value) {
  const LONG id = Child(child);
  // A bad child is an error, while a valid child without a value gets S_FALSE from Text; the two
  // cases stay distinct here and in the getters below.
  if (id < 0) return E_INVALIDARG;
  // A link's value is the address it leads to.
  return Text(id == kLink ? linkAddress_ : std::wstring(), value);
}

HRESULT WatchAccessible::get_accDescription(VARIANT child, BSTR* description) {
  const LONG id = Child(child);
  if (id < 0) return E_INVALIDARG;
  return Text(id == CHILDID_SELF ? description_ : std::wstring(), description);
}

HRESULT WatchAccessible::get_accRole(VARIANT child, VARIANT* role) {
  switch (Child(child)) {
    case CHILDID_SELF:
      return Number(ROLE_SYSTEM_CLIENT, role);
    case kWatch:
      return Number(ROLE_SYSTEM_GRAPHIC, role);
    case kLink:
      return Number(ROLE_SYSTEM_LINK, role);
    default:
      return E_INVALIDARG;
  }
}

HRESULT WatchAccessible::get_accState(VARIANT child, VARIANT* state) {
  switch (Child(child)) {
    case CHILDID_SELF:
      // GetFocus answers for the calling thread's message queue, so this relies on the call
      // running on the window's own thread.
      return Number(STATE_SYSTEM_FOCUSABLE | (GetFocus() == window_ ? STATE_SYSTEM_FOCUSED : 0), state);
    case kWatch:
      return Number(STATE_SYSTEM_READONLY, state);
    case kLink:
      return Number(STATE_SYSTEM_LINKED, state);
    default:
      return E_INVALIDARG;
  }
}

HRESULT WatchAccessible::get_accHelp(VARIANT child, BSTR* help) {
  return Child(child) < 0 ? E_INVALIDARG : Text({}, help);
}

HRESULT WatchAccessible::get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) {
  // -1 stands for no help topic; it is set before the child is checked, and a null topic is
  // accepted.
  if (topic != nullptr) *topic = -1;
  return Child(child) < 0 ? E_INVALIDARG : Text({}, file);
}

HRESULT WatchAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  return Child(child) < 0 ? E_INVALIDARG : Text({}, shortcut);
}

HRESULT WatchAccessible::get_accFocus(VARIANT* child) {
  if (window_ == nullptr) return RPC_E_DISCONNECTED;
  // Focus is reported on the client as a whole, never on the watch or the link.
  return GetFocus() == window_ ? Number(CHILDID_SELF, child) : Nothing(child);
}

HRESULT WatchAccessible::get_accSelection(VARIANT* children) {
  if (window_ == nullptr) return RPC_E_DISCONNECTED;
  return Nothing(children);
}

HRESULT WatchAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
  const LONG id = Child(child);
  if (id < 0) return E_INVALIDARG;
  return Text(id == kLink ? L"Jump" : L"", action);
}

HRESULT WatchAccessible::accSelect(LONG, VARIANT child) {
  // A valid child still gets an error, because none of the parts can be selected.
  return Child(child) < 0 ? E_INVALIDARG : DISP_E_MEMBERNOTFOUND;
}

HRESULT WatchAccessible::accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) {
  // All four pointers are checked before anything is written, so a failing call leaves no partial
  // result.
  if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
  const LONG id = Child(child);
  if (id < 0) return E_INVALIDARG;
  RECT r{};
  if (id == kLink) {
    r = linkRect_;
  } else {
    // The client area and the watch share one rectangle, because the watch counts as filling the
    // client.
    GetClientRect(window_, &r);
  }
  // Only the corner needs converting, since the size is the same in both systems. With the client
  // origin at screen (300, 100), a link at left 10, top 200, right 90, bottom 216 gives 310, 300,
  // 80 and 16.
  POINT origin{r.left, r.top};
  ClientToScreen(window_, &origin);
  *left = origin.x;
  *top = origin.y;
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return S_OK;
}

HRESULT WatchAccessible::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
  const LONG from = Child(start);
  if (from < 0) return E_INVALIDARG;
  // Stays -1 for a direction not handled below or a step past either end, and the tool then gets
  // an empty result.
  LONG to = -1;
  if (from == CHILDID_SELF) {
    if (direction == NAVDIR_FIRSTCHILD) to = kWatch;
    if (direction == NAVDIR_LASTCHILD) to = LastChild();
  } else {
    // With the link shown, next from 1 gives 2 and next from 2 gives nothing; with it hidden, next
    // from 1 gives nothing as well.
    if (direction == NAVDIR_NEXT && from < LastChild()) to = from + 1;
    if (direction == NAVDIR_PREVIOUS && from > kWatch) to = from - 1;
  }
  return to > CHILDID_SELF ? Number(to, end) : Nothing(end);
}

HRESULT WatchAccessible::accHitTest(LONG x, LONG y, VARIANT* child) {
  if (window_ == nullptr) return RPC_E_DISCONNECTED;
  POINT at{x, y};
  ScreenToClient(window_, &at);
  RECT client{};
  GetClientRect(window_, &client);
  // The link lies over the watch.
  if (linkShown_ && PtInRect(&linkRect_, at)) return Number(kLink, child);
  // PtInRect leaves out the right and bottom edges: in a client 200 wide, x = 199 hits the watch
  // and x = 200 does not.
  if (PtInRect(&client, at)) return Number(kWatch, child);
  return Nothing(child);
}

HRESULT WatchAccessible::accDoDefaultAction(VARIANT child) {
  const LONG id = Child(child);
  if (id < 0) return E_INVALIDARG;
  // The client and the watch are valid children but have no action to run.
  if (id != kLink) return DISP_E_MEMBERNOTFOUND;
  // Posted: the tool's call returns before the window opens the site, or
  // shows a box that would hold the call until it closes.
  return PostMessageW(window_, followMessage_, 0, 0) ? S_OK : E_FAIL;
}

HRESULT WatchAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }

HRESULT WatchAccessible::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }

}  // namespace corvanel::app::win32
