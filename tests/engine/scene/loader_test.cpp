// Scene files: fields through the reflection tables, references, prefabs, events, and a clear
// error for every broken input, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/core_types.h"
#include "engine/scene/loader.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_system.h"
#include "game/localization/Translator.h"
#include "game/persistence/Save.h"
#include "platform/gloam.h"
#include "support/harness.h"

using namespace gloam;
using nlohmann::json;

namespace {

// A component with fields of many kinds for the loader to fill, and two operations for events to
// call. Of its three single references, target is the one not marked optional, so a Holder that
// leaves it out fails the load with "reference is not set".
class Holder : public Script {
    GLOAM_COMPONENT(Holder)
    Ref<GameObject> target;
    // In the JSON this is an object id like target, but the type asks for a component: "b" gives
    // the Holder on object b, and an object without one is an error.
    Ref<Holder> peer;
    Ref<GameObject> maybe;
    int number = 0;
    float amount = 1.5f;
    std::string words;
    bool flag = false;
    Vector3 where;
    std::vector<Ref<GameObject>> list;
    std::vector<std::string> tags;
    // Neither pressed nor lastArg is listed in reflect(), so a scene file cannot set them. They
    // record what the events did, and a test can tell from them which operations ran.
    int pressed = 0;
    std::string lastArg;
    void Press() { ++pressed; }
    void Named(const std::string& s) { lastArg = s; }
    // The strings here are the names used in the JSON. A key that is missing from this list is
    // reported as an unknown field, and an event naming an operation not listed here fails to
    // load, so a new member needs its line here before a scene can use it.
    static void reflect(Fields<Holder>& f) {
        f.field("target", &Holder::target);
        f.field("peer", &Holder::peer).optional();
        f.field("maybe", &Holder::maybe).optional();
        f.field("number", &Holder::number);
        f.field("amount", &Holder::amount);
        f.field("words", &Holder::words);
        f.field("flag", &Holder::flag);
        f.field("where", &Holder::where);
        f.field("list", &Holder::list);
        f.field("tags", &Holder::tags);
        // Press and Named differ in whether they take an argument. The loader checks an event
        // against that: "arg" given to Press is an error, while Named receives it as text.
        f.op("Press", &Holder::Press);
        f.op("Named", &Holder::Named);
    }
};

// GoogleTest makes a new fixture for each test, so every test starts with an empty folder and its
// own world. dir is declared before w and is therefore destroyed after it.
class LoaderTest : public ::testing::Test {
  protected:
    // Types have to be registered before a build, because the loader finds components by the name
    // in "type". The UiSystem is needed just for its registrations, which stay in the world's type
    // table after it is gone. The folders are made here because an ofstream does not create
    // missing directories.
    LoaderTest() {
        registerCoreTypes(w.types());
        UiSystem ui;
        ui.registerTypes(w.types());
        w.types().add<Holder>();
        w.types().add<Save>();
        w.types().add<Translator>();
        std::filesystem::create_directories(dir.path() + "/prefabs");
        std::filesystem::create_directories(dir.path() + "/scenes");
    }
    // Writes a prefab where the loader looks for it by name. The stream is a temporary, so the
    // file is closed by the end of the statement and complete when a build reads it.
    void prefab(const std::string& name, const std::string& text) {
        std::ofstream(dir.path() + "/prefabs/" + name + ".json") << text;
    }
    void texts(const std::string& text) { std::ofstream(dir.path() + "/texts.json") << text; }
    // Parses and builds in one go, with "T" as the scene name that starts the problem lines ("T:
    // A: ..."). The text must be well-formed JSON, so a test that uses this and expects a failure
    // is testing the loader and not the parser. It uses EXPECT with a plain return because ASSERT
    // works only in functions that return void.
    BuildResult build(const std::string& text) {
        std::string err;
        auto doc = parseJson(text, "t.json", err);
        EXPECT_TRUE(doc) << err;
        if (!doc) return {};
        SceneLoader loader(w, dir.path());
        return loader.build("T", *doc);
    }
    test::TempDir dir;
    World w;
};

}  // namespace

