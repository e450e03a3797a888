// Static pieces drawn in batches look exactly as they do drawn one by one, whatever happens to a
// piece after the batches were built: switched off, hidden with its group, moved, recoloured,
// destroyed, shown for the first time, added.
#include <functional>

#include "render_fixture.h"

namespace gloam::rtest {
namespace {

// A room with one handle for each kind of piece that the cases change. The pointers refer to
// objects held by the world in the same struct, so they are of no use once it is gone.
struct Furnished {
    TestWorld t;
    Room room;
    GameObject* shelf = nullptr;   // a group of pieces, as the distance culler hides them
    GameObject* hidden = nullptr;  // inactive when the batches are built
    MeshRenderer* crate = nullptr;
    MeshRenderer* wall = nullptr;
    Furnished() {
        room = buildRoom(t);
        shelf = &t.object("Shelf", {-2.4f, 0, 1});
        // The boards sit at heights 0.4, 0.9, 1.4 and 1.9 and are children of the shelf, so hiding
        // or moving the shelf reaches all four without touching a board.
        for (int i = 0; i < 4; ++i) {
            auto& board = t.object("Board", {0, 0.4f + 0.5f * float(i), 0}, &shelf->transform());
            board.transform().setLocalScale({0.5f, 0.05f, 1.6f});
            auto& mr = board.addComponent<MeshRenderer>();
            mr.mesh = t.mesh("box");
            mr.material.texture = "wood";
        }
        crate = &t.box("Crate2", {0.8f, 0.3f, 0.2f}, {0.6f, 0.6f, 0.6f}, "metal");
        hidden = &t.box("Drawing", {1.5f, 1.5f, 4.9f}, {0.6f, 0.4f, 0.05f}, "plaster", {0.9f, 0.3f, 0.3f, 1})
                      .gameObject();
        // Switched off before the first image is drawn, so the batches are built without it and
        // showing it later brings in a piece they have not met.
        hidden->setActive(false);
        t.introduce();
        // buildRoom hands out no pointer to the wall, so it is found by name. It stays null if no
        // object has that name, which the test checks before using it.
        for (GameObject* go : t.world.objects())
            if (go->name() == "WallBack") wall = go->getComponent<MeshRenderer>();
    }
};

// The name becomes part of the test's name and of the saved image's, so it must be unique and made
// of letters, digits and underscores.
struct BatchCase {
    const char* name;
    std::function<void(Furnished&)> change;
};

class BatchedPieces : public ::testing::TestWithParam<BatchCase> {};

// Draws one world with two renderers, applies the change, and requires the two pictures to go on
// matching. The plain renderer is the reference, so no stored image is needed.
TEST_P(BatchedPieces, LookAsIfDrawnOneByOne) {
    GLOAM_REQUIRE_GL();
    Furnished f;
    ASSERT_TRUE(f.wall);
    BatchedAndSingle r;
    ASSERT_TRUE(r.init()) << r.error;
    Renderer &batched = r.batched, &single = r.single;
    // This first image also makes the batches, so the change below meets batches that already
    // exist.
    Image before = renderImage(batched, f.t.world);
    EXPECT_LT(difference(before, renderImage(single, f.t.world)), 0.0005f);
    // Without any batch the comparison would hold trivially.
    EXPECT_GT(batched.stats().batches, 0);

    GetParam().change(f);
    // Lets the world take up the change before anything is drawn.
    f.t.world.frame(1.0f / 60);
    // The world stands still over these three images, so the batched picture must be right at once
    // and stay right if the batches are rebuilt later.
    for (int frame = 0; frame < 3; ++frame) {
        Image a = renderImage(batched, f.t.world);
        // Read before the other checks so that the count belongs to the image just drawn.
        int calls = batched.stats().drawCalls;
        Image b = renderImage(single, f.t.world);
        savePng(a, std::string("render_batched_") + GetParam().name + ".png");
        EXPECT_LT(changedShare(a, b, 3), 0.0005f) << GetParam().name << ", frame " << frame;
        // The pictures would also match if the change made the renderer give up its batches; fewer
        // calls show that it still uses them.
        EXPECT_LT(calls, single.stats().drawCalls) << GetParam().name;
        // A change out of view would pass the comparison without testing anything, so at least one
        // pixel in a thousand must differ from the earlier image.
        if (frame == 0)
            EXPECT_GT(changedShare(before, a, 3), 0.001f) << GetParam().name << " changed nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BatchedPieces,
    ::testing::Values(BatchCase{"switched_off", [](Furnished& f) { f.wall->setEnabled(false); }},
                      BatchCase{"group_hidden", [](Furnished& f) { f.shelf->setActive(false); }},
                      BatchCase{"moved",
                                [](Furnished& f) {
                                    f.crate->transform().setLocalPosition({0.2f, 0.3f, 0.6f});
                                }},
                      BatchCase{"group_moved",
                                [](Furnished& f) {
                                    // Only the parent's position changes and the boards' local
                                    // positions do not, so the batch has to notice a move higher
                                    // up.
                                    f.shelf->transform().setLocalPosition({-1.5f, 0, 2});
                                }},
                      BatchCase{"recoloured",
                                [](Furnished& f) {
                                    f.wall->material.color = {0.9f, 0.2f, 0.1f, 1};
                                }},
                      BatchCase{"retextured", [](Furnished& f) { f.crate->material.texture = "tiles"; }},
                      BatchCase{"destroyed", [](Furnished& f) { f.t.world.destroy(f.crate->gameObject()); }},
                      BatchCase{"shown_later", [](Furnished& f) { f.hidden->setActive(true); }},
                      BatchCase{"added",
                                [](Furnished& f) {
                                    f.t.box("Late", {-0.5f, 0.5f, 2}, {0.5f, 1, 0.5f}, "plaster");
                                    f.t.introduce();
                                }},
                      BatchCase{"reparented",
                                [](Furnished& f) {
                                    // With false the crate keeps its local position under the new
                                    // parent, so it jumps from (0.8, 0.3, 0.2) to about (-1.6,
                                    // 0.3, 1.2). Keeping its world position would leave the
                                    // picture unchanged.
                                    f.crate->transform().setParent(&f.shelf->transform(), false);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// A group hidden and shown again, frame after frame, as the distance culler does when the player
// walks to and fro: the batch takes its pieces out and puts them back.
TEST(BatchedPiecesOverTime, AGroupHiddenAndShownAgain) {
    GLOAM_REQUIRE_GL();
    Furnished f;
    BatchedAndSingle r;
    ASSERT_TRUE(r.init()) << r.error;
    Renderer &batched = r.batched, &single = r.single;
    // Drawn with the shelf showing; the images with even i are held against it.
    Image shown = renderImage(batched, f.t.world);
    for (int i = 0; i < 6; ++i) {
        // Even passes show the group and odd ones hide it. The first pass changes nothing, as the
        // shelf is already active.
        f.shelf->setActive(i % 2 == 0);
        f.t.world.frame(1.0f / 60);
        Image a = renderImage(batched, f.t.world);
        EXPECT_LT(changedShare(a, renderImage(single, f.t.world), 3), 0.0005f) << i;
        // Compares with the very first image, so small errors that build up over the rounds would
        // show.
        if (i % 2 == 0) EXPECT_LT(changedShare(a, shown, 3), 0.0005f) << "shown again, as before";
    }
}

}  // namespace
}  // namespace gloam::rtest
