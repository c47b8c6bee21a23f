#pragma once

namespace corvanel::qt {

// On a desktop that offers both X11 and Wayland, Qt takes Wayland. The
// program stays on X11 there, as it has always run, unless the user names a
// platform (QT_QPA_PLATFORM or -platform); Wayland remains the fallback when
// the X server does not answer. Call before the application object is
// made; returns whether it chose, so the choice can be taken back once the
// platform is up and programs started from the clock do not inherit it.
bool PreferX11();
void ForgetPlatformChoice();

}  // namespace corvanel::qt
