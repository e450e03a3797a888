// Where the player starts: the spawn point on a first visit, the stored position afterwards; and
// the respawn volume in the pit.
#include <cmath>
#include <limits>

#include "scenarios/player_fixture.h"

namespace gloam::test {
namespace {

using PlayerPosition = PlayerArena;

const Vector3 kSpawn{-32.822f, 1.0f, -12.02f};
const Vector3 kRespawn{-20.0f, 1.0f, 0.0f};

Vector3 stored(Prefs& p) {
    return {p.getFloat("PlayerSettings_XYZ90x"), p.getFloat("PlayerSettings_XYZ90y"),
            p.getFloat("PlayerSettings_XYZ90z")};
}

TEST_F(PlayerPosition, AFirstVisitStartsAtTheSpawnPointAndEveryFrameStoresThePosition) {
    // the level start put the player at the spawn point, and the crouch control lifted it 0.7
    EXPECT_EQ(position(), (Vector3{kSpawn.x, kSpawn.y + 0.7f, kSpawn.z}));
    EXPECT_FALSE(capsule().enabled());
    h->frames(1);
    EXPECT_TRUE(capsule().enabled());
    EXPECT_EQ(stored(prefs()), position());
    play("stick 0 1 30\nwait 20");
    EXPECT_EQ(stored(prefs()), position());
    // paused, the position is still stored every frame: leaving then keeps the last one
    play("tap PauseButton\nwait 10");
    prefs().setFloat("PlayerSettings_XYZ90x", 123.0f);
    h->frames(1);
    EXPECT_EQ(stored(prefs()), position());
}

TEST_F(PlayerPosition, TheStoredPositionIsWhereTheNextVisitBegins) {
    settle();
    play("walkto -25 -5\nwait 1");
    Vector3 left = position();
    restart();
    EXPECT_NEAR(position().x, left.x, 1e-4f);
    EXPECT_NEAR(position().z, left.z, 1e-4f);
    EXPECT_NEAR(position().y, left.y + 0.7f, 1e-4f);
}

TEST_F(PlayerPosition, OnlyAStoredOriginMeansAFirstVisit) {
    struct Case {
        Vector3 stored, start;
    } cases[] = {
        {{0, 0, 0}, {kSpawn.x, kSpawn.y + 0.7f, kSpawn.z}},
        {{0, 0, 5}, {0, 0.7f, 5}},
        {{-3, 0, 0}, {-3, 0.7f, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stored.x << " " << c.stored.y << " " << c.stored.z);
        h->world().prefs().setFloat("PlayerSettings_XYZ90x", c.stored.x);
        h->world().prefs().setFloat("PlayerSettings_XYZ90y", c.stored.y);
        h->world().prefs().setFloat("PlayerSettings_XYZ90z", c.stored.z);
        h->world().storeModule()->flush();
        h.reset();
        start();
        EXPECT_EQ(position(), c.start);
    }
}

TEST_F(PlayerPosition, AStoredPositionThatIsNoPlaceInTheLevelIsNotRestored) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Vector3 spawned{kSpawn.x, kSpawn.y + 0.7f, kSpawn.z},
        respawned{kRespawn.x, kRespawn.y + 0.7f, kRespawn.z};
    struct Case {
        Vector3 stored, start;
    } cases[] = {
        // not a number: as if nothing were stored
        {{nan, 1, -5}, spawned},
        {{-25, inf, -5}, spawned},
        {{-25, 1, -inf}, spawned},
        // a number far outside the level: back at the respawn point
        {{1e30f, 1, -5}, respawned},
        {{-25, -1e30f, -5}, respawned},
        {{-25, 1, 5000}, respawned},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stored.x << " " << c.stored.y << " " << c.stored.z);
        prefs().setFloat("PlayerSettings_XYZ90x", c.stored.x);
        prefs().setFloat("PlayerSettings_XYZ90y", c.stored.y);
        prefs().setFloat("PlayerSettings_XYZ90z", c.stored.z);
        h->world().storeModule()->flush();
        h.reset();
        start();
        EXPECT_EQ(position(), c.start);
        // from the first frame on, the place the player stands is what is stored
        h->frames(1);
        EXPECT_EQ(stored(prefs()), position());
        play("stick 0 1 20\nwait 2");
        EXPECT_EQ(stored(prefs()), position());
        EXPECT_TRUE(std::isfinite(position().x) && std::isfinite(position().y) &&
                    std::isfinite(position().z));
    }
}

TEST(PlayerPositionInALevel, ThePlacesOutsideTheLevelsOwnBoxSendThePlayerToTheRespawnPoint) {
    // the house spans about x -45 to -9 and z -17 to 13; its box leaves some room around that
    struct Case {
        Vector3 stored, start;
    } cases[] = {
        {{-30, 1, -5}, {-30, 1.7f, -5}},
        {{200, 1, -5}, {kRespawn.x, kRespawn.y + 0.7f, kRespawn.z}},
        {{-30, -300, -5}, {kRespawn.x, kRespawn.y + 0.7f, kRespawn.z}},
    };
    TempDir dir;
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stored.x << " " << c.stored.y << " " << c.stored.z);
        {
            Harness h(dir.path());
            h.world().prefs().setFloat("PlayerSettings_XYZ1x", c.stored.x);
            h.world().prefs().setFloat("PlayerSettings_XYZ1y", c.stored.y);
            h.world().prefs().setFloat("PlayerSettings_XYZ1z", c.stored.z);
        }
        Harness h(dir.path());
        ASSERT_TRUE(h.open("House").empty());
        EXPECT_EQ(h.object("_FPSPlayer")->transform().position(), c.start);
    }
}

