// The proximity check every interactable shares, set up by placing objects: the prompt is hidden at
// exactly Distancia and shown just inside it, the distance is 3-D and read whether or not the
// measured object is active, the prompt is hidden while paused and rewritten every frame.
#include <gtest/gtest.h>

#include <functional>

#include "game/camera/Battery.h"
#include "game/camera/HaveCam.h"
#include "game/interaction/Corrente_Door.h"
#include "game/interaction/DoorLocked.h"
#include "game/interaction/GirlPic.h"
#include "game/interaction/Interact.h"
#include "game/interaction/InteractIcon.h"
#include "game/interaction/ItemTweak_Teto.h"
#include "game/interaction/Key.h"
#include "game/interaction/Paper.h"
#include "game/interaction/TetoCanRemove.h"
#include "game/menus/PauseMenuController.h"
#include "game/persistence/Save.h"
#include "support/harness.h"

using namespace gloam;

namespace {

// A player, the thing measured, its prompt, a pause menu and a save store, built by hand.
struct Rig {
    // h comes first because members are built in declaration order: w refers to its world, the
    // objects are created in w, and the components further down are added to those objects.
    test::Harness h;
    World& w = h.world();
    GameObject& player = w.createObject("Player");
    GameObject& thing = w.createObject("Thing");
    GameObject& prompt = w.createObject("Prompt");
    GameObject& spare = w.createObject("Spare");  // every other object a script names
    GameObject& script = w.createObject("Script");
    GameObject& pauseObject = w.createObject("Pause");
    GameObject& saveObject = w.createObject("Save");
    PauseMenuController& pause = pauseObject.addComponent<PauseMenuController>();
    Save& save = saveObject.addComponent<Save>();
    Text& text = spare.addComponent<Text>();

