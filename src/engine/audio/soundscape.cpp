/*
 * Reports zones and ambiences to the backend as they switch on and off, and does the zones' box
 * geometry. Each report goes through backendOf, so it is skipped once the host or its backend is
 * gone.
 */
#include "engine/audio/soundscape.h"

#include <cmath>

#include "engine/audio/backend.h"

namespace gloam {

namespace {
AudioBackend* backendOf(const std::weak_ptr<AudioHost>& host) {
    auto h = host.lock();
    return h ? h->backend : nullptr;
}
}  // namespace

bool ReverbZone::contains(Vector3 world) const {
    // In the object's own space size needs no scaling: size.x 3 reaches 1.5 either side of center,
    // faces included.
    const Vector3 p = transform().inverseTransformPoint(world) - center;
    return std::fabs(p.x) <= size.x * 0.5f && std::fabs(p.y) <= size.y * 0.5f &&
           std::fabs(p.z) <= size.z * 0.5f;
}

float ReverbZone::worldVolume() const {
    const Vector3 s = transform().lossyScale();
    return std::fabs(size.x * s.x * size.y * s.y * size.z * s.z);
}

void ReverbZone::onEnable() {
    if (AudioBackend* b = backendOf(host_)) b->zoneOn(*this, true);
}

void ReverbZone::onDisable() {
    if (AudioBackend* b = backendOf(host_)) b->zoneOn(*this, false);
}

void AmbienceLayers::onEnable() {
    if (AudioBackend* b = backendOf(host_)) b->ambienceOn(*this, true);
}

void AmbienceLayers::onDisable() {
    if (AudioBackend* b = backendOf(host_)) b->ambienceOn(*this, false);
}

}  // namespace gloam
