// The inspector: an edit made through it is the same change as the one made in the scene file, for
// every kind of field, with the same problem lines for a bad value; the pick by a ray through the
// physics scene; references shown by name.
#include <gtest/gtest.h>

#include "engine/scene/field_writer.h"
#include "platform/gloam.h"
#include "tools_fixture.h"

namespace gloam {
namespace {

using nlohmann::json;

struct Inner {
    float speed = 1;
    bool on = false;
    static void reflect(Fields<Inner>& f) {
        f.field("speed", &Inner::speed);
        f.field("on", &Inner::on);
    }
};

// A script with a field of every kind a scene file can give.
class Probe : public Script {
    GLOAM_COMPONENT(Probe)
  public:
    bool flag = false;
    int count = 0;
    float amount = 0;
    double precise = 0;
    std::string words;
    Vector2 size;
    Vector3 place;
    Quaternion turn;
    Color tint{1, 1, 1, 1};
    Ref<GameObject> target;
    Ref<Probe> peer;
    SpriteRef picture;
    UIEvent pressed;
    std::vector<float> steps;
    Inner inner;
    int calls = 0;
    void Call() { ++calls; }
    static void reflect(Fields<Probe>& f) {
        f.field("flag", &Probe::flag);
        f.field("count", &Probe::count);
        f.field("amount", &Probe::amount);
        f.field("precise", &Probe::precise);
        f.field("words", &Probe::words);
        f.field("size", &Probe::size);
        f.field("place", &Probe::place);
        f.field("turn", &Probe::turn);
        f.field("tint", &Probe::tint);
        f.field("target", &Probe::target).optional();
        f.field("peer", &Probe::peer).optional();
        f.field("picture", &Probe::picture);
        f.field("pressed", &Probe::pressed);
        f.field("steps", &Probe::steps);
        f.field("inner", &Probe::inner);
        f.field("calls", &Probe::calls).runtime();
        f.op("Call", &Probe::Call);
    }
};

// The scene: `a` carries the probe (with `entry` added to its component), `b` is what it refers to.
std::string probeScene(const std::string& entry, const std::string& place = "") {
    return R"({"objects": [
        {"id": "a", "name": "A")" +
           (place.empty() ? "" : ", " + place) + R"(, "components": [{"type": "Probe")" +
           (entry.empty() ? "" : ", " + entry) + R"(}]},
        {"id": "b", "name": "B", "components": [{"type": "Probe"}]},
        {"id": "c", "name": "C"}
    ]})";
}

class Inspecting : public test::ToolsFixture {
  protected:
    RunSession& startProbe(const std::string& text) {
        writeScene("Probe", text);
        return start("Probe", [](RunSession& s) { s.world().types().add<Probe>(); });
    }
    Probe& probe() { return *object("A")->getComponent<Probe>(); }
    // Every field of the probe and the enabled flag, as a file would write them.
    json state() {
        Probe& p = probe();
        json out = {{"enabled", p.enabled()}};
        for (auto& f : tableOf<Probe>().fields)
            out[f.name] = fieldValue(f.access(&p), *f.type);
        return out;
    }
    std::vector<std::string> reopen(const std::string& text) {
        writeScene("Probe", text);
        return session->wired().scenes->openNow("Probe");
    }
};

