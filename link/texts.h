#pragma once

#include <string>

namespace corvanel::link {

inline constexpr char kAppTitle[] = "Corvanel";
inline constexpr char kMenuCaption[] = "&About";
inline constexpr char kAboutCommandCaption[] = "About &Corvanel";
inline constexpr char kAboutBoxTitle[] = "Information";
inline constexpr char kBrowserFailure[] =
    "Unable to start web browser. Make sure you have it properly set-up on your system.";

// "&Visit " and the site's name.
std::string VisitCommandCaption();

// Five spaces and the name, the notice, two spaces and the address as the
// label shows it; lines separated by a line feed, none at the end.
std::string AboutText();

}  // namespace corvanel::link
