#pragma once

// Kept free of Qt's headers: GIO's opener includes it.

namespace corvanel::qt {

// With no session bus to talk to, gives the process for life an address of no
// known kind, so a connection fails instead of D-Bus starting a bus and leaving
// its address in the home directory. Call before the application object exists.
void KeepFromStartingSessionBus();

// Whether the session bus address is that one; a program the clock starts
// is not handed it, and finds its own bus or starts one.
bool SessionBusKeptAway();

}  // namespace corvanel::qt
