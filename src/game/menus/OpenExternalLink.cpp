#include "game/menus/OpenExternalLink.h"

namespace gloam {

// The system opens http and https addresses only; anything else is refused there and logged.
void OpenExternalLink::OpenLink() {
    system().openURL(Link);
}

void OpenExternalLink::reflect(Fields<OpenExternalLink>& f) {
    f.field("Link", &OpenExternalLink::Link);
    f.op("OpenLink", &OpenExternalLink::OpenLink);
}

}  // namespace gloam
