/*
 * Adds the ad manager's script type to the given registry.
 */
#include "game/register.h"
#include "game/ads/AdmobManager.h"

namespace gloam {

void registerAdsScripts(TypeRegistry& r) {
    r.add<AdmobManager>();
}

}  // namespace gloam
