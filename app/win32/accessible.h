#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>

namespace corvanel::app::win32 {

// The client area for assistive tools, which the window hands out at WM_GETOBJECT
// and keeps told: named with its title, described with the minute's date and time,
// holding the watch, a graphic named with the time, and Label1, a link, while shown.
class WatchAccessible final : public IAccessible {
 public:
  static constexpr LONG kWatch = 1;
  static constexpr LONG kLink = 2;

  // The link's one action posts `followMessage`; the window runs the click on it.
  WatchAccessible(HWND window, UINT followMessage);
  WatchAccessible(const WatchAccessible&) = delete;
  WatchAccessible& operator=(const WatchAccessible&) = delete;

  void SetTimeTexts(std::wstring watchName, std::wstring description);
  // `rect` in client pixels.
  void SetLink(bool shown, RECT rect, std::wstring text, std::wstring address);
  bool LinkShown() const { return linkShown_; }
  // The window is going: every later call from a tool fails.
  void Disconnect() { window_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch: tools call the methods below directly, not by name.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

 private:
  ~WatchAccessible() = default;
  // The child a VARIANT names, CHILDID_SELF included, or -1 if none is there.
  LONG Child(const VARIANT& child) const;
  LONG LastChild() const { return linkShown_ ? kLink : kWatch; }

  ULONG references_ = 1;
  HWND window_;
  const UINT followMessage_;
  std::wstring watchName_;
  std::wstring description_;
  bool linkShown_ = false;
  RECT linkRect_{};
  std::wstring linkText_;
  std::wstring linkAddress_;
};

}  // namespace corvanel::app::win32