TEST_F(Inspecting, AnEditIsTheSameChangeAsTheFilesForEveryKindOfField) {
    const struct {
        const char* field;
        const char* value;
    } cases[] = {
        {"flag", "true"},
        {"count", "-7"},
        {"amount", "2.5"},
        {"precise", "0.125"},
        {"words", R"("a text")"},
        {"size", "[3, 4]"},
        {"place", "[1, -2, 3.5]"},
        {"turn", "[10, 90, 0]"},
        {"tint", R"("#ff8000")"},
        {"target", R"("b")"},
        {"peer", R"("b")"},
        {"picture", R"("ring")"},
        {"pressed", R"([{"target": "b", "call": "Probe.Call"}])"},
        {"steps", "[0.5, 1, 2]"},
        {"inner", R"({"speed": 4})"},
        {"calls", "3"},
        {"enabled", "false"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.field);
        startProbe(probeScene(std::string("\"") + c.field + "\": " + c.value));
        json fromFile = state();
        ASSERT_TRUE(reopen(probeScene("")).empty());
        json before = state();
        EXPECT_NE(before, fromFile) << "the case changes nothing";
        EXPECT_TRUE(tools->inspector().edit(probe(), c.field, json::parse(c.value)).empty());
        EXPECT_EQ(state(), fromFile);
        tools.reset();
        session.reset();
    }

    // the event bound by the edit calls what the file's binding calls
    startProbe(probeScene(""));
    EXPECT_TRUE(tools->inspector()
                    .edit(probe(), "pressed", json::parse(R"([{"target": "b", "call": "Probe.Call"}])"))
                    .empty());
    probe().pressed.invoke();
    EXPECT_EQ(object("B")->getComponent<Probe>()->calls, 1);
}

TEST_F(Inspecting, ABadValueGetsTheLoadersLinesAndChangesNothing) {
    const struct {
        const char* field;
        const char* value;
    } cases[] = {
        {"count", "1.5"},
        {"amount", R"("much")"},
        {"place", "[1, 2]"},
        {"tint", R"("#ff80")"},
        {"target", R"("nobody")"},
        {"peer", R"("c")"},
        {"steps", R"([1, "x"])"},
        {"picture", R"("no such sprite")"},
        {"pressed", R"([{"target": "b", "call": "Probe.Nothing"}])"},
        {"inner", R"({"sped": 4})"},
        {"nothing", "1"},
        {"enabled", "1"},
    };
    startProbe(probeScene(""));
    for (auto& c : cases) {
        SCOPED_TRACE(c.field);
        // the file's lines: the scene runs on as it was
        auto fromFile = reopen(probeScene(std::string("\"") + c.field + "\": " + c.value));
        ASSERT_FALSE(fromFile.empty());
        json before = state();
        EXPECT_EQ(tools->inspector().edit(probe(), c.field, json::parse(c.value)), fromFile);
        EXPECT_EQ(state(), before);
    }
}

TEST_F(Inspecting, ThePlaceOfAnObjectIsSetAsTheFileSetsIt) {
    const char* place = R"("position": [1, 2, 3], "rotation": [0, 45, 0], "scale": [2, 1, 2])";
    startProbe(probeScene("", place));
    Transform& t = object("A")->transform();
    Vector3 p = t.localPosition(), s = t.localScale();
    Quaternion q = t.localRotation();
    ASSERT_TRUE(reopen(probeScene("")).empty());
    auto problems = tools->inspector().place(*object("A"), json::parse("[1, 2, 3]"),
                                             json::parse("[0, 45, 0]"), json::parse("[2, 1, 2]"));
    EXPECT_TRUE(problems.empty());
    Transform& u = object("A")->transform();
    EXPECT_EQ(u.localPosition(), p);
    EXPECT_EQ(u.localScale(), s);
    Quaternion r = u.localRotation();
    EXPECT_EQ(fieldValue(&q, TypeOf<Quaternion>::get()), fieldValue(&r, TypeOf<Quaternion>::get()));
    EXPECT_EQ(tools->inspector().place(*object("A"), json::parse("[1, 2]"), json(), json()),
              std::vector<std::string>{"Probe: A: position: expected a list of 3 numbers"});
}

TEST_F(Inspecting, ReferencesShowByNameAndOfferTheObjectsAFileCanName) {
    startProbe(probeScene(R"("target": "b", "peer": "b")"));
    auto& table = tableOf<Probe>();
    const FieldDesc* target = table.findField("target");
    const FieldDesc* peer = table.findField("peer");
    EXPECT_EQ(Inspector::describe(target->access(&probe()), *target->type), "B");
    EXPECT_EQ(Inspector::describe(peer->access(&probe()), *peer->type), "B");
    Probe fresh;
    EXPECT_EQ(Inspector::describe(peer->access(&fresh), *peer->type), "(none)");

    auto names = [](const std::vector<GameObject*>& list) {
        std::vector<std::string> out;
        for (auto* go : list)
            out.push_back(go->name());
        return out;
    };
    EXPECT_EQ(names(tools->inspector().candidates(*peer->type)), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(names(tools->inspector().candidates(*target->type)), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(names(tools->inspector().candidates(TypeOf<Ref<Camera>>::get())), std::vector<std::string>{});
}

TEST_F(Inspecting, ATapPicksTheFirstColliderTheRayThroughItMeets) {
    // the camera looks along +z at a near box to the left and a far wall behind a trigger volume
    writeScene("Probe", R"({"objects": [
        {"id": "cam", "name": "Camera", "tag": "MainCamera", "position": [0, 1, 0],
         "components": [{"type": "Camera", "fieldOfView": 60}]},
        {"id": "left", "name": "LeftBox", "position": [-2, 1, 5], "components": [{"type": "BoxCollider"}]},
        {"id": "zone", "name": "Zone", "position": [0, 1, 4],
         "components": [{"type": "BoxCollider", "isTrigger": true}]},
        {"id": "wall", "name": "Wall", "position": [0, 1, 10], "scale": [3, 3, 1],
         "components": [{"type": "BoxCollider"}]},
        {"id": "ghost", "name": "Ghost", "position": [0, 1, -5], "components": [{"type": "BoxCollider"}]}
    ]})");
    start("Probe");
    session->resize(1280, 720);
    pump(2);
    Inspector& in = tools->inspector();
    auto picked = [&](float x, float y) {
        GameObject* go = in.pick({x, y});
        return go ? go->name() : std::string("(nothing)");
    };
    EXPECT_EQ(picked(640, 360), "Wall");  // through the trigger volume to the solid wall
    // LeftBox stands 2 to the left at 5 ahead: about a fifth of the screen's width left of centre
    float tanHalf = std::tan(30.0f * mathf::kDeg2Rad);
    float x = 640.0f + (-2.0f / 5.0f) / (tanHalf * 1280.0f / 720.0f) * 640.0f;
    EXPECT_EQ(picked(x, 360), "LeftBox");
    EXPECT_EQ(picked(640, 700), "(nothing)");  // up into the empty sky
    // only a trigger volume in the way: it is what the tap names
    object("Wall")->setActive(false);
    pump(1);
    EXPECT_EQ(picked(640, 360), "Zone");
}

}  // namespace
}  // namespace gloam
