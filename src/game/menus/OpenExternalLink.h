// A button that opens a web page with the system's handler.
#pragma once

#include "platform/gloam.h"

namespace gloam {

class OpenExternalLink : public Script {
    GLOAM_COMPONENT(OpenExternalLink)
  public:
    std::string Link;

    void OpenLink();
    static void reflect(Fields<OpenExternalLink>& f);
};

}  // namespace gloam
