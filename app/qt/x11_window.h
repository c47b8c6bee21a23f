#pragma once

#include <cstdint>
#include <memory>

#include <QRect>

#include "render/frame.h"

class QImage;
class QWidget;

namespace corvanel::qt {

// The X11 fast path beside the toolkit's paint cycle: a tick's rectangle is
// drawn into the backing store and goes to the window in one PutImage (the toolkit would
// paint and upload in five requests); the first picture is shown at the map.
class X11FastPath {
 public:
  // For `window`'s native window; null off X11 or for a window whose pixel
  // layout it does not know (a window with alpha among them).
  static std::unique_ptr<X11FastPath> For(QWidget& window);
  ~X11FastPath();
  X11FastPath(const X11FastPath&) = delete;
  X11FastPath& operator=(const X11FastPath&) = delete;

  // Before the window is first shown: its picture now becomes its X
  // background, so the server shows it at the map, before the first expose.
  void SetMapBackground();
  // Once the toolkit has painted the window: a background would show its
  // stale picture in every area a resize uncovers.
  void ClearMapBackground();

  // Draws `damaged` of `frame` into the backing store where the watch area
  // `area` (logical, starting on a whole device pixel) shows it, and sends
  // those rows to the window. False where the store cannot take it.
  bool Present(const render::Frame& frame, render::Rect damaged, const QRect& area);

 private:
  X11FastPath(QWidget& window, void* connection, uint32_t id, uint8_t depth);

  QWidget& window_;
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
