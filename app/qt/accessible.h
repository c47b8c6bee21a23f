#pragma once

namespace corvanel::qt {

// For assistive tools, a frame named with the title, described with the minute's
// date and time, holding the menu bar, the watch (an image named with the time)
// and Label1 as a link while shown. Call after the application, before the window.
void InstallAccessibleObjects();

}  // namespace corvanel::qt
