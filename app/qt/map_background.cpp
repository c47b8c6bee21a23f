#include "app/qt/map_background.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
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

}  // namespace

bool SetMapBackground(QWidget& window) {
  xcb_connection_t* connection = Connection();
  if (connection == nullptr) return false;
  const auto id = static_cast<xcb_window_t>(window.winId());
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  if (geometry == nullptr) return false;
  const uint8_t depth = geometry->depth;
  std::free(geometry);
  if ((depth != 24 && depth != 32) || !WordsOf32Bits(connection, depth)) return false;

  // Opaque words: a 32-bit (translucent-capable) window shows them as they
  // are, a 24-bit one ignores the top byte.
  const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (picture.isNull() || picture.width() > UINT16_MAX || picture.height() > UINT16_MAX) return false;
  const auto width = static_cast<uint16_t>(picture.width());
  const auto height = static_cast<uint16_t>(picture.height());

  const xcb_pixmap_t pixmap = xcb_generate_id(connection);
  xcb_create_pixmap(connection, depth, pixmap, id, width, height);
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  xcb_create_gc(connection, gc, pixmap, 0, nullptr);
  // In bands well inside the smallest request size a server must accept.
  const int rowsPerBand = std::max(1, 200'000 / static_cast<int>(picture.bytesPerLine()));
  for (int y = 0; y < height; y += rowsPerBand) {
    const int rows = std::min(rowsPerBand, height - y);
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, static_cast<uint16_t>(rows), 0,
                  static_cast<int16_t>(y), 0, depth, static_cast<uint32_t>(rows * picture.bytesPerLine()),
                  picture.constScanLine(y));
  }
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
