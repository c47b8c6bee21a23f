#pragma once

#include <string_view>

namespace corvanel::qt {

// Hands `url` to its scheme's default handler through GIO and waits until the
// handler has started. No shell or script sits between, so "no handler" comes
// back as false rather than as a browser that never appears.
bool OpenWithDefaultHandler(std::string_view url);

}  // namespace corvanel::qt
