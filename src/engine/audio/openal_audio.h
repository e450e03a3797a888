// The desktop sound backend on OpenAL Soft: one OpenAL source per voice, one buffer per clip
// (uploaded at first use), the listener on the player's camera, and the rooms' reverb through
// OpenAL Soft's EFX (every voice sends to it). The engine's left-handed
// coordinates (z forward) meet OpenAL's right-handed ones (-z forward) by flipping z.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/backend.h"

namespace gloam {

class OpenAlAudio final : public AudioBackend {
  public:
    // Opens the named output device, or the system's default when `device` is empty. Null with
    // `error` when no device opens.
    static std::unique_ptr<OpenAlAudio> open(World& world, const std::string& device, std::string& error);
    ~OpenAlAudio() override;

    void update(World& world) override;

    // The device's listener gain: the master volume while an enabled listener is active, 0 (silence)
    // otherwise.
    float listenerGain();
    const std::string& deviceName() const;
    // Clips uploaded to the device.
    size_t bufferCount() const;
    // Auxiliary effect slots the rooms' reverb has on this device (0: no reverb).
    int reverbSlots() const;

  protected:
    bool deviceStart(Voice& v) override;
    void deviceUpdate(Voice& v) override;
    bool deviceFinished(const Voice& v) override;
    void deviceStop(Voice& v) override;
    void deviceListener(const ListenerPose& pose) override;
    void deviceReverb(const ReverbPreset* preset) override;

  private:
    struct Impl;
    OpenAlAudio(World& world, std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace gloam