TEST_F(LoaderTest, FieldsReferencesAndEvents) {
    // Object a refers to b, which comes later in the file, and b refers back to a, so references
    // can be resolved only once the objects exist. b starts inactive to give the SetActive event
    // something to change.
    auto r = build(R"({"objects": [
      {"id": "a", "name": "A", "position": [1, 2, 3], "components": [
        {"type": "Holder", "target": "b", "peer": "b", "number": 7, "amount": 2, "words": "hi", "flag": true,
         "where": [4, 5, 6], "list": ["a", "b"], "tags": ["x", "y"]}]},
      {"id": "b", "name": "B", "active": false, "components": [{"type": "Holder", "target": "a"}]},
      {"id": "btn", "name": "Btn", "rect": {"sizeDelta": [10, 10]}, "components": [
        {"type": "Button", "onClick": [{"target": "a", "call": "Holder.Press"},
                                       {"target": "a", "call": "Holder.Named", "arg": "Level1"},
                                       {"target": "b", "call": "GameObject.SetActive", "arg": "true"}]}]}
    ]})");
    ASSERT_TRUE(r.ok()) << r.problems[0];
    w.introduce(r.roots);
    auto* a = r.ids["a"]->getComponent<Holder>();
    EXPECT_EQ(a->target.get(), r.ids["b"]);
    // The same id "b" gave the object for target and gives its Holder here; the type of the field
    // decides.
    EXPECT_EQ(a->peer.get(), r.ids["b"]->getComponent<Holder>());
    EXPECT_EQ(a->number, 7);
    // The file has the whole number 2 for a float field, which is accepted. The other way round,
    // 1.5 for an int field, is refused in the table of broken inputs.
    EXPECT_FLOAT_EQ(a->amount, 2);
    EXPECT_EQ(a->words, "hi");
    EXPECT_TRUE(a->flag);
    EXPECT_EQ(a->where, (Vector3{4, 5, 6}));
    ASSERT_EQ(a->list.size(), 2u);
    EXPECT_EQ(a->list[1].get(), r.ids["b"]);
    EXPECT_EQ(a->tags, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(r.ids["a"]->transform().position(), (Vector3{1, 2, 3}));
    EXPECT_FALSE(r.ids["b"]->activeSelf());
    // One invoke runs the three calls of the list: Press takes pressed from 0 to 1, Named stores
    // "Level1", and SetActive turns the text "true" into a bool and switches b on. The check that
    // b is inactive has to come before this.
    r.ids["btn"]->getComponent<Button>()->onClick.invoke();
    EXPECT_EQ(a->pressed, 1);
    EXPECT_EQ(a->lastArg, "Level1");
    EXPECT_TRUE(r.ids["b"]->activeInHierarchy());
}

