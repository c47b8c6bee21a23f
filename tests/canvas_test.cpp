#include <gtest/gtest.h>

#include "render/canvas.h"

namespace corvanel::render {
namespace {
TEST(Canvas, Placeholder) {}
}  // namespace
}  // namespace corvanel::render
