/*
 * Fills the caller's registry with the engine's component types, one add call for each in a fixed
 * order, and keeps no state itself; a type missing from the list is not registered by this call.
 */
#include "engine/core/core_types.h"

#include "platform/gloam.h"

namespace gloam {

void registerCoreTypes(TypeRegistry& t) {
    t.add<Transform>();
    t.add<Camera>();
    t.add<Light>();
    t.add<MeshRenderer>();
    t.add<Environment>();
    t.add<Water>();
    t.add<Animation>();
    t.add<Animator>();
    t.add<Antialiasing>();
    t.add<Bloom>();
    t.add<BloomAndFlares>();
    t.add<ColorCorrectionCurves>();
    t.add<ColorCorrectionLookup>();
    t.add<ColorCorrectionRamp>();
    t.add<GlobalFog>();
    t.add<CameraMotionBlur>();
    t.add<SunShafts>();
    t.add<Fisheye>();
    t.add<VignetteAndChromaticAberration>();
    t.add<NightVision>();
}

}  // namespace gloam