TEST_F(LoaderTest, PrefabsWithOverridesAndLocalIds) {
    // The two Holders point at each other by ids that mean something only inside the prefab. In
    // the scene the root goes by the id of the instance and the child by a path: "root" becomes
    // "t1" and "part" becomes "t1/part".
    prefab("thing", R"({"id": "root", "name": "Thing", "components": [{"type": "Holder", "target": "part"}],
                        "children": [{"id": "part", "name": "Part", "components": [
                            {"type": "Holder", "target": "root", "number": 1}]}]})");
    // A key in "set" reaches the root's component, or a child's with the child's id in front:
    // "Holder.number" puts 3 on t1, and "part:Holder.number" puts 4 over the prefab's 1. "objects"
    // changes properties of the object itself, such as its name. A reference set here can name an
    // object of the scene, like "outside". t2 overrides nothing, so it shows the plain prefab.
    auto r = build(R"({"objects": [
      {"id": "outside", "name": "Outside"},
      {"prefab": "thing", "id": "t1", "position": [5, 0, 0],
       "set": {"Holder.number": 3, "part:Holder.number": 4, "part:Holder.maybe": "outside"},
       "objects": {"part": {"name": "Renamed"}}},
      {"prefab": "thing", "id": "t2"}
    ]})");
    ASSERT_TRUE(r.ok()) << r.problems[0];
    GameObject* t1 = r.ids["t1"];
    GameObject* part1 = r.ids["t1/part"];
    // A null pointer here would crash the checks below, so the test stops instead.
    ASSERT_TRUE(t1 && part1);
    EXPECT_EQ(t1->getComponent<Holder>()->target.get(), part1);  // local id inside the instance
    EXPECT_EQ(part1->getComponent<Holder>()->target.get(), t1);  // the root by its id in the prefab
    EXPECT_EQ(t1->getComponent<Holder>()->number, 3);
    EXPECT_EQ(part1->getComponent<Holder>()->number, 4);
    EXPECT_EQ(part1->getComponent<Holder>()->maybe.get(), r.ids["outside"]);
    EXPECT_EQ(part1->name(), "Renamed");
    // The second instance resolves the prefab's ids to its own objects and not to those of t1.
    EXPECT_EQ(r.ids["t2/part"]->getComponent<Holder>()->target.get(), r.ids["t2"]);
    EXPECT_EQ(t1->transform().position().x, 5);
}

TEST_F(LoaderTest, AnInstanceCanOverrideAListOrEventThePrefabSets) {
    // The prefab fills the list with two entries and the event with one call, so an override that
    // added to them instead of replacing them would show.
    prefab("lister", R"({"id": "root", "name": "Lister", "components": [
        {"type": "Holder", "target": "root", "list": ["root", "root"], "tags": ["a"]},
        {"type": "Button", "onClick": [{"target": "root", "call": "Holder.Press"}]}]})");
    // The event in "set" names its target by the instance's id in the scene, "l", where the prefab
    // itself says "root".
    auto r = build(R"({"objects": [
      {"id": "other", "name": "Other"},
      {"prefab": "lister", "id": "l", "set": {"Holder.list": ["other"], "Holder.tags": ["b", "c"],
                                              "Button.onClick": [{"target": "l", "call": "Holder.Named", "arg": "x"}]}}
    ]})");
    ASSERT_TRUE(r.ok()) << r.problems[0];
    auto* h = r.ids["l"]->getComponent<Holder>();
    // Two entries in the prefab and one in the override leave one: the list is replaced as a
    // whole.
    ASSERT_EQ(h->list.size(), 1u);
    EXPECT_EQ(h->list[0].get(), r.ids["other"]);
    EXPECT_EQ(h->tags, (std::vector<std::string>{"b", "c"}));
    r.ids["l"]->getComponent<Button>()->onClick.invoke();
    // Still 0 after the invoke, so the prefab's Press call is gone and did not run beside the new
    // one.
    EXPECT_EQ(h->pressed, 0);
    EXPECT_EQ(h->lastArg, "x");
}

