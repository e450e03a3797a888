// Small helpers of the audio tests: objects with sources and listeners, made the way the scene
// loader makes them (through the registered types).
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "engine/core/world.h"

namespace gloam::audiotest {

// An environment variable set for a scope; what was there before comes back after it.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

inline GameObject& object(World& world, const std::string& name, Vector3 position = {}, bool active = true,
                          GameObject* parent = nullptr) {
    GameObject& go = world.createObject(name, parent ? &parent->transform() : nullptr);
    go.transform().setPosition(position);
    go.setActive(active);
    return go;
}

inline AudioSource& source(World& world, GameObject& go, const std::string& clip, bool playOnAwake,
                           bool loop = false) {
    auto c = world.types().find("AudioSource")->make();
    auto* s = dynamic_cast<AudioSource*>(c.get());
    s->clip = clip.empty() ? nullptr : world.assets().get<AudioClip>(clip);
    s->playOnAwake = playOnAwake;
    s->loop = loop;
    go.attach(std::move(c));
    return *s;
}

inline AudioListener& listener(World& world, GameObject& go) {
    auto c = world.types().find("AudioListener")->make();
    auto* l = dynamic_cast<AudioListener*>(c.get());
    go.attach(std::move(c));
    return *l;
}

}  // namespace gloam::audiotest