    Rig() {
        save.sceneID = 95;
        pause.audio = Ref<AudioListener>(&pauseObject.addComponent<AudioListener>());
        // The prompt starts hidden, so a row that expects it shown passes only if the script under
        // test switched it on.
        prompt.setActive(false);
    }
    // The script under test has to be attached before this call, so that the one frame run here
    // already includes it. Tests place the objects afterwards, which leaves the result to the next
    // frame.
    void start() {
        w.introduce({&player, &thing, &prompt, &spare, &script, &pauseObject, &saveObject});
        w.frame(1.0f / 60.0f);
    }
    // The fields every interactable shares.
    template <class T>
    T& common(T& s) {
        // T can be any script type with the fields Jogador and pause. The same object comes back
        // under its own type, so a caller can wire these two and go on with the script's own
        // fields.
        s.Jogador = Ref<GameObject>(&player);
        s.pause = Ref<PauseMenuController>(&pause);
        return s;
    }
};

// One test parameter. attach adds a script to r.script and wires its references, and has to run
// before Rig::start(). name becomes the end of the test's name, so googletest wants it unique and
// made of letters, digits and underscores.
struct Interactable {
    const char* name;
    std::function<void(Rig&)> attach;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Interactable. Without it a parameter would be printed as raw bytes.
void PrintTo(const Interactable& i, std::ostream* os) {
    *os << i.name;
}

// The field that holds the measured object differs from script to script (KeyObject, door, Porta,
// Pilha and so on). The attach function puts r.thing there and r.prompt in ButtonForShow, so one
// test body serves the whole table.
const Interactable kInteractables[] = {
    {"Key",
     [](Rig& r) {
         auto& s = r.common(r.script.addComponent<Key>());
         s.SV = Ref<Save>(&r.save);
         s.KeyObject = Ref<GameObject>(&r.thing);
         s.ButtonForShow = Ref<GameObject>(&r.prompt);
     }},
    {"DoorLocked",
     [](Rig& r) {
         auto& s = r.common(r.script.addComponent<DoorLocked>());
         s.SV = Ref<Save>(&r.save);
         s.door = Ref<GameObject>(&r.thing);
         // Both fields share the spare object, which keeps them apart from the measured object and
         // from the prompt that the test looks at.
         s.doorLocked = s.doorOpened = Ref<GameObject>(&r.spare);
         s.ButtonForShow = Ref<GameObject>(&r.prompt);
     }},
    {"Corrente_Door",
     [](Rig& r) {
         auto& s = r.common(r.script.addComponent<Corrente_Door>());
         s.Porta = Ref<GameObject>(&r.thing);
         s.LockedText = Ref<Text>(&r.text);
         s.ButtonForShow = Ref<GameObject>(&r.prompt);
     }},
    {"ItemTweak_Teto",
     [](Rig& r) {
         auto& s = r.common(r.script.addComponent<ItemTweak_Teto>());
         s.SV = Ref<Save>(&r.save);
         s.interactObject = Ref<GameObject>(&r.thing);
         s.ButtonForShow = Ref<GameObject>(&r.prompt);
     }},
    {"TetoCanRemove",
     [](Rig& r) {
         auto& s = r.common(r.script.addComponent<TetoCanRemove>());
         s.SV = Ref<Save>(&r.save);
         s.interactObject = Ref<GameObject>(&r.thing);
         s.BlockerObject = Ref<GameObject>(&r.spare);
         s.ButtonForShow = Ref<GameObject>(&r.prompt);
     }},
    {"Paper",
     [](Rig& r) {
         auto& s = r.common(r.script.addComponent<Paper>());
         s.SV = Ref<Save>(&r.save);
         s.paper = Ref<GameObject>(&r.thing);
         s.PaperHUD = s.interactIcon = Ref<GameObject>(&r.spare);
         s.ButtonForShow = Ref<GameObject>(&r.prompt);
     }},
    {"GirlPic",
     [](Rig& r) {
         auto& s = r.common(r.script.addComponent<GirlPic>());
         s.interactObject = Ref<GameObject>(&r.thing);
         s.PaperHUD = Ref<GameObject>(&r.spare);
         s.ButtonForShow = Ref<GameObject>(&r.prompt);
     }},
    {"Interact",
     [](Rig& r) {
         auto& s = r.common(r.script.addComponent<Interact>());
         s.interactObject = Ref<GameObject>(&r.thing);
         s.textToInteract = Ref<Text>(&r.text);
         s.ButtonForShow = Ref<GameObject>(&r.prompt);
     }},
    {"HaveCam",
     [](Rig& r) {
         auto& s = r.common(r.script.addComponent<HaveCam>());
         s.SV = Ref<Save>(&r.save);
         s.camera = Ref<GameObject>(&r.thing);
         s.camButton = s.takeCamButton = s.cameraObject = s.DoorClosed = s.DoorOpened = s.AudioSource =
             Ref<GameObject>(&r.spare);
         s.ButtonForShow = Ref<GameObject>(&r.prompt);
     }},
    {"Battery",
     [](Rig& r) {
         auto& s = r.common(r.script.addComponent<Battery>());
         s.SV = Ref<Save>(&r.save);
         s.Pilha = Ref<GameObject>(&r.thing);
         s.pilhas = Ref<Text>(&r.text);
         s.ButtonForShow = Ref<GameObject>(&r.prompt);
     }},
};

struct Placement {
    const char* what;
    Vector3 thing;  // the player stands at the origin; Distancia is 1.5
    bool paused = false;
    bool thingActive = true;
    bool promptForcedOn = false;  // other code switched the prompt on before the frame
    // The state expected after the frame: of the prompt, or of the mesh renderer in the marker's
    // test.
    bool shown = false;
};

// 1.5 has an exact float value, so the first two rows test the comparison itself and not rounding.
// The diagonals tell a 3-D distance from simpler ones: 0.8 on each axis gives sqrt(1.92), about
// 1.39, which is inside, while 0.9 gives sqrt(2.43), about 1.56, which is outside. Checking axis
// by axis would accept both, and leaving out the height would make the second about 1.27 and
// accept it too.
const Placement kPlacements[] = {
    {"exactly at the reach, straight up", {0, 1.5f, 0}, false, true, false, false},
    {"exactly at the reach, sideways", {-1.5f, 0, 0}, false, true, false, false},
    {"just inside the reach", {0, 1.4999f, 0}, false, true, false, true},
    {"inside on a diagonal", {0.8f, 0.8f, 0.8f}, false, true, false, true},
    {"outside on a diagonal", {0.9f, 0.9f, 0.9f}, false, true, false, false},
    {"near but paused", {0.2f, 0, 0}, true, true, false, false},
    {"near, the measured object inactive", {0.2f, 0, 0}, false, false, false, true},
    {"out of reach, prompt switched on by other code", {3, 0, 0}, false, true, true, false},
};

class Proximity : public ::testing::TestWithParam<Interactable> {};

TEST_P(Proximity, PromptFollowsReachAndPause) {
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(p.what);
        // A new rig for each row, so that neither the prompt's state nor a logged error carries
        // over from the row before.
        Rig r;
        GetParam().attach(r);
        r.start();
        r.thing.transform().setPosition(p.thing);
        r.thing.setActive(p.thingActive);
        r.pause.InPause = p.paused;
        // This comes after the start frame, so the script has already had a chance to hide the
        // prompt. The row passes only if the script writes the hidden state again in a frame where
        // its own result has not changed.
        if (p.promptForcedOn) r.prompt.setActive(true);
        r.w.frame(1.0f / 60.0f);
        EXPECT_EQ(r.prompt.activeSelf(), p.shown);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty log.
        EXPECT_TRUE(r.h.errorLog().empty()) << r.h.errorLog().front();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryInteractable, Proximity, ::testing::ValuesIn(kInteractables),
                         [](const auto& info) { return std::string(info.param.name); });

// The marker drives its own mesh renderer instead of a prompt, and faces the player even while
// hidden or paused.
TEST(InteractIconTest, RendererFollowsReachAndPauseAndFacesThePlayer) {
    for (const Placement& p : kPlacements) {
        // The marker is given no prompt, so this row has nothing to switch on.
        if (p.promptForcedOn) continue;
        SCOPED_TRACE(p.what);
        Rig r;
        auto& icon = r.common(r.script.addComponent<InteractIcon>());
        auto& mesh = r.script.addComponent<MeshRenderer>();
        icon.interactObject = Ref<GameObject>(&r.thing);
        icon.player = Ref<Transform>(&r.player.transform());
        // The marker stands 4 units from the player, beyond the reach of 1.5. The rows that expect
        // it shown can therefore pass only if the distance is taken to interactObject and not to
        // the marker's own object.
        r.script.transform().setPosition({0, 0, 4});
        r.start();
        r.thing.transform().setPosition(p.thing);
        r.thing.setActive(p.thingActive);
        r.pause.InPause = p.paused;
        r.w.frame(1.0f / 60.0f);
        EXPECT_EQ(mesh.enabled(), p.shown);
        // The test does not assign Object; the script has to find the renderer on its own object.
        EXPECT_EQ(icon.Object.get(), &mesh);
        Vector3 f = r.script.transform().forward();
        EXPECT_NEAR(f.z, -1.0f, 1e-4f);  // from (0, 0, 4) toward the player at the origin
    }
}

TEST(InteractIconTest, WithoutAMeshRendererSaysSoAndKeepsFacing) {
    Rig r;
    auto& icon = r.common(r.script.addComponent<InteractIcon>());
    icon.interactObject = Ref<GameObject>(&r.thing);
    icon.player = Ref<Transform>(&r.player.transform());
    r.script.transform().setPosition({4, 0, 0});
    r.start();
    // This is the second frame after start(), so a message repeated in each frame would make the
    // log longer than one entry. The size is asserted because the next check indexes the log.
    r.w.frame(1.0f / 60.0f);
    ASSERT_EQ(r.h.errorLog().size(), 1u);
    EXPECT_EQ(r.h.errorLog()[0], "InteractIcon: Script has no MeshRenderer to show");
    EXPECT_NEAR(r.script.transform().forward().x, -1.0f, 1e-4f);
}

}  // namespace