TEST_F(LoaderTest, ATextIdFillsTheTextAndItsLanguagesFromTheTextTable) {
    // "door.locked" has ten languages and "door.open" just two, which leaves gaps for the fallback
    // to English to fill.
    texts(R"({"texts": {
      "door.locked": {"en": "Locked", "pt": "Trancada", "es": "Cerrada", "ru": "Заперто", "ja": "施錠",
                      "pl": "Zamknięte", "ko": "잠김", "zh": "锁着", "fr": "Verrouillée", "it": "Chiusa"},
      "door.open": {"en": "Open", "pt": "Aberta"}}})");
    // "save" is not an id of this prefab. The reference reaches out to the scene that uses it, so
    // a scene with this sign needs an object "save" with a Save component.
    prefab("sign", R"({"id": "root", "name": "Sign", "components": [
        {"type": "Text", "textId": "door.open"}, {"type": "Translator", "SV": "save", "textId": "door.open"}]})");
    // The three signs get their text id in different ways: a has it in its own components, b
    // overrides the prefab's, and c keeps the prefab's. Text and Translator each take their own
    // textId, so b has to override both.
    auto r = build(R"({"objects": [
      {"id": "save", "name": "Save", "components": [{"type": "Save"}]},
      {"id": "a", "name": "A", "components": [
        {"type": "Text", "textId": "door.locked"}, {"type": "Translator", "SV": "save", "textId": "door.locked"}]},
      {"prefab": "sign", "id": "b", "set": {"Text.textId": "door.locked", "Translator.textId": "door.locked"}},
      {"prefab": "sign", "id": "c"}
    ]})");
    ASSERT_TRUE(r.ok()) << r.problems[0];
    // a and b must end up the same. Had the prefab's "door.open" won on b, its text would read
    // "Open".
    for (const char* id : {"a", "b"}) {
        auto* tr = r.ids[id]->getComponent<Translator>();
        EXPECT_EQ(r.ids[id]->getComponent<Text>()->text, "Locked") << id;
        EXPECT_EQ(tr->ENGLISH_Text, "Locked") << id;
        EXPECT_EQ(tr->PORTUGUES_Text, "Trancada") << id;
        EXPECT_EQ(tr->RUSSO_Text, "Заперто") << id;
        EXPECT_EQ(tr->COREANO_Text, "잠김") << id;
        EXPECT_EQ(tr->CHINES_Text, "锁着") << id;
        EXPECT_EQ(tr->ITALIANO_Text, "Chiusa") << id;
    }
    // a language the table lacks shows the English
    auto* open = r.ids["c"]->getComponent<Translator>();
    EXPECT_EQ(open->PORTUGUES_Text, "Aberta");
    // "door.open" has no "ja" entry, so the field gets the English text and is not left empty.
    EXPECT_EQ(open->JAPONES_Text, "Open");
    EXPECT_EQ(r.ids["c"]->getComponent<Text>()->text, "Open");
}

