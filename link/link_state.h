#pragma once

#include <cstdint>

namespace corvanel::link {

// The link label's life: shown after each activation for the rest of the
// current minute and the whole next one, then gone for good. A rollover is
// a tick whose second is below the previous tick's, so a late tick that
// skips from 58 to 00 still counts and a repeated second does not.
class LinkState {
 public:
  // The window was activated at `second`: the label's time starts again.
  void Activate(uint16_t second) {
    PrevSec = second;
    FirstWrap = true;
  }

  // One tick's second. Returns true on the tick that hides the label.
  bool Rollover(uint16_t second) {
    bool hide = false;
    // Both tests see the same, not yet updated PrevSec, and the first reads
    // FirstWrap before the second can clear it: one action per tick at most.
    if (PrevSec > second && !FirstWrap && !hidden_) {
      hidden_ = true;
      hide = true;
    }
    if (PrevSec > second && FirstWrap) FirstWrap = false;
    PrevSec = second;
    return hide;
  }

  bool LabelVisible() const { return !hidden_; }

  uint16_t PrevSec = 0;     // the previous tick's second, or the last activation's
  bool FirstWrap = false;   // from an activation until the first rollover after it

 private:
  bool hidden_ = false;  // nothing shows the label again once it has gone
};

// The label's font size in points for the main window's outer width:
// width div 32 + 1, kept within 8..12.
int LabelFontSize(int outerWidth);

}  // namespace corvanel::link
