#pragma once

#include <cstdint>
#include <memory>

#include <QPoint>
#include <QRegion>

#include "app/qt/watch_transport.h"

class QBackingStore;
class QWidget;

namespace corvanel::qt {

// The watch area's way to an X11 window: it lends the area's part of the
// toolkit's backing store, and a rectangle of it goes to the window in one
// PutImage, where the toolkit would paint and upload it again. The first
// picture is shown at the map.
class X11Transport final : public WatchTransport {
 public:
  // For the native window of `area`'s window; null off X11 or for a window
  // whose pixel layout it does not know (a window with alpha among them).
  static std::unique_ptr<X11Transport> For(QWidget& area);
  ~X11Transport() override;

  // Before the window is first shown: `picture` of it (32-bit words) becomes
  // its X background, so the server shows it at the map, before the first expose.
  void SetMapBackground(const QImage& picture);
  // Once the toolkit has painted the window: a background would show its
  // stale picture in every area a resize uncovers.
  void ClearMapBackground();

  // The backing store holds the frame everywhere but `damaged`; none while
  // the window is not exposed or the store holds pictures of another kind.
  std::optional<LentPicture> Lend(render::Size size, render::Rect damaged) override;
  void Send(render::Rect changed) override;

 private:
  X11Transport(QWidget& area, void* connection, uint32_t id, uint8_t depth);

  QWidget& area_;
  void* connection_;  // xcb_connection_t, kept out of this header
  uint32_t id_;
  uint32_t gc_ = 0;
  uint8_t depth_;
  uint32_t maxWords_ = 0;
  bool background_ = false;
  // A rectangle's rows end to end; its pages are touched only as used.
  std::unique_ptr<uint32_t[]> band_;
  QRegion storeArea_;  // the area in the backing store, for its paints past the toolkit
  // The store being painted, from Lend to Send, and where the area's lent words lie in it.
  QBackingStore* store_ = nullptr;
  const QImage* image_ = nullptr;
  QPoint origin_;
  render::Rect lent_;
};

}  // namespace corvanel::qt