// Each case is well-formed JSON that the loader must refuse, with a problem line containing the
// given text. All cases share one world, so the object count at the end covers every failed build
// together.
TEST_F(LoaderTest, EveryBrokenInputIsOneClearLine) {
    // A prefab that is an instance of itself. Without a stop in the loader, expanding it would go
    // on until the stack ran out.
    prefab("loop", R"({"id": "r", "prefab": "loop"})");
    // Cut off after the key. The scene that uses this prefab parses well, so the error comes up
    // only when the loader reads the prefab file.
    prefab("broken", R"({"id": )");
    struct Case {
        const char* doc;
        const char* problem;  // a part of the one line expected
    } cases[] = {
        {R"({"objects": 3})", "an \"objects\" list"},
        {R"([1, 2])", "an \"objects\" list"},
        {R"({"objects": [7]})", "expected an object, got a number"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "T: A: Nope: unknown component type"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "A", "bogus": 1}]}]})",
         "T: A: Holder.bogus: unknown field"},
        {R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Holder", "target": "a", "number": "x"}]}]})",
         "T: A: Holder.number: expected a whole number, got a text"},
        {R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Holder", "target": "a", "number": 1.5}]}]})",
         "Holder.number: expected a whole number"},
        {R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Holder", "target": "a", "where": [1]}]}]})",
         "Holder.where: expected a list of 3 numbers"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "ghost"}]}]})",
         "T: A: Holder.target: no object with id \"ghost\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "Holder"}]}]})",
         "T: A: Holder.target: reference is not set"},
        {R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Holder", "target": "a", "peer": "b"}]},
                         {"id": "b", "name": "B"}]})",
         "T: A: Holder.peer: object \"b\" has no Holder component"},
        {R"({"objects": [{"id": "a", "name": "A"}, {"id": "a", "name": "B"}]})", "id \"a\" is used twice"},
        {R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Button", "onClick": [{"target": "a", "call": "Holder.Press"}]}]}]})",
         "has no Holder component"},
        {R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Holder", "target": "a"}, {"type": "Button", "onClick": [{"target": "a", "call": "Holder.Fly"}]}]}]})",
         "Holder has no operation Fly"},
        {R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Holder", "target": "a"}, {"type": "Button", "onClick": [{"target": "a", "call": "Holder.Press", "arg": "x"}]}]}]})",
         "takes no argument"},
        {R"({"objects": [{"prefab": "missing"}]})", "prefab \"missing\""},
        {R"({"objects": [{"prefab": "../etc/passwd"}]})", "not a prefab name"},
        {R"({"objects": [{"prefab": "broken"}]})", "malformed JSON"},
        {R"({"objects": [{"prefab": "loop"}]})", "does it contain itself?"},
        {R"({"objects": [{"name": "A", "wings": 2}]})", "unknown object property \"wings\""},
        {R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "enabled": 3}]}]})",
         "expected true or false"},
        {R"({"objects": [{"name": "A", "components": [{"type": "Light", "color": "red"}]}]})",
         "expected a colour"},
        {R"({"objects": [{"id": "s", "name": "S", "components": [{"type": "Save"}, {"type": "Translator", "SV": "s",
             "textId": "no.such"}]}]})",
         "T: S: Translator.textId: no text \"no.such\" in "},
        {R"({"objects": [{"name": "A", "components": [{"type": "Text", "textId": 5}]}]})",
         "T: A: Text.textId: expected a text id, got a number"},
        {R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "Holder", "target": "a", "textId": "x"}]}]})",
         "T: A: Holder.textId: Holder has no texts to take from the text table"},
    };
    // The table holds "x" but not "no.such". So the Holder case with textId "x" fails because a
    // Holder takes no texts, and not because the entry is missing.
    texts(R"({"texts": {"x": {"en": "X"}}})");
    for (auto& c : cases) {
        std::string err;
        auto doc = parseJson(c.doc, "t.json", err);
        ASSERT_TRUE(doc) << err;
        // A new loader for each case, so nothing one case has read carries over to the next.
        SceneLoader loader(w, dir.path());
        auto r = loader.build("T", *doc);
        ASSERT_FALSE(r.ok()) << c.doc;
        // A document may give more than one problem, and the expected line need not be the first,
        // so the whole list is searched.
        bool found = false;
        for (auto& p : r.problems)
            found = found || p.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << c.doc << "\n  got: " << r.problems[0];
        // Holds even where part of the document is fine, as with the first of two objects sharing
        // an id: a load gives its whole scene or nothing.
        EXPECT_TRUE(r.roots.empty());
    }
    EXPECT_EQ(w.objectCount(), 0u);  // nothing of a failed load stays behind
}

// A broken text table is an error at the place that needs it. A uses a text id and gets the one
// problem; B has its text in the scene and gets none.
TEST_F(LoaderTest, ABrokenTextTableIsNamedWhereATextIdIsUsed) {
    texts(R"({"texts": {"x": )");
    auto r = build(R"({"objects": [{"name": "A", "components": [{"type": "Text", "textId": "x"}]},
                                    {"name": "B", "components": [{"type": "Text", "text": "plain"}]}]})");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].find("T: A: Text.textId: " + dir.path() + "/texts.json:1:"), std::string::npos)
        << r.problems[0];
    EXPECT_NE(r.problems[0].find("malformed JSON"), std::string::npos) << r.problems[0];
}

TEST_F(LoaderTest, MalformedJsonNamesFileLineAndColumn) {
    std::string err;
    auto doc = parseJson("{\n  \"objects\": [\n    {\"name\": }\n  ]\n}", "scenes/X.json", err);
    EXPECT_FALSE(doc);
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the text.
    EXPECT_EQ(err.rfind("scenes/X.json:3:14: malformed JSON", 0), 0u) << err;
}

