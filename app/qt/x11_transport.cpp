#include "app/qt/x11_transport.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <xcb/xcb.h>

#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QTransform>
#include <QWidget>
#include <QWindow>

#include "app/qt/watch_area.h"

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
// most this many words, so the server copies only the rectangle's columns.
constexpr uint32_t kBandWords = 16384;

// Sends the part `r` of `image` to `drawable` at the same place, as many
// rows as one request may carry: whole rows straight from the image's
// memory, the columns of a narrower rectangle through `band`.
void PutRect(xcb_connection_t* connection, xcb_drawable_t drawable, xcb_gcontext_t gc, uint8_t depth,
             uint32_t maxWords, const QImage& image, const QRect& r, uint32_t* band) {
  const auto width = static_cast<uint32_t>(r.width());
  const bool wholeRows = r.width() == image.width() && image.bytesPerLine() == r.width() * 4;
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

}  // namespace

std::unique_ptr<X11Transport> X11Transport::For(QWidget& area) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return nullptr;
  const auto id = static_cast<xcb_window_t>(area.window()->winId());
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  if (geometry == nullptr) return nullptr;
  const uint8_t depth = geometry->depth;
  std::free(geometry);
  if (depth != 24 || !WordsOf32Bits(connection, depth)) return nullptr;
  return std::unique_ptr<X11Transport>(new X11Transport(area, connection, id, depth));
}

X11Transport::X11Transport(QWidget& area, void* connection, uint32_t id, uint8_t depth)
    : area_(area), connection_(connection), id_(id), depth_(depth), band_(new uint32_t[kBandWords]) {
  auto* c = static_cast<xcb_connection_t*>(connection_);
  gc_ = xcb_generate_id(c);
  xcb_create_gc(c, gc_, id_, 0, nullptr);
  maxWords_ = PutImageWords(c);
}

X11Transport::~X11Transport() { xcb_free_gc(static_cast<xcb_connection_t*>(connection_), gc_); }

void X11Transport::SetMapBackground(const QImage& picture) {
  auto* c = static_cast<xcb_connection_t*>(connection_);
  if (picture.format() != QImage::Format_RGB32 || picture.isNull() || picture.width() > UINT16_MAX ||
      picture.height() > UINT16_MAX)
    return;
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

void X11Transport::ClearMapBackground() {
  if (!background_) return;
  background_ = false;
  auto* c = static_cast<xcb_connection_t*>(connection_);
  const uint32_t none = XCB_BACK_PIXMAP_NONE;
  xcb_change_window_attributes(c, id_, XCB_CW_BACK_PIXMAP, &none);
  xcb_flush(c);
}

std::optional<LentPicture> X11Transport::Lend(render::Size size, render::Rect damaged) {
  QWidget& window = *area_.window();
  QBackingStore* store = window.backingStore();
  const QWindow* handle = window.windowHandle();
  if (store == nullptr || handle == nullptr || !handle->isExposed()) return std::nullopt;
  // The store stays the frame on show: it counts the watch area as painted
  // and not yet sent, so an expose sends it from there again. The same
  // single rectangle each tick costs its record of that nothing to add.
  const QRect area = area_.geometry();
  // Made again only when the area moves: a region of a rectangle allocates.
  if (storeArea_.boundingRect() != area) storeArea_ = QRegion(area);
  store->beginPaint(storeArea_);
  QPaintDevice* device = store->paintDevice();
  const qreal scale = device->devicePixelRatio();
  const qreal ratio = area_.devicePixelRatio();
  WatchArea watch =
      WatchAreaOf(device, QTransform(scale, 0, 0, scale, area.x() * scale, area.y() * scale), ratio, size);
  if (watch.bmpWork.Width() == 0) {
    store->endPaint();
    return std::nullopt;
  }
  store_ = store;
  image_ = static_cast<const QImage*>(device);
  origin_ = watch.origin;
  lent_ = watch.bmpWork.Bounds();
  return LentPicture{std::move(watch.bmpWork), damaged, damaged, image_->format(), ratio};
}

void X11Transport::Send(render::Rect changed) {
  std::exchange(store_, nullptr)->endPaint();
  const render::Rect r = render::Intersect(changed, lent_);
  if (r.Empty()) return;
  auto* c = static_cast<xcb_connection_t*>(connection_);
  PutRect(c, id_, gc_, depth_, maxWords_, *image_,
          QRect(r.left + origin_.x(), r.top + origin_.y(), r.Width(), r.Height()), band_.get());
  xcb_flush(c);
}

}  // namespace corvanel::qt
