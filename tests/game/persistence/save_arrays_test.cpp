// Array records of the Save script: element and length entries, their order, and what a load
// returns for lengths that do not match what was saved.
#include <gtest/gtest.h>

#include <map>
#include <variant>

#include "engine/store/sqlite_store.h"
#include "engine/store/store_support.h"
#include "game/persistence/Save.h"
#include "support/save_level.h"

using namespace gloam;

namespace {

using Strings = std::vector<std::string>;

// A store that remembers the order of every read and write ("set K02", "get LengthFloat2").
class RecordingStore final : public StoreModule {
  public:
    Strings calls;
    // The variant keeps the type of the last write. A read with another type finds the key but
    // still returns its default, because `get` checks the held type.
    std::map<std::string, std::variant<std::int32_t, float, std::string>> values;

    void setInt(const std::string& k, std::int32_t v) override { set(k, v); }
    void setFloat(const std::string& k, float v) override { set(k, v); }
    void setString(const std::string& k, const std::string& v) override { set(k, v); }
    std::int32_t getInt(const std::string& k, std::int32_t d) const override { return get(k, d); }
    float getFloat(const std::string& k, float d) const override { return get(k, d); }
    std::string getString(const std::string& k, const std::string& d) const override { return get(k, d); }
    bool hasKey(const std::string& k) const override { return values.count(k) > 0; }
    void deleteAll() override { values.clear(); }
    void deleteWhere(const std::function<bool(std::string_view)>& doomed) override {
        std::erase_if(values, [&](const auto& e) { return doomed(e.first); });
    }
    void commitFrame() override {}
    void flush() override {}
    std::uint64_t framesOnDisk() const override { return 0; }