TEST_F(LoaderTest, NumbersTooLargeForAnyTypeAreMalformedNotACrash) {
    // found by fuzzing the loader
    std::string err;
    // The number is correct JSON, but a double ends near 1.8e308. The parse has to fail with an
    // error, so that no infinity gets into a position.
    auto doc = parseJson(R"({"objects": [{"name": "A", "position": [1E7777777, 0, 0]}]})", "big.json", err);
    EXPECT_FALSE(doc);
    EXPECT_NE(err.find("big.json: malformed JSON: number overflow"), std::string::npos) << err;
}

// Each of the 200 levels adds an object and a list, about 400 levels of JSON. The text is
// well-formed and build() expects it to parse, so it is the loader that has to refuse it.
TEST_F(LoaderTest, DeepNestingIsRefusedNotACrash) {
    std::string deep = R"({"objects": [)";
    for (int i = 0; i < 200; ++i)
        deep += R"({"name": "n", "children": [)";
    for (int i = 0; i < 200; ++i)
        deep += "]}";
    deep += "]}";
    auto r = build(deep);
    EXPECT_FALSE(r.ok());
}

// An unknown name or index is logged and otherwise ignored, and the open scene stays as it is.
TEST(SceneFlow, UnknownSceneNamesChangeNothing) {
    test::Harness h;
    ASSERT_TRUE(h.open("Sandbox").empty());
    size_t before = h.world().objectCount();
    h.world().scenes().loadScene("../../etc/passwd");
    h.world().scenes().loadScene("NoSuchScene");
    h.world().scenes().loadScene(999);
    // The asynchronous call has no operation to hand out for an unknown scene, so callers have to
    // check for null.
    EXPECT_EQ(h.world().scenes().loadSceneAsync("NoSuchScene"), nullptr);
    // Gives a load that was queued by mistake time to happen before the checks.
    h.frames(2);
    EXPECT_EQ(h.world().scenes().activeSceneName(), "Sandbox");
    EXPECT_EQ(h.world().objectCount(), before);
    // One line for each of the four calls above.
    EXPECT_EQ(h.errorLog().size(), 4u);
}

