// Shared by the render tests and the render benchmark (no test framework here): a window with a
// GL 3.3 core context, and a small lit room built by hand.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/core/images.h"
#include "engine/core/meshes.h"
#include "engine/core/world.h"
#include "platform/gloam.h"

namespace gloam::rtest {

// Opens a hidden SDL window whose GL context is current, and builds a scene in code instead of
// loading one from a file. GlWindow reports failure by returning false and leaving SDL's message
// in its error string. TestWorld creates objects and remembers the parentless ones until
// introduce() hands them to the world. buildRoom fills a TestWorld but does not introduce it, so
// the caller does that afterwards. The pointers in the returned Room refer to that TestWorld's
// objects and must not be used after it is gone.
struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;
    int width = 0, height = 0;

    bool open(int w, int h) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no display (run under xvfb-run): ") + SDL_GetError();
            return false;
        }
        // SDL reads these attributes when it creates the window and the context, so they must be
        // set before both calls below.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("gloam render test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        context = SDL_GL_CreateContext(window);
        if (!context) {
            error = std::string("cannot make a GL 3.3 core context: ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(window, context);
        // With an interval of 0, buffer swaps do not wait for the display's refresh, which would
        // otherwise cap measured frame times.
        SDL_GL_SetSwapInterval(0);
        width = w, height = h;
        return true;
    }
};

// A World for hand-built scenes.
struct TestWorld {
    World world;
    std::vector<GameObject*> roots;
    TestWorld() {
        // An absolute root from the build lets the assets be found whatever directory the program
        // is run from.
        world.assets().setRoot(std::string(GLOAM_SOURCE_DIR) + "/assets");
        registerMeshProvider(world.assets());
        registerSpriteProvider(world.assets());
    }
    MeshRef mesh(const std::string& name) { return world.assets().get<Mesh>(name); }
    // The position is local to the parent, so for an object without one it is the world position.
    GameObject& object(const std::string& name, Vector3 pos, Transform* parent = nullptr) {
        GameObject& go = world.createObject(name, parent);
        go.transform().setLocalPosition(pos);
        // Only parentless objects are listed; a child is reached through its parent.
        if (!parent) roots.push_back(&go);
        return go;
    }
    // Returns the renderer so that the caller can set what the parameters leave out, such as
    // tiling or emission.
    MeshRenderer& box(const std::string& name, Vector3 pos, Vector3 scale, const std::string& texture,
                      Color color = {1, 1, 1, 1}, const std::string& shape = "box") {
        GameObject& go = object(name, pos);
        go.transform().setLocalScale(scale);
        auto& mr = go.addComponent<MeshRenderer>();
        mr.mesh = mesh(shape);
        mr.material.texture = texture;
        mr.material.color = color;
        return mr;
    }
    void introduce() {
        world.introduce(roots);
        // Emptied so that a later call introduces only the objects made since this one.
        roots.clear();
    }
};

// A small dark room, 6 wide, 3 high, 10 deep: plaster walls, a concrete floor, a wooden table, a
// bare bulb on the right with its point light, a moonlit window in the far wall with a
// directional light through it, and the camera at the near end with its own spot light.
struct Room {
    Camera* camera = nullptr;
    Light* bulb = nullptr;
    Light* moon = nullptr;
    Light* handLight = nullptr;
    MeshRenderer* table = nullptr;
    Environment* env = nullptr;
};

inline Room buildRoom(TestWorld& t) {
    Room r;
    // Each slab is 0.1 thick and centred 0.05 outside the room, so its inner face lies exactly on
    // the boundary: the floor's top at y = 0, the ceiling's underside at y = 3, the side walls at
    // x = -3 and 3.
    t.box("Floor", {0, -0.05f, 0}, {6, 0.1f, 10}, "concrete").material.tiling = {3, 5};
    t.box("Ceiling", {0, 3.05f, 0}, {6, 0.1f, 10}, "plaster").material.tiling = {3, 5};
    t.box("WallLeft", {-3.05f, 1.5f, 0}, {0.1f, 3, 10}, "plaster").material.tiling = {5, 2};
    t.box("WallRight", {3.05f, 1.5f, 0}, {0.1f, 3, 10}, "plaster").material.tiling = {5, 2};
    t.box("WallBack", {0, 1.5f, 5.05f}, {6, 3, 0.1f}, "plaster").material.tiling = {3, 2};
    t.box("WallFront", {0, 1.5f, -5.05f}, {6, 3, 0.1f}, "plaster");
    // Half the height of 0.8 is the centre's y of 0.4, so the table stands on the floor; the crate
    // does the same with 0.7 and 0.35.
    r.table = &t.box("Table", {1.2f, 0.4f, 1.5f}, {1.4f, 0.8f, 0.8f}, "wood");
    t.box("Crate", {-1.8f, 0.35f, 3.0f}, {0.7f, 0.7f, 0.7f}, "metal");
    // The back wall's inner face is at z = 5, so 4.99 keeps the quad just in front of it and the
    // two do not fight for the same depth.
    auto& window = t.box("Window", {0, 1.8f, 4.99f}, {1.2f, 0.9f, 1}, "", {0.05f, 0.06f, 0.08f, 1}, "quad");
    window.material.emission = {0.55f, 0.65f, 0.85f, 1};
    window.material.unlit = true;
    // the quad faces -z: toward the camera

    auto& bulbGo = t.object("Bulb", {1.6f, 2.4f, 1.5f});
    auto& glass = bulbGo.addComponent<MeshRenderer>();
    glass.mesh = t.mesh("sphere");
    glass.material.emission = {4, 3.2f, 2.2f, 1};
    glass.material.unlit = true;
    // The point light sits at the centre of this sphere, so a shadow cast by the glass would shut
    // the light in.
    glass.castShadows = false;
    bulbGo.transform().setLocalScale({0.12f, 0.12f, 0.12f});
    r.bulb = &bulbGo.addComponent<Light>();
    r.bulb->type = LightType::Point;
    r.bulb->intensity = 1.4f;
    r.bulb->range = 7;

    auto& moonGo = t.object("Moon", {0, 2, 8});
    moonGo.transform().setLocalRotation(
        Quaternion::euler(4, 180, 0));  // in through the window, toward the camera
    r.moon = &moonGo.addComponent<Light>();
    r.moon->type = LightType::Directional;
    r.moon->color = {0.6f, 0.7f, 1.0f, 1};
    r.moon->intensity = 0.15f;

    auto& envGo = t.object("Environment", {});
    r.env = &envGo.addComponent<Environment>();
    r.env->ambient = {0.012f, 0.012f, 0.016f, 1};
    r.env->fogDensity = 0.06f;

    auto& camGo = t.object("Camera", {0, 1.6f, -4});
    camGo.setTag("MainCamera");
    r.camera = &camGo.addComponent<Camera>();
    r.camera->fieldOfView = 60;
    // As a child of the camera the light follows it; the offset puts it at (0.2, 1.4, -4) in the
    // world to begin with.
    auto& hand = t.object("HandLight", {0.2f, -0.2f, 0}, &camGo.transform());
    r.handLight = &hand.addComponent<Light>();
    r.handLight->type = LightType::Spot;
    r.handLight->spotAngle = 50;
    r.handLight->range = 12;
    r.handLight->intensity = 0.7f;
    r.handLight->color = {1, 0.95f, 0.85f, 1};
    r.handLight->shadows = true;
    return r;
}

}  // namespace gloam::rtest
