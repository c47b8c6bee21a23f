#pragma once

namespace corvanel::app {

// The delay from a clock reading `milliseconds` into its second to
// `marginMs` past the next one: a one-shot timer re-armed every tick keeps
// to the wall clock instead of drifting with a fixed period.
constexpr int DelayToNextSecond(int milliseconds, int marginMs) { return 1000 - milliseconds + marginMs; }

}  // namespace corvanel::app
