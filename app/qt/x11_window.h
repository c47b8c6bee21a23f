#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class QImage;
class QRect;
class QWidget;

namespace corvanel::qt {

// Pixels straight to a window on the X server, one PutImage a rectangle,
// for what changes every second: the toolkit's own upload goes through a
// server-side copy of the window with five requests where one does.
class WindowUpload {
 public:
  // For `window`'s native window; null off X11 or for a window whose pixel
  // layout it does not know.
  static std::unique_ptr<WindowUpload> For(QWidget& window);
  ~WindowUpload();
  WindowUpload(const WindowUpload&) = delete;
  WindowUpload& operator=(const WindowUpload&) = delete;

  // Whether the window keeps an alpha channel (a 32-bit visual).
  bool HasAlpha() const { return depth_ == 32; }
  // Sends the part `rect` of `image`, a 32-bit picture of the whole window
  // in device pixels, to the same place on the window.
  void Put(const QImage& image, const QRect& rect);

 private:
  WindowUpload(void* connection, uint32_t window, uint8_t depth);

  void* connection_;  // xcb_connection_t, kept out of this header
  uint32_t window_;
  uint32_t gc_ = 0;
  uint8_t depth_;
  uint32_t maxWords_ = 0;
  std::vector<uint32_t> band_;  // one rectangle's rows, end to end
};

// The window's first picture as its X background: the server shows it the
// moment the window manager maps the window, before the toolkit has had
// the first expose and painted, so the window never opens blank. Call after
// the native window exists and before it is shown. Returns whether it was
// set; off X11, or on a screen of a pixel layout it does not know, nothing
// happens.
bool SetMapBackground(QWidget& window);

// Back to no background once the toolkit has painted the window itself: a
// background would show its stale picture in every area a resize uncovers.
void ClearMapBackground(QWidget& window);

}  // namespace corvanel::qt
