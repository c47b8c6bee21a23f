#pragma once

namespace corvanel::app {

// The delay from a clock reading `milliseconds` into its second to
// `afterSecondMs` past the next one: a one-shot timer re-armed every tick keeps
// to the wall clock instead of drifting with a fixed period.
constexpr int DelayToNextSecond(int milliseconds, int afterSecondMs) { return 1000 - milliseconds + afterSecondMs; }

}  // namespace corvanel::app
