/*
 * Sizes the label by integer division: width 320 gives 11, 400 clamps to 12.
 */
#include "link/link_state.h"

#include <algorithm>

namespace corvanel::link {

int LabelFontSize(int outerWidth) { return std::clamp(outerWidth / 32 + 1, 8, 12); }

}  // namespace corvanel::link
