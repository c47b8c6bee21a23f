#pragma once

// Kept free of Qt's headers: GIO's opener includes it.

namespace corvanel::qt {

// With no session bus to talk to, the program gives itself, for its whole
// life, an address of no known kind: a connection then fails instead of
// D-Bus starting a bus and leaving its address in the home directory.
// Before the application object is made.
void KeepFromStartingSessionBus();

// Whether the session bus address is that one; a program the clock starts
// is not handed it, and finds its own bus or starts one.
bool SessionBusKeptAway();

}  // namespace corvanel::qt
