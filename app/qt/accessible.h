#pragma once

namespace corvanel::qt {

// What assistive tools find in the clock's window: a frame named with its
// title and described with the date and time of the minute, holding the menu
// bar, the watch as an image named with the time, and Label1 as a link while
// it is shown. Call once the application exists, before the window is made.
void InstallAccessibleObjects();

}  // namespace corvanel::qt