  private:
    template <class T>
    void set(const std::string& k, T v) {
        calls.push_back("set " + k);
        values[k] = v;
    }
    template <class T>
    T get(const std::string& k, T d) const {
        // Reads are const in the store interface yet must be logged, so constness is cast away.
        // That is allowed because the tests create the store as a non-const object.
        const_cast<RecordingStore*>(this)->calls.push_back("get " + k);
        auto it = values.find(k);
        return it != values.end() && std::holds_alternative<T>(it->second) ? std::get<T>(it->second) : d;
    }
};

// A world with a given store and one Save, in scene 2 by default, which is where the trailing 2 of
// the keys below comes from. The store is handed over, so a test that inspects it must keep a
// reference first.
struct Level : test::SaveLevel {
    explicit Level(std::unique_ptr<StoreModule> store, int sceneID = 2) {
        w.setStore(std::move(store));
        sv = &addSave(sceneID);
    }
};

// One member of the family: saves two elements and loads them back.
struct Member {
    const char* name;
    // `length` is passed apart from the two elements, so a test can record a length that does not
    // match them.
    std::function<void(Save&, int length)> saveTwo;
    std::function<size_t(Save&)> loadCount;
    Strings writes;  // the store calls of saveTwo, in order
    Strings reads;   // the store calls of a load after it
};

// An element's key is the array name, the index, a component letter for vectors and quaternions,
// and the scene number: "K", 1, "x" and 2 give K1x2. The length key holds the type and the scene
// but not the array name, so LengthVector22 is LengthVector2 in scene 2, and arrays of one type in
// one scene share it. The length is written again after each element.
std::vector<Member> family() {
    return {
        {"float",
         [](Save& s, int n) {
             s.SaveFloatArray("K", {1.5f, 2.5f}, n);
         },
         [](Save& s) { return s.LoadFloatArray("K").size(); },
         {"set K02", "set LengthFloat2", "set K12", "set LengthFloat2"},
         {"get LengthFloat2", "get K02", "get K12"}},
        {"int",
         [](Save& s, int n) {
             s.SaveIntArray("K", {1, 2}, n);
         },
         [](Save& s) { return s.LoadIntArray("K").size(); },
         {"set K02", "set LengthInt2", "set K12", "set LengthInt2"},
         {"get LengthInt2", "get K02", "get K12"}},
        {"bool",
         [](Save& s, int n) {
             s.SaveBoolArray("K", {true, false}, n);
         },
         [](Save& s) { return s.LoadBoolArray("K").size(); },
         {"set K02", "set LengthBool2", "set K12", "set LengthBool2"},
         {"get LengthBool2", "get K02", "get K12"}},
        {"string",
         [](Save& s, int n) {
             s.SaveStringArray("K", {"a", "b"}, n);
         },
         [](Save& s) { return s.LoadStringArray("K").size(); },
         {"set K02", "set LengthString2", "set K12", "set LengthString2"},
         {"get LengthString2", "get K02", "get K12"}},
        {"double",
         [](Save& s, int n) {
             s.SaveDoubleArray("K", {0.25, 1e20}, n);
         },
         [](Save& s) { return s.LoadDoubleArray("K").size(); },
         {"set K02", "set LengthDouble2", "set K12", "set LengthDouble2"},
         {"get LengthDouble2", "get K02", "get K12"}},
        {"vector2",
         [](Save& s, int n) {
             s.SaveVector2Array("K", {{1, 2}, {3, 4}}, n);
         },
         [](Save& s) { return s.LoadVector2Array("K").size(); },
         {"set K0x2", "set K0y2", "set LengthVector22", "set K1x2", "set K1y2", "set LengthVector22"},
         {"get LengthVector22", "get K0x2", "get K0y2", "get K1x2", "get K1y2"}},
        {"vector3",
         [](Save& s, int n) {
             s.SaveVector3Array("K", {{1, 2, 3}, {4, 5, 6}}, n);
         },
         [](Save& s) { return s.LoadVector3Array("K").size(); },
         {"set K0x2", "set K0y2", "set K0z2", "set LengthVector32", "set K1x2", "set K1y2", "set K1z2",
          "set LengthVector32"},
         {"get LengthVector32", "get K0x2", "get K0y2", "get K0z2", "get K1x2", "get K1y2", "get K1z2"}},
        {"quaternion",
         [](Save& s, int n) {
             s.SaveQuaternionArray("K", {{1, 2, 3, 4}, {5, 6, 7, 8}}, n);
         },
         [](Save& s) { return s.LoadQuaternionArray("K").size(); },
         {"set K0x2", "set K0y2", "set K0z2", "set K0w2", "set LengthQuaternion2", "set K1x2", "set K1y2",
          "set K1z2", "set K1w2", "set LengthQuaternion2"},
         {"get LengthQuaternion2", "get K0x2", "get K0y2", "get K0z2", "get K0w2", "get K1x2", "get K1y2",
          "get K1z2", "get K1w2"}},
    };
}

TEST(SaveArrays, EveryMemberWritesItsEntriesThenItsLengthAndReadsTheLengthFirst) {
    for (const Member& m : family()) {
        auto rec = std::make_unique<RecordingStore>();
        // Taken before the pointer moves into the level. Moving a unique_ptr does not relocate the
        // object, so the reference stays good while the world holds the store.
        RecordingStore& store = *rec;
        Level level(std::move(rec));
        m.saveTwo(*level.sv, 2);
        EXPECT_EQ(store.calls, m.writes) << m.name;
        store.calls.clear();
        EXPECT_EQ(m.loadCount(*level.sv), 2u) << m.name;
        EXPECT_EQ(store.calls, m.reads) << m.name;
    }
}

TEST(SaveArrays, LengthsDecideWhatALoadReturns) {
    for (const Member& m : family()) {
        auto rec = std::make_unique<RecordingStore>();
        RecordingStore& store = *rec;
        Level level(std::move(rec));
        Save& sv = *level.sv;
        Save& other = level.addSave(3);
        EXPECT_EQ(m.loadCount(sv), 0u) << m.name << ": never saved";

        m.saveTwo(sv, 1);
        EXPECT_EQ(m.loadCount(sv), 1u) << m.name << ": only the first `length` elements";
        // The last write is the length, so the one before it belongs to element 1. Cutting the
        // four characters of "set " leaves its key: "set K12" becomes K12 for floats, and "set
        // K1z2" becomes K1z2 for vector3.
        EXPECT_TRUE(store.hasKey(m.writes[m.writes.size() - 2].substr(4)))
            << m.name << ": every element is stored";
        EXPECT_EQ(m.loadCount(other), 0u) << m.name << ": another scene has none";

        // Only elements 0 and 1 exist, so indexes 2 to 4 come back as defaults and still count
        // toward the size.
        m.saveTwo(sv, 5);
        EXPECT_EQ(m.loadCount(sv), 5u) << m.name << ": entries never written read as absent";

        m.saveTwo(sv, -4);
        EXPECT_EQ(m.loadCount(sv), 0u) << m.name << ": a negative length loads nothing";
    }
}

TEST(SaveArraysExample, TheKeysOfTheExampleLevel) {
    test::StoreDir dir;
    World w;
    auto s = std::make_unique<SqliteStore>(dir.path(), w.log());
    SqliteStore& store = *s;
    w.setStore(std::move(s));
    auto& go = w.createObject("save");
    Save& sv = go.addComponent<Save>();
    sv.sceneID = 2;
    w.introduce({&go});

    // The checks from here on build on each other: later ones rely on entries that earlier saves
    // left in the store, so their order matters.
    sv.SaveFloatArray("Pos", {0.5f, 1.5f, 2.5f}, 3);
    EXPECT_EQ(sv.LoadFloatArray("Pos"), (std::vector<float>{0.5f, 1.5f, 2.5f}));
    EXPECT_EQ(store.getFloat("Pos12"), 1.5f);
    EXPECT_EQ(store.getInt("LengthFloat2"), 3);
    // Float and vector arrays can share the name "Pos": their elements differ by the component
    // letter (Pos12 against Pos1x2) and their lengths by the type in the key.
    sv.SaveVector3Array("Pos", {{1, 2, 3}, {4, 5, 6}}, 2);
    EXPECT_EQ(store.getFloat("Pos1x2"), 4.0f);
    EXPECT_EQ(store.getInt("LengthVector32"), 2);
    EXPECT_EQ(sv.LoadVector3Array("Pos"), (std::vector<Vector3>{{1, 2, 3}, {4, 5, 6}}));

    // Saving with a shorter length keeps all elements; a longer load later finds what is there.
    sv.SaveIntArray("N", {7, 8, 9}, 2);
    EXPECT_EQ(sv.LoadIntArray("N"), (std::vector<int>{7, 8}));
    EXPECT_EQ(store.getInt("N22"), 9);
    // Only N02 and the length are written. N12 and N22 keep 8 and 9 from the save before, and N32
    // does not exist, so a load of four gives 1, 8, 9, 0.
    sv.SaveIntArray("N", {1}, 4);
    EXPECT_EQ(sv.LoadIntArray("N"), (std::vector<int>{1, 8, 9, 0}));

    // An empty array writes nothing, not even its length.
    auto before = store.entries().size();
    sv.SaveIntArray("N", {}, 0);
    sv.SaveQuaternionArray("Q", {}, 3);
    EXPECT_EQ(store.entries().size(), before);
    // Saving an empty array therefore does not clear it: the length of 4 from the earlier save
    // stays, and a load would still return four elements.
    EXPECT_EQ(store.getInt("LengthInt2"), 4);
    EXPECT_TRUE(sv.LoadQuaternionArray("Q").empty());

    // Element entries meet other entries where the digits run together.
    sv.SaveInt("N0", 42);
    // "N0" in scene 2 composes N02, which is also the key of element 0 of "N".
    EXPECT_EQ(sv.LoadIntArray("N")[0], 42);
    auto& go12 = w.createObject("save12");
    Save& twelve = go12.addComponent<Save>();
    twelve.sceneID = 12;
    w.introduce({&go12});
    twelve.SaveIntArray("M", {0, 5}, 2);  // element 1 in scene 12: M112
    // Index 11 and scene 2 join to the same 112 as index 1 and scene 12, so this save replaces the
    // 5 stored above with 0.
    sv.SaveIntArray("M", std::vector<int>(12, 0), 12);
    EXPECT_EQ(store.getInt("M112"), 0) << "element 11 in scene 2 wrote the same entry";

    // Decoding: a flag entry holding 2 is true; a double entry that is absent or no number is 0.
    sv.SaveBoolArray("B", {false, false}, 2);
    store.setInt("B12", 2);
    EXPECT_EQ(sv.LoadBoolArray("B"), (std::vector<bool>{false, true}));
    // A length of 3 for two elements: D02 holds "0.3", D12 is replaced with a word below, and D22
    // is never written, so one load meets a good, an unreadable and an absent entry.
    sv.SaveDoubleArray("D", {0.1 + 0.2, -1e-7}, 3);
    store.setString("D12", "seven");
    EXPECT_EQ(sv.LoadDoubleArray("D"), (std::vector<double>{0.3, 0.0, 0.0}));
    EXPECT_EQ(store.getString("D02"), "0.3");

    // The array saves ignore extensionType.
    sv.extensionType = static_cast<Save::ExtensionType>(1);
    sv.SaveStringArray("S", {"a", ""}, 2);
    EXPECT_EQ(sv.LoadStringArray("S"), (Strings{"a", ""}));
    EXPECT_TRUE(w.memoryLog().errorLines().empty());
}

TEST(SaveArraysExample, ALengthBeyondReasonIsCutAndSaidInTheLog) {
    test::StoreDir dir;
    World w;
    w.setStore(std::make_unique<SqliteStore>(dir.path(), w.log()));
    auto& go = w.createObject("save");
    Save& sv = go.addComponent<Save>();
    sv.sceneID = 2;
    w.introduce({&go});
    // The length is put straight into the store, since no real save of 2147483647 elements, the
    // largest std::int32_t, could be made here.
    w.prefs().setInt("LengthFloat2", 2147483647);
    // K12 is element 1 in scene 2. Finding it at index 1 shows that the cut load still reads
    // entries and does not just return zeros.
    w.prefs().setFloat("K12", 3.0f);
    auto a = sv.LoadFloatArray("K");
    EXPECT_EQ(a.size(), static_cast<size_t>(Save::kMaxArrayLength));
    EXPECT_EQ(a[1], 3.0f);
    // The cut is reported once for the whole load, not once per element. ASSERT stops here if the
    // list is empty, since the next check indexes it.
    ASSERT_EQ(w.memoryLog().errorLines().size(), 1u);
    EXPECT_EQ(w.memoryLog().errorLines()[0],
              "Save: LengthFloat2 records 2147483647 elements; reading the first 1048576");
}

}  // namespace
