#include "app/qt/x11_window.h"

#include <algorithm>
#include <cstdlib>

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QWidget>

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

std::unique_ptr<X11FastPath> X11FastPath::For(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return nullptr;
  const auto id = static_cast<xcb_window_t>(window.winId());
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  if (geometry == nullptr) return nullptr;
  const uint8_t depth = geometry->depth;
  std::free(geometry);
  if (depth != 24 || !WordsOf32Bits(connection, depth)) return nullptr;
  return std::unique_ptr<X11FastPath>(new X11FastPath(connection, id, depth));
}

X11FastPath::X11FastPath(void* connection, uint32_t id, uint8_t depth)
    : connection_(connection), id_(id), depth_(depth), band_(new uint32_t[kBandWords]) {
  auto* c = static_cast<xcb_connection_t*>(connection_);
  gc_ = xcb_generate_id(c);
  xcb_create_gc(c, gc_, id_, 0, nullptr);
  maxWords_ = PutImageWords(c);
}

X11FastPath::~X11FastPath() { xcb_free_gc(static_cast<xcb_connection_t*>(connection_), gc_); }

void X11FastPath::SetMapBackground(const QImage& picture) {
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

void X11FastPath::ClearMapBackground() {
  if (!background_) return;
  background_ = false;
  auto* c = static_cast<xcb_connection_t*>(connection_);
  const uint32_t none = XCB_BACK_PIXMAP_NONE;
  xcb_change_window_attributes(c, id_, XCB_CW_BACK_PIXMAP, &none);
  xcb_flush(c);
}

void X11FastPath::Send(const QImage& picture, const QRect& r) {
  if (r.isEmpty()) return;
  auto* c = static_cast<xcb_connection_t*>(connection_);
  PutRect(c, id_, gc_, depth_, maxWords_, picture, r, band_.get());
  xcb_flush(c);
}

}  // namespace corvanel::qt
