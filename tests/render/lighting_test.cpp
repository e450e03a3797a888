// Light across the joints of a wall built of pieces: a lamp over the joint of two pieces lights
// both sides alike, wherever the lamp and the camera stand and however many lights the frame has.
#include "render_fixture.h"

namespace gloam::rtest {
namespace {

struct Lamp {
    Vector3 at;
    float range = 4;
    LightType type = LightType::Point;
};

struct JointCase {
    const char* name;
    std::vector<Lamp> lamps;
    Vector3 camera{0, 1.5f, -5};
    float yaw = 0;
    std::array<float, 4> wall{0.05f, 0.35f, 0.95f, 0.65f};  // where the image shows only wall
};

class WallJoint : public ::testing::TestWithParam<JointCase> {};

// The worst step in luminance (0 .. 255) between neighbouring pixels inside the region (fractions
// of the image), along rows and columns, against the steps beside it: light that fades changes
// about as much from one pixel to the next as from the next to the one after, and an edge where
// one part of the view has a light and the next has not is a step far above its neighbours.
float worstEdge(const Image& img, const std::array<float, 4>& r) {
    auto at = [&](int x, int y) { return img.lum(x, y) * 255; };
    float worst = 0;
    for (int y = int(r[1] * float(img.h)) + 2; y < int(r[3] * float(img.h)) - 2; ++y)
        for (int x = int(r[0] * float(img.w)) + 2; x < int(r[2] * float(img.w)) - 2; ++x) {
            float sx = std::abs(at(x + 1, y) - at(x, y));
            float nx = std::max(std::abs(at(x, y) - at(x - 1, y)), std::abs(at(x + 2, y) - at(x + 1, y)));
            float sy = std::abs(at(x, y + 1) - at(x, y));
            float ny = std::max(std::abs(at(x, y) - at(x, y - 1)), std::abs(at(x, y + 2) - at(x, y + 1)));
            worst = std::max({worst, sx - 2 * nx, sy - 2 * ny});
        }
    return worst;
}

TEST_P(WallJoint, LightsBothSidesAlike) {
    GLOAM_REQUIRE_GL();
    const JointCase& c = GetParam();
    TestWorld t;
    // a plain wall of eight pieces, 1.5 wide each, 3 high, before the camera
    for (int i = 0; i < 8; ++i)
        t.box("Piece", {-5.25f + 1.5f * float(i), 1.5f, 0}, {1.5f, 3, 0.2f}, "", {0.7f, 0.7f, 0.7f, 1});
    auto& env = t.object("Environment", {}).addComponent<Environment>();
    env.ambient = {0.01f, 0.01f, 0.01f, 1};
    env.fogDensity = 0;
    std::vector<Light*> lights;
    for (const Lamp& lamp : c.lamps) {
        auto& go = t.object("Lamp", lamp.at);
        auto& l = go.addComponent<Light>();
        lights.push_back(&l);
        l.type = lamp.type;
        l.range = lamp.range;
        l.intensity = 1.5f;
        l.spotAngle = 70;
        if (lamp.type == LightType::Spot) go.transform().setLocalRotation(Quaternion::euler(20, 0, 0));
    }
    auto& camGo = t.object("Camera", c.camera);
    camGo.transform().setLocalRotation(Quaternion::euler(0, c.yaw, 0));
    auto& cam = camGo.addComponent<Camera>();
    cam.fieldOfView = 70;
    t.introduce();

    Renderer renderer;
    std::string err;
    ASSERT_TRUE(renderer.init(err)) << err;
    renderer.setFilmGrain(0);
    Image img = renderImage(renderer, t.world);
    savePng(img, std::string("render_joint_") + c.name + ".png");
    const auto& r = c.wall;
    EXPECT_GT(img.meanLum(r[0], r[1], r[2], r[3]), 0.02f) << "the lamps light the wall";
    // Across each joint the light changes no more than it does beside it.
    float f = 1.0f / std::tan(35.0f * mathf::kDeg2Rad), aspect = float(img.w) / float(img.h);
    Quaternion look = Quaternion::inverse(Quaternion::euler(0, c.yaw, 0));
    auto column = [&](float x) {
        Vector3 p = look * (Vector3{x, 1.5f, -0.1f} - c.camera);
        return p.z <= 0.1f ? -1 : int((f / aspect * p.x / p.z * 0.5f + 0.5f) * float(img.w));
    };
    auto at = [&](int x, int y) { return img.lum(x, y) * 255; };
    int joints = 0;
    for (int j = 1; j < 8; ++j) {
        int x = column(-6.0f + 1.5f * float(j));
        if (x < int(r[0] * float(img.w)) + 4 || x >= int(r[2] * float(img.w)) - 4) continue;
        ++joints;
        for (int y = int(r[1] * float(img.h)); y < int(r[3] * float(img.h)); ++y) {
            float jump = std::abs(at(x + 2, y) - at(x - 2, y));
            float beside =
                std::max(std::abs(at(x - 2, y) - at(x - 4, y)), std::abs(at(x + 4, y) - at(x + 2, y)));
            ASSERT_LE(jump, 2 * beside + 4) << c.name << ": the joint at column " << x << ", row " << y;
        }
    }
    EXPECT_GT(joints, 0);
    // Nor anywhere else on the wall: no edge where one part of the view has a light and the next
    // has not.
    EXPECT_LT(worstEdge(img, r), 4.0f) << c.name;
    // And every lamp lights its part of the wall, wherever it stands against the camera.
    for (Light* l : lights) {
        l->setEnabled(false);
        EXPECT_GT(changedShare(img, renderImage(renderer, t.world), 2), 0.0005f)
            << c.name << ": a lamp lights nothing";
        l->setEnabled(true);
    }
}

// Eight lamps in a frame, each reaching a little way, at the joints and between them.
std::vector<Lamp> lampsAlongTheWall() {
    std::vector<Lamp> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(
            {{-5.25f + 1.5f * float(i) + (i % 2 ? 0.75f : 0.0f), 0.8f + 0.25f * float(i % 3), -0.5f}, 1.8f});
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Lamps, WallJoint,
    ::testing::Values(JointCase{"point_over_a_joint", {{{0, 1.5f, -0.8f}}}},
                      JointCase{"spot_over_a_joint", {{{0, 2.6f, -1.2f}, 4, LightType::Spot}}},
                      JointCase{"eight_small_lamps", lampsAlongTheWall()},
                      // the wall seen slanting away: each lamp's light spans many depths
                      JointCase{"eight_small_lamps_slanting",
                                lampsAlongTheWall(),
                                {-6.5f, 1.5f, -2.2f},
                                62,
                                {0.08f, 0.35f, 0.45f, 0.65f}},
                      // the camera inside the lamp's reach, the lamp behind it
                      JointCase{"behind_the_camera", {{{0.4f, 1.6f, -3.2f}}}, {0, 1.5f, -2.6f}},
                      JointCase{"seen_from_close", {{{0.75f, 1.4f, -0.7f}}}, {0.6f, 1.5f, -1.1f}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gloam::rtest
