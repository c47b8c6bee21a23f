#include "app/qt/x11_window.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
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

// The depth of `window` when its pixels are 32-bit words the way a 32-bit
// QImage holds them; 0 otherwise.
uint8_t DepthOf32BitWords(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  if (geometry == nullptr) return 0;
  const uint8_t depth = geometry->depth;
  std::free(geometry);
  return (depth == 24 || depth == 32) && WordsOf32Bits(connection, depth) ? depth : 0;
}

// The largest PutImage payload the server takes, in 4-byte words: its
// request limit less the request's header.
uint32_t PutImageWords(xcb_connection_t* connection) {
  return std::max<uint32_t>(xcb_get_maximum_request_length(connection), 64) - 6;
}

// Sends the part `r` of `image` (32-bit words, `r` inside it) to `drawable`
// at the same place, whole rows at a time, as many as one request may carry;
// `band` holds the rows end to end.
void PutRows(xcb_connection_t* connection, xcb_drawable_t drawable, xcb_gcontext_t gc, uint8_t depth,
             uint32_t maxWords, const QImage& image, const QRect& r, std::vector<uint32_t>& band) {
  const auto width = static_cast<size_t>(r.width());
  const int rowsPerRequest = static_cast<int>(std::max<size_t>(1, maxWords / width));
  for (int top = r.top(); top <= r.bottom(); top += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, r.bottom() + 1 - top);
    band.resize(width * static_cast<size_t>(rows));
    for (int y = 0; y < rows; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(top + y)) + r.left();
      std::copy(row, row + width, band.begin() + static_cast<std::ptrdiff_t>(width * static_cast<size_t>(y)));
    }
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, static_cast<uint16_t>(r.width()),
                  static_cast<uint16_t>(rows), static_cast<int16_t>(r.left()), static_cast<int16_t>(top), 0, depth,
                  static_cast<uint32_t>(band.size() * 4), reinterpret_cast<const uint8_t*>(band.data()));
  }
}

}  // namespace

std::unique_ptr<WindowUpload> WindowUpload::For(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return nullptr;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const uint8_t depth = DepthOf32BitWords(connection, id);
  if (depth == 0) return nullptr;
  return std::unique_ptr<WindowUpload>(new WindowUpload(connection, id, depth));
}

WindowUpload::WindowUpload(void* connection, uint32_t window, uint8_t depth)
    : connection_(connection), window_(window), depth_(depth) {
  auto* c = static_cast<xcb_connection_t*>(connection_);
  gc_ = xcb_generate_id(c);
  xcb_create_gc(c, gc_, window_, 0, nullptr);
  maxWords_ = PutImageWords(c);
}

WindowUpload::~WindowUpload() { xcb_free_gc(static_cast<xcb_connection_t*>(connection_), gc_); }

void WindowUpload::Put(const QImage& image, const QRect& rect) {
  const QRect r = rect & image.rect();
  if (r.isEmpty() || r.width() > UINT16_MAX || r.height() > UINT16_MAX) return;
  auto* c = static_cast<xcb_connection_t*>(connection_);
  PutRows(c, window_, gc_, depth_, maxWords_, image, r, band_);
  xcb_flush(c);
}

bool SetMapBackground(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return false;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const uint8_t depth = DepthOf32BitWords(connection, id);
  if (depth == 0) return false;

  // Opaque words: a 32-bit (translucent-capable) window shows them as they
  // are, a 24-bit one ignores the top byte.
  const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (picture.isNull() || picture.width() > UINT16_MAX || picture.height() > UINT16_MAX) return false;
  const xcb_pixmap_t pixmap = xcb_generate_id(connection);
  xcb_create_pixmap(connection, depth, pixmap, id, static_cast<uint16_t>(picture.width()),
                    static_cast<uint16_t>(picture.height()));
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  xcb_create_gc(connection, gc, pixmap, 0, nullptr);
  std::vector<uint32_t> band;
  PutRows(connection, pixmap, gc, depth, PutImageWords(connection), picture, picture.rect(), band);
  const uint32_t background = pixmap;
  xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &background);
  // The window holds the pixmap as long as it is its background.
  xcb_free_gc(connection, gc);
  xcb_free_pixmap(connection, pixmap);
  xcb_flush(connection);
  return true;
}

void ClearMapBackground(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return;
  const uint32_t none = XCB_BACK_PIXMAP_NONE;
  xcb_change_window_attributes(connection, static_cast<xcb_window_t>(window.winId()), XCB_CW_BACK_PIXMAP, &none);
  xcb_flush(connection);
}

}  // namespace corvanel::qt
