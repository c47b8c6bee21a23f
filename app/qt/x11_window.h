#pragma once

#include <cstdint>
#include <memory>

class QImage;
class QRect;
class QWidget;

namespace corvanel::qt {

// The X11 fast path beside the toolkit's paint cycle: a rectangle of the
// backing store goes to the window in one PutImage, where the toolkit
// would paint and upload it again; the first picture is shown at the map.
class X11FastPath {
 public:
  // For `window`'s native window; null off X11 or for a window whose pixel
  // layout it does not know (a window with alpha among them).
  static std::unique_ptr<X11FastPath> For(QWidget& window);
  ~X11FastPath();
  X11FastPath(const X11FastPath&) = delete;
  X11FastPath& operator=(const X11FastPath&) = delete;

  // Before the window is first shown: `picture` of it (32-bit words) becomes
  // its X background, so the server shows it at the map, before the first expose.
  void SetMapBackground(const QImage& picture);
  // Once the toolkit has painted the window: a background would show its
  // stale picture in every area a resize uncovers.
  void ClearMapBackground();

  // Sends the part `r` (device pixels) of `picture`, the window's picture
  // of 32-bit words, to the same place in the window.
  void Send(const QImage& picture, const QRect& r);

 private:
  X11FastPath(void* connection, uint32_t id, uint8_t depth);

  void* connection_;  // xcb_connection_t, kept out of this header
  uint32_t id_;
  uint32_t gc_ = 0;
  uint8_t depth_;
  uint32_t maxWords_ = 0;
  bool background_ = false;
  // A rectangle's rows end to end; its pages are touched only as used.
  std::unique_ptr<uint32_t[]> band_;
};

}  // namespace corvanel::qt
