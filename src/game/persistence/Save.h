// The level's save store: every value the game remembers goes through the Save of its scene, which
// scopes each key to the scene by appending the decimal text of `sceneID` (no separator), and for
// vectors and rotations one component letter ("x", "y", "z", "w") per float entry.
//
//   flag     integer 1 or 0 (any nonzero integer reads as true)
//   double   text: invariant format, at most 15 significant digits ("2.5", "1E-05", "NaN")
//   vectors  one float entry per component, x first
//
// Arrays keep element i under key + i + sceneID (vectors: key + i + letter + sceneID) and one length
// entry per element type and scene ("LengthFloat" + sceneID, ...), written after every element.
//
// Single-value saves write only while `extensionType` is PreferenceStore; array saves and every
// load ignore it. An absent entry reads as false, 0, 0.0 or the empty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace gloam {

class Save : public Script {
    GLOAM_COMPONENT(Save)
  public:
    enum class ExtensionType : std::int32_t { PreferenceStore = 0 };

    ExtensionType extensionType = ExtensionType::PreferenceStore;
    int sceneID = 0;

    static void reflect(Fields<Save>& f);

    void SaveBool(const std::string& key, bool value);
    void SaveInt(const std::string& key, int value);
    void SaveFloat(const std::string& key, float value);
    void SaveString(const std::string& key, const std::string& text);
    void SaveDouble(const std::string& key, double value);
    void SaveVector2(const std::string& key, Vector2 vector);
    void SaveVector3(const std::string& key, Vector3 vector);
    void SaveQuaternion(const std::string& key, Quaternion quaternion);

    bool LoadBool(const std::string& key);
    int LoadInt(const std::string& key);
    float LoadFloat(const std::string& key);
    std::string LoadString(const std::string& key);
    // 0 when the entry is absent or its text is not a number.
    double LoadDouble(const std::string& key);
    Vector2 LoadVector2(const std::string& key);
    Vector3 LoadVector3(const std::string& key);
    // A rotation never saved reads as four zeros, not as the identity.
    Quaternion LoadQuaternion(const std::string& key);

    // Every element of `array` is written, whatever `length` says; the length entry records
    // `length`. An empty array writes nothing.
    void SaveFloatArray(const std::string& key, const std::vector<float>& array, int length);
    void SaveIntArray(const std::string& key, const std::vector<int>& array, int length);
    void SaveBoolArray(const std::string& key, const std::vector<bool>& array, int length);
    void SaveStringArray(const std::string& key, const std::vector<std::string>& array, int length);
    void SaveDoubleArray(const std::string& key, const std::vector<double>& array, int length);
    void SaveVector2Array(const std::string& key, const std::vector<Vector2>& array, int length);
    void SaveVector3Array(const std::string& key, const std::vector<Vector3>& array, int length);
    void SaveQuaternionArray(const std::string& key, const std::vector<Quaternion>& array, int length);

    // As many elements as the length entry records (none when it is absent, zero or negative).
    std::vector<float> LoadFloatArray(const std::string& key);
    std::vector<int> LoadIntArray(const std::string& key);
    std::vector<bool> LoadBoolArray(const std::string& key);
    std::vector<std::string> LoadStringArray(const std::string& key);
    std::vector<double> LoadDoubleArray(const std::string& key);
    std::vector<Vector2> LoadVector2Array(const std::string& key);
    std::vector<Vector3> LoadVector3Array(const std::string& key);
    std::vector<Quaternion> LoadQuaternionArray(const std::string& key);

    // The text a double is stored as, and the tolerant reading of such a text (leading and trailing
    // white space, a sign, a decimal point, an exponent, "," group separators in the whole part).
    static std::string formatDouble(double value);
    static bool parseDouble(std::string_view text, double& out);

    // A stored length above this is read as this many elements (a damaged store must not ask for
    // gigabytes).
    static constexpr int kMaxArrayLength = 1 << 20;

    // Whether `storedKey` is one this Save could have composed: something followed by the decimal
    // text of sceneID (a single value, an array's element or length), or by that and one component
    // letter (a vector's component). What another scene composes can end the same way (the keys
    // carry no separator), so a caller asks only where the scenes' ids keep them apart.
    bool composes(std::string_view storedKey);

    // Flags and integers stored with a value that changed (an item taken, a door opened, a note
    // read), counted since the scene started, and the key text of the latest: what the game shows
    // as "saved". Floats, texts and vectors (the position of every frame, the sliders) do not count.
    int eventsStored() const { return events_; }
    const std::string& lastEventKey() const { return lastEvent_; }

  private:
    bool writes() const { return extensionType == ExtensionType::PreferenceStore; }
    // key + sceneID (+ a component letter).
    const std::string& composed(std::string_view key, char letter = 0);
    // key + i (+ letter) + sceneID.
    const std::string& element(std::string_view key, int i, char letter = 0);
    const std::string& lengthKey(const char* lengthText);
    int storedLength(const char* lengthText);

    // A vector or rotation: one float entry per component.
    template <class V>
    void saveFloats(const std::string& key, const V& v);
    template <class V>
    V loadFloats(const std::string& key);
    // An array: write(prefs, i, element) stores element i, read(prefs, i) reads it back.
    template <class T, class Write>
    void saveArray(const std::vector<T>& array, int length, const char* lengthText, Write write);
    template <class T, class Read>
    std::vector<T> loadArray(const char* lengthText, Read read);
    template <class V>
    void saveVectorArray(const std::string& key, const std::vector<V>& array, int length,
                         const char* lengthText);
    template <class V>
    std::vector<V> loadVectorArray(const std::string& key, const char* lengthText);

    // The decimal text of sceneID, made again only when sceneID changes.
    std::string_view sceneText();

    // Recently composed keys (a memo of texts; it changes nothing that is stored or read).
    struct RecentKey {
        bool used = false;
        char letter = 0;
        int scene = 0;
        std::string source, key;
    };
    static constexpr size_t kRecentKeys = 16;
    RecentKey recent_[kRecentKeys];
    // Counts an event when the integer under `composedKey` changes to `value`.
    void noteEvent(const std::string& key, const std::string& composedKey, int value);

    std::string key_, length_;
    int events_ = 0;
    std::string lastEvent_;
    int textFor_ = 0;
    bool haveText_ = false;
    char sceneText_[12] = {};
    unsigned char sceneLength_ = 0;
};

}  // namespace gloam