TEST_F(PlayerPosition, TheRespawnVolumePutsThePlayerBackWithTheCapsuleOffForHalfASecond) {
    settle();
    play("walkto -30 -8\nwalkto 4 -14.5\nface 4 -30\nwait 1");
    h->clearLogs();
    // into the pit: the player falls into the volume below the floor
    float resetAt = -1, backAt = -1;
    h->world().afterTick = [&](World& w) {
        if (resetAt < 0 && h->logged("PLAYER: Resetando...")) resetAt = w.clock().time();
        if (resetAt >= 0 && backAt < 0 && capsule().enabled()) backAt = w.clock().time();
    };
    play("stick 0 1 30\nwait 60");
    ASSERT_GE(resetAt, 0.0f);
    EXPECT_EQ(h->countLogged("PLAYER: Resetando..."), 1u);
    EXPECT_NEAR(backAt - resetAt, 0.5f, 1.0f / 60 + 1e-3f);
    EXPECT_GE(backAt - resetAt, 0.5f - 1e-4f);
    EXPECT_NEAR(flat(position(), kRespawn), 0.0f, 1e-3f);
    EXPECT_TRUE(capsule().enabled());
    h->world().afterTick = nullptr;
}

TEST_F(PlayerPosition, APauseHoldsTheRespawnWait) {
    settle();
    play("walkto -30 -8\nwalkto 4 -14.5\nface 4 -30\nstick 0 1 30");
    for (int i = 0; i < 60 && !h->logged("PLAYER: Resetando..."); ++i)
        h->frames(1);
    ASSERT_TRUE(h->logged("PLAYER: Resetando..."));
    EXPECT_EQ(position(), kRespawn);
    h->frames(1);
    EXPECT_EQ(stored(prefs()), kRespawn);  // stored at the next frame
    play("tap PauseButton\nwait 180");
    EXPECT_FALSE(capsule().enabled());
    EXPECT_EQ(position(), kRespawn);
    play("tap ResumeButton\nwait 20");
    EXPECT_FALSE(capsule().enabled());
    play("wait 15");
    EXPECT_TRUE(capsule().enabled());
}

TEST_F(PlayerPosition, OnlyThePlayerIsSentBack) {
    settle();
    Vector3 here = position();
    h->clearLogs();
    // a crate dropped into the pit falls through the volume
    GameObject* crate = h->object("Crate");
    crate->transform().setPosition({4, 1, -18});
    h->frames(90);
    EXPECT_LT(crate->transform().position().y, -6.0f);
    EXPECT_FALSE(h->logged("PLAYER: Resetando..."));
    EXPECT_NEAR(flat(position(), here), 0.0f, 1e-4f);

    // the player held exactly at (0, -1, 0) is reset by the volume's per-frame check
    capsule().setEnabled(false);
    fpsObject().transform().setPosition({0, -1, 0});
    h->frames(1);
    EXPECT_EQ(h->countLogged("PLAYER: Resetando..."), 1u);
    EXPECT_EQ(position(), kRespawn);
}

}  // namespace
}  // namespace gloam::test
