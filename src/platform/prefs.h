// The preference store: case-sensitive keys holding 32-bit integers, 32-bit floats or texts.
// A read of an absent key, or of a key holding another type, gives the type's default.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace gloam {

class Prefs {
  public:
    virtual ~Prefs() = default;
    virtual void setInt(const std::string& key, std::int32_t v) = 0;
    virtual std::int32_t getInt(const std::string& key, std::int32_t fallback = 0) const = 0;
    virtual void setFloat(const std::string& key, float v) = 0;
    virtual float getFloat(const std::string& key, float fallback = 0.0f) const = 0;
    virtual void setString(const std::string& key, const std::string& v) = 0;
    virtual std::string getString(const std::string& key, const std::string& fallback = "") const = 0;
    virtual bool hasKey(const std::string& key) const = 0;
    // Empties the store, in memory and on disk, at once.
    virtual void deleteAll() = 0;
    // Deletes every key that `doomed` picks and keeps the others, in memory and on disk at once and
    // in one step: a kill leaves the store as it was before or as it is after, never between.
    virtual void deleteWhere(const std::function<bool(std::string_view key)>& doomed) = 0;
};

}  // namespace gloam