TEST(SceneFlow, AsyncLoadReportsProgressAndReplacesTheSceneWhenDone) {
    test::Harness h;
    ASSERT_TRUE(h.open("Sandbox").empty());
    GameObject* oldLamp = h.find("Lamp");
    // The Ref turns false when its object is destroyed. The raw pointer would not show that, and
    // must not be followed after the load.
    Ref<GameObject> oldRef(oldLamp);
    auto op = h.world().scenes().loadSceneAsync("Sandbox");
    ASSERT_TRUE(op);
    std::vector<float> progress;
    // The limit of 20 frames turns a load that hangs into a failed check. Progress is read before
    // each frame, so the samples run from the start of the load up to its last step.
    for (int i = 0; i < 20 && !op->isDone(); ++i) {
        progress.push_back(op->progress());
        h.frames(1);
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    // Equal neighbours are allowed: progress may stand still for a frame but must not go back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FALSE(oldRef);  // the old scene went
    EXPECT_NE(h.find("Lamp"), nullptr);
}

// Bad is in the build list, so the call returns an operation, and the failure comes while the load
// runs. The open scene must not be given up before the new one has been built.
TEST(SceneFlow, AnAsyncLoadThatFailsEndsAndTheOpenSceneStays) {
    test::TempDir assets;
    std::filesystem::create_directories(assets.path() + "/scenes");
    std::ofstream(assets.path() + "/scenes/index.json") << R"({"scenes": ["Good", "Bad"]})";
    std::ofstream(assets.path() + "/scenes/Good.json") << R"({"objects": [{"name": "Here"}]})";
    std::ofstream(assets.path() + "/scenes/Bad.json")
        << R"({"objects": [{"name": "X", "components": [{"type": "Nope"}]}]})";
    // There is no harness here, so the test has to call tick and endOfFrame itself for the load to
    // move on.
    World w;
    registerCoreTypes(w.types());
    SceneManager sm(w, assets.path());
    std::string err;
    // The list has to be read first, since scenes are looked up in it by name.
    ASSERT_TRUE(sm.readBuildList(err)) << err;
    ASSERT_TRUE(sm.openNow("Good").empty());
    auto op = sm.loadSceneAsync("Bad");
    ASSERT_TRUE(op);
    for (int i = 0; i < 5 && !op->isDone(); ++i) {
        sm.tick(w);
        sm.endOfFrame(w);
    }
    // A failed load is also done, so code that waits for isDone() does not wait forever. failed()
    // tells the two endings apart.
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(sm.activeSceneName(), "Good");
    EXPECT_NE(w.find("Here"), nullptr);
    EXPECT_FALSE(w.memoryLog().errorLines().empty());
}

TEST(SceneFlow, AnotherBuildListAddsItsScenesFromItsOwnFolder) {
    // assets has the usual layout, with scenes and prefabs in subfolders. extra has its index.json
    // and scene file side by side at the top, which is where addBuildList looks for them.
    test::TempDir assets, extra;
    std::filesystem::create_directories(assets.path() + "/scenes");
    std::filesystem::create_directories(assets.path() + "/prefabs");
    std::ofstream(assets.path() + "/scenes/index.json") << R"({"scenes": ["Menu"]})";
    std::ofstream(assets.path() + "/scenes/Menu.json") << R"({"objects": [{"name": "InTheMenu"}]})";
    std::ofstream(assets.path() + "/prefabs/thing.json") << R"({"name": "Thing"})";
    std::ofstream(extra.path() + "/index.json") << R"({"scenes": ["Bed"]})";
    std::ofstream(extra.path() + "/Bed.json") << R"({"objects": [{"prefab": "thing", "name": "OnTheBed"}]})";
    World w;
    registerCoreTypes(w.types());
    SceneManager sm(w, assets.path());
    std::string err;
    ASSERT_TRUE(sm.readBuildList(err)) << err;
    EXPECT_EQ(sm.openNow("Bed"), std::vector<std::string>{"scene \"Bed\" is not in the build list"});
    ASSERT_TRUE(sm.addBuildList(extra.path(), err)) << err;
    // New scenes go on the end, so the indices already in use stay the same: Menu is still 0 and
    // Bed becomes 1.
    EXPECT_EQ(sm.buildList(), (std::vector<std::string>{"Menu", "Bed"}));
    EXPECT_EQ(sm.indexOf("Bed"), 1);
    ASSERT_TRUE(sm.openNow("Bed").empty());
    EXPECT_NE(w.find("OnTheBed"), nullptr);  // its prefabs from the assets folder
    // There and back with asynchronous loads, as each scene file must be found in the folder its
    // list came from, and openNow has tried that for Bed alone.
    auto op = sm.loadSceneAsync("Menu");
    for (int i = 0; i < 5 && op && !op->isDone(); ++i) {
        sm.tick(w);
        sm.endOfFrame(w);
    }
    EXPECT_EQ(sm.activeSceneName(), "Menu");
    op = sm.loadSceneAsync("Bed");
    for (int i = 0; i < 5 && op && !op->isDone(); ++i) {
        sm.tick(w);
        sm.endOfFrame(w);
    }
    EXPECT_EQ(sm.activeSceneName(), "Bed");
    // a name already in the build list, and a folder without a list
    std::ofstream(extra.path() + "/index.json") << R"({"scenes": ["Menu"]})";
    EXPECT_FALSE(sm.addBuildList(extra.path(), err));
    EXPECT_NE(err.find("\"Menu\" is already in the build list"), std::string::npos) << err;
    EXPECT_FALSE(sm.addBuildList(extra.path() + "/nowhere", err));
    EXPECT_NE(err.find("nowhere/index.json"), std::string::npos) << err;
    // Still Menu and Bed: neither refused list changed anything.
    EXPECT_EQ(sm.buildList().size(), 2u);
}
