// The apparition of the Scares (shown at "03:33"): only at that minute of the device's clock, only
// under the handheld camera's night light, only beyond DistanciaMaxima; and always facing the player.
#include "game/scares/Samara.h"
#include "scenarios/scares_fixture.h"

namespace gloam::test {
namespace {

class ScaresApparition : public Scares {
  protected:
    void SetUp() override {
        Scares::SetUp();
        settle();
        raiseCamera();
        tap("NightButton");
        ASSERT_TRUE(cam().UsingNight);
        clockText("03:33");
    }
    void clockText(const std::string& t) { h->system().setClockText(t); }
    bool shown() { return component<MeshRenderer>("Samara").enabled(); }
    Samara& samara() { return component<Samara>("Samara"); }
};

TEST_F(ScaresApparition, ShowsOnlyWhileTheClockTextIsTheMinuteExactly) {
    struct Case {
        const char* clock;
        bool shown;
    } cases[] = {{"03:33", true},    {"03:34", false}, {"03:32", false}, {"3:33", false},
                 {"3:33 AM", false}, {"15:33", false}, {"03:33", true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.clock);
        clockText(c.clock);
        h->frames(1);
        EXPECT_EQ(samara().hora, c.clock);
        EXPECT_EQ(shown(), c.shown);
    }
}

TEST_F(ScaresApparition, ShowsOnlyUnderTheNightLight) {
    h->frames(1);
    EXPECT_TRUE(shown());
    tap("NightButton");
    EXPECT_FALSE(cam().UsingNight);
    EXPECT_FALSE(shown());
    tap("NightButton");
    EXPECT_TRUE(shown());
    tap("CameraButton");  // lowering switches the light off
    h->frames(1);
    EXPECT_FALSE(shown());
}

TEST_F(ScaresApparition, VanishesAsThePlayerComesWithinReach) {
    // from the start she stands 27 units away, beyond the doorway to the north
    h->frames(1);
    EXPECT_TRUE(shown());
    Vector3 at = object("Samara").transform().position();
    // walk up to her: seen on the way, gone once within DistanciaMaxima (3)
    bool seenNear = false, hiddenClose = false;
    h->world().afterTick = [&](World&) {
        Vector3 p = player().position();
        float d = Vector3::distance(p, at);
        if (d > 3.2f && d < 5.0f && shown()) seenNear = true;
        if (d < 2.8f && !shown()) hiddenClose = true;
        if (d < 2.8f) EXPECT_FALSE(shown()) << "at " << d;
    };
    walkTo(-33.5f, 6.0f);
    walkTo(at.x, at.z - 2.0f);
    h->world().afterTick = nullptr;
    EXPECT_TRUE(seenNear);
    EXPECT_TRUE(hiddenClose);
}

TEST_F(ScaresApparition, AtExactlyTheReachSheIsHiddenJustBeyondItShown) {
    // the game paused: the player stands perfectly still, and she is still looked after every frame
    clock().setTimeScale(0);
    h->frames(1);
    float d = Vector3::distance(object("Samara").transform().position(), player().position());
    samara().DistanciaMaxima = d;
    h->frames(1);
    EXPECT_FALSE(shown());
    samara().DistanciaMaxima = std::nextafter(d, 0.0f);
    h->frames(1);
    EXPECT_TRUE(shown());
}

TEST_F(ScaresApparition, AlwaysTurnsToFaceThePlayer) {
    struct Case {
        const char* clock;
        float x, z;
    } cases[] = {{"03:33", -28, -12}, {"04:00", -38, -10}, {"03:33", -33, 4}};
    for (auto& c : cases) {  // shown or not, wherever the player goes
        SCOPED_TRACE(::testing::Message() << c.clock << " at " << c.x << ", " << c.z);
        clockText(c.clock);
        walkTo(c.x, c.z);
        Transform& her = object("Samara").transform();
        Vector3 to = (player().position() - her.position()).normalized();
        EXPECT_GT(Vector3::dot(her.forward(), to), 0.9999f);
    }
}

}  // namespace
}  // namespace gloam::test
