#include "app/qt/x11_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <xcb/xcb.h>

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include "app/qt/watch_part.h"

namespace corvanel::qt {
namespace {

xcb_connection_t* Connection() {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

// Whether the server keeps pixels of `depth` as 32-bit little-endian words,
// the layout of a 32-bit QImage.
bool WordsOf32Bits(xcb_connection_t* connection, uint8_t depth) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats))
    if (formats.data->depth == depth) return formats.data->bits_per_pixel == 32;
  return false;
}

// The largest PutImage payload the server takes, in 4-byte words: its
// request limit less the request's header.
uint32_t PutImageWords(xcb_connection_t* connection) {
  return std::max<uint32_t>(xcb_get_maximum_request_length(connection), 64) - 6;
}

// The rows of a narrower rectangle go to the server through a band of at
// most this many words: the server copies only the rectangle's columns,
// where whole rows cost it a millisecond a minute more.
constexpr uint32_t kBandWords = 16384;

// Sends the part `r` of `image` to `drawable` at the same place, as many
// rows as one request may carry: whole rows straight from the image's
// memory, the columns of a narrower rectangle through `band`.
void PutRect(xcb_connection_t* connection, xcb_drawable_t drawable, xcb_gcontext_t gc, uint8_t depth,
             uint32_t maxWords, const QImage& image, const QRect& r, uint32_t* band) {
  const auto width = static_cast<uint32_t>(r.width());
  const bool wholeRows = r.width() == image.width();
  const uint32_t words = wholeRows ? maxWords : std::min(maxWords, kBandWords);
  const int rowsPerRequest = static_cast<int>(std::max<uint32_t>(1, words / width));
  for (int top = r.top(); top <= r.bottom(); top += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, r.bottom() + 1 - top);
    const uint8_t* data = image.constScanLine(top);
    if (!wholeRows) {
      for (int y = 0; y < rows; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(top + y)) + r.left();
        std::copy(row, row + width, band + static_cast<size_t>(width) * static_cast<size_t>(y));
      }
      data = reinterpret_cast<const uint8_t*>(band);
    }
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, static_cast<uint16_t>(width),
                  static_cast<uint16_t>(rows), static_cast<int16_t>(r.left()), static_cast<int16_t>(top), 0, depth,
                  width * 4 * static_cast<uint32_t>(rows), data);
  }
}

// A 32-bit picture whose rows follow each other with no padding.
bool PlainWords(const QImage& image) {
  return (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied) &&
         image.bytesPerLine() == image.width() * 4 && image.width() <= UINT16_MAX && image.height() <= UINT16_MAX;
}

}  // namespace

std::unique_ptr<X11FastPath> X11FastPath::For(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return nullptr;
  const auto id = static_cast<xcb_window_t>(window.winId());
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  if (geometry == nullptr) return nullptr;
  const uint8_t depth = geometry->depth;
  std::free(geometry);
  if (depth != 24 || !WordsOf32Bits(connection, depth)) return nullptr;
  return std::unique_ptr<X11FastPath>(new X11FastPath(window, connection, id, depth));
}

X11FastPath::X11FastPath(QWidget& window, void* connection, uint32_t id, uint8_t depth)
    : window_(window), connection_(connection), id_(id), depth_(depth), band_(new uint32_t[kBandWords]) {
  auto* c = static_cast<xcb_connection_t*>(connection_);
  gc_ = xcb_generate_id(c);
  xcb_create_gc(c, gc_, id_, 0, nullptr);
  maxWords_ = PutImageWords(c);
}

X11FastPath::~X11FastPath() { xcb_free_gc(static_cast<xcb_connection_t*>(connection_), gc_); }

void X11FastPath::SetMapBackground() {
  auto* c = static_cast<xcb_connection_t*>(connection_);
  const QImage picture = window_.grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (picture.isNull() || !PlainWords(picture)) return;
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_create_pixmap(c, depth_, pixmap, id_, static_cast<uint16_t>(picture.width()),
                    static_cast<uint16_t>(picture.height()));
  PutRect(c, pixmap, gc_, depth_, maxWords_, picture, picture.rect(), band_.get());
  const uint32_t background = pixmap;
  xcb_change_window_attributes(c, id_, XCB_CW_BACK_PIXMAP, &background);
  // The window holds the pixmap as long as it is its background.
  xcb_free_pixmap(c, pixmap);
  xcb_flush(c);
  background_ = true;
}

void X11FastPath::ClearMapBackground() {
  if (!background_) return;
  background_ = false;
  auto* c = static_cast<xcb_connection_t*>(connection_);
  const uint32_t none = XCB_BACK_PIXMAP_NONE;
  xcb_change_window_attributes(c, id_, XCB_CW_BACK_PIXMAP, &none);
  xcb_flush(c);
}

bool X11FastPath::Present(const render::Frame& frame, render::Rect damaged, const QRect& area) {
  QBackingStore* store = window_.backingStore();
  QWindow* handle = window_.windowHandle();
  if (store == nullptr || handle == nullptr || !handle->isExposed()) return false;
  const qreal ratio = window_.devicePixelRatio();
  const auto fits = [ratio](const QPaintDevice* device) {
    return device != nullptr && device->devType() == QInternal::Image &&
           PlainWords(*static_cast<const QImage*>(device)) &&
           static_cast<const QImage*>(device)->devicePixelRatio() == ratio;
  };
  // The store stays the frame on show: it counts the watch area as painted
  // and not yet sent, so an expose sends it from there again. The same
  // single rectangle each tick costs its record of that nothing to add.
  const QPoint origin(static_cast<int>(std::lround(area.x() * ratio)), static_cast<int>(std::lround(area.y() * ratio)));
  store->beginPaint(QRegion(area));
  auto* image = static_cast<QImage*>(store->paintDevice());
  render::Surface part = fits(image) ? WatchPart(*image, origin, frame.GetSize()) : render::Surface{};
  const render::Rect r = render::Intersect(damaged, part.Bounds());
  DrawOpaque(frame, r, part);
  store->endPaint();
  if (part.Width() == 0) return false;
  if (!r.Empty()) {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    PutRect(c, id_, gc_, depth_, maxWords_, *image,
            QRect(r.left + origin.x(), r.top + origin.y(), r.Width(), r.Height()), band_.get());
    xcb_flush(c);
  }
  return true;
}

}  // namespace corvanel::qt
