// An option with a check mark that is on or off. When its object starts it reads the stored choice
// (an absent one is off, or on for an option that starts on), shows the mark and applies it; each press
// switches it, shows the mark, applies the choice, writes its log line and stores the choice under its key.
#pragma once

#include "game/persistence/Save.h"
#include "platform/gloam.h"

namespace gloam {

class StoredToggle : public Script {
  public:
    Ref<GameObject> MarkObject;
    Ref<Save> SV;

    void start() override;
    void Set();

  protected:
    // The fields and the operation every toggle offers the scene (a toggle with more adds its own).
    template <class T>
    static void reflectToggle(Fields<T>& f) {
        f.field("MarkObject", &T::MarkObject);
        f.field("SV", &T::SV);
        f.field("Active", &T::Active).runtime();
        f.op("Set", &T::Set);
    }
    StoredToggle(const char* key, const char* onLine, const char* offLine, bool firstRunOn = false)
        : key_(key), onLine_(onLine), offLine_(offLine), firstRunOn_(firstRunOn) {}
    // Switches what the option drives.
    virtual void apply(bool on) = 0;

    bool Active = false;

  private:
    const char* key_;
    const char* onLine_;
    const char* offLine_;
    bool firstRunOn_;
};

}  // namespace gloam
