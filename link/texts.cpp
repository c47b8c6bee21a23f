/*
 * Joins fixed captions and site constants into strings built afresh on each call.
 */
#include "link/texts.h"

#include "link/site.h"

namespace corvanel::link {

std::string VisitCommandCaption() { return std::string("&Visit ") + kSiteName; }

std::string AboutText() {
  return std::string("     ") + kAppTitle + "\n\n" + kNotice + "\n\n  " + kSiteLabel;
}

}  // namespace corvanel::link
