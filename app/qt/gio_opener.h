#pragma once

#include <string_view>

namespace corvanel::qt {

// Hands `url` to the desktop's default handler for its scheme, through GIO,
// and waits until the handler has been started. No shell and no script sit
// in between, so "no handler" comes back as false instead of a browser that
// never appears.
bool OpenWithDefaultHandler(std::string_view url);

}  // namespace corvanel::qt
