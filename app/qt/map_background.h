#pragma once

class QWidget;

namespace corvanel::qt {

// The window's first picture as its X background: the server shows it the
// moment the window manager maps the window, before the toolkit has had
// the first expose and painted, so the window never opens blank. Call after
// the native window exists and before it is shown. Returns whether it was
// set; off X11, or on a screen of a pixel layout it does not know, nothing
// happens.
bool SetMapBackground(QWidget& window);

// Back to no background once the toolkit has painted the window itself: a
// background would show its stale picture in every area a resize uncovers.
void ClearMapBackground(QWidget& window);

}  // namespace corvanel::qt
