/*
 * Scales design lengths to a screen's density and places the label with them.
 */
#include "app/layout.h"

namespace corvanel::app {

int ScaleToDpi(int designPixels, int dpi) {
  const long long scaled = static_cast<long long>(designPixels) * dpi;
  const long long half = kDesignDpi / 2;
  // For 3 at 144 DPI, (432 + 48) / 96 gives 5.
  return static_cast<int>(scaled >= 0 ? (scaled + half) / kDesignDpi : (scaled - half) / kDesignDpi);
}

render::Point LabelPlace(int areaHeight, int dpi) {
  return {ScaleToDpi(8, dpi), areaHeight - ScaleToDpi(kDesignSide - 296, dpi)};
}

}  // namespace corvanel::app
