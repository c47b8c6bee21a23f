#pragma once

#include <string>
#include <string_view>

namespace corvanel::app::win32 {

// UTF-8, as the shared texts are written, to what the wide calls take.
std::wstring Widen(std::string_view text);
// What the wide calls give back, as UTF-8.
std::string ToUtf8(std::wstring_view text);

}  // namespace corvanel::app::win32
