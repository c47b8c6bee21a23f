#pragma once

#include <string_view>

namespace corvanel::qt {

// The session bus address the program gives itself when the desktop has no
// session bus: of no known kind, so a connection fails instead of starting
// a bus. Launched handlers do not inherit it.
inline constexpr char kNoSessionBus[] = "disabled:";

// Hands `url` to the desktop's default handler for its scheme, through GIO,
// and waits until the handler has been started. No shell and no script sit
// in between, so "no handler" comes back as false instead of a browser that
// never appears.
bool OpenWithDefaultHandler(std::string_view url);

}  // namespace corvanel::qt
