#include "render/canvas.h"

namespace corvanel::render {

void Canvas::LineTo(int32_t x, int32_t y) { position_ = {x, y}; }
void Canvas::Polygon(std::span<const Point>) {}
void Canvas::Ellipse(int32_t, int32_t, int32_t, int32_t) {}
void Canvas::BitBlt(int32_t, int32_t, int32_t, int32_t, const Surface&, int32_t, int32_t) {}
void Canvas::StretchBlt(int32_t, int32_t, int32_t, int32_t, const Surface&, int32_t, int32_t, int32_t,
                        int32_t) {}

}  // namespace corvanel::render
