/*
 * Turns the command line into options, options into a world with its services attached, and picks
 * the mode the program runs in. A mode's return value is meant as the exit code: 0 for success,
 * something else for trouble. The scene check builds its own world through the same setup and
 * wiring functions on offer to other callers, while the headless run hands its options to a
 * RunSession and pumps it frame by frame. The preference dump needs no world and opens the store
 * directly. Wiring order matters, since later services use folders and types that earlier steps
 * put in place.
 */
#include "engine/app/app.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "engine/app/session.h"
#include "engine/app/system_services.h"
#include "engine/art/hud_icons.h"
#include "engine/art/memory_art.h"
#include "engine/art/paper_art.h"
#include "engine/art/scare_art.h"
#include "engine/core/core_types.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_system.h"

#if __has_include("engine/store/sqlite_store.h")
#include "engine/store/sqlite_store.h"
// Set by the presence of the header, so a source tree without this module still compiles. The
// wiring below tests the macro, and the matching pointer in WiredWorld stays null without it.
#define GLOAM_HAVE_STORE 1
#endif
#if __has_include("engine/physics/bullet_physics.h")
#include "engine/physics/bullet_physics.h"
#define GLOAM_HAVE_PHYSICS 1
#endif
#if __has_include("engine/audio/audio.h")
#include "engine/audio/audio.h"
#define GLOAM_HAVE_AUDIO 1
#endif
#if __has_include("engine/core/meshes.h")
#include "engine/core/meshes.h"
#define GLOAM_HAVE_MESHES 1
#endif
#if __has_include("engine/core/images.h")
#include "engine/core/images.h"
#define GLOAM_HAVE_IMAGES 1
#endif
#if __has_include("engine/ads/local_ads.h")
#include "engine/ads/local_ads.h"
#include "engine/core/text.h"
#define GLOAM_HAVE_ADS 1
#endif

namespace gloam {

namespace fs = std::filesystem;

namespace {}  // namespace

// Walks the words once, left to right, so a repeated option keeps its last value. Checks that
// involve two options wait until after the loop, which makes the order of the options irrelevant
// to them.
std::optional<AppOptions> parseArgs(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word whatever it looks like: after --scene, a following --stats becomes
        // the scene name and not an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // Moves the loop's own index, so the value is not read again as an option on the next
            // turn.
            out = args[++i];
            // an empty name would read as "not given" and quietly choose the default
            if (out.empty()) {
                error = a + " needs a value, not an empty one";
                return false;
            }
            return true;
        };
        // On failure the output may already hold the rejected number, so callers copy it into the
        // options only after a true result.
        auto number = [&](long long& out, long long lo, long long hi) {
            std::string v;
            if (!value(v)) return false;
            if (!parseWholeNumber(v, out) || out < lo || out > hi) {
                error = a + ": \"" + v + "\" is not a whole number from " + std::to_string(lo) + " to " +
                        std::to_string(hi);
                return false;
            }
            return true;
        };
        long long n = 0;
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--check-scenes")
            o.checkScenes = true;
        else if (a == "--dump-prefs")
            o.dumpPrefs = true;
        else if (a == "--stats")
            o.stats = true;
        else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--frames") {
            // 0 is a valid count and differs from the default of -1, which means no limit.
            if (!number(n, 0, 1'000'000'000)) return std::nullopt;
            o.frames = n;
        } else if (a == "--dt") {
            if (!value(v)) return std::nullopt;
            try {
                size_t used = 0;
                o.dt = std::stof(v, &used);
                // stof stops at the first character it cannot use: for "0.5x" it reads 3 of 4
                // characters, so the lengths differ and the value is refused. The range is written
                // as a negated test so that NaN, which fails any comparison, is refused too. The
                // throw joins stof's own exceptions in the one handler below.
                if (used != v.size() || !(o.dt > 0 && o.dt <= 1)) throw 0;
            } catch (...) {
                error = "--dt: \"" + v + "\" is not a frame time in seconds (above 0, at most 1)";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!number(n, 0, (1ll << 62))) return std::nullopt;
            o.seed = std::uint64_t(n);
            // Lets later code tell an explicit --seed 0 from no seed at all, as both leave the
            // number at 0.
            o.seedGiven = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--input") {
            if (!value(o.inputScript)) return std::nullopt;
        } else if (a == "--record") {
            if (!value(o.recordFile)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--monkey") {
            if (!number(n, 0, 1'000'000'000)) return std::nullopt;
            o.monkey = n;
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            size_t x = v.find('x');
            long long w = 0, h = 0;
            // The missing x is tested first, and the short circuit then skips the splitting. For
            // "1280x720" the x is at 4, giving "1280" and "720".
            if (x == std::string::npos || !parseWholeNumber(v.substr(0, x), w) ||
                !parseWholeNumber(v.substr(x + 1), h) || w < 64 || w > 16384 || h < 64 || h > 16384) {
                error = "--size: \"" + v + "\" is not WIDTHxHEIGHT in pixels, each from 64 to 16384";
                return std::nullopt;
            }
            o.width = int(w);
            o.height = int(h);
        } else if (a == "--safe-area") {
            if (!value(v)) return std::nullopt;
            // Starts with one empty part, so there is always one part more than there are commas,
            // and empty fields are kept: "0,,0,0" has four parts, the second one empty.
            std::vector<std::string> parts{""};
            for (char c : v) {
                if (c == ',')
                    parts.emplace_back();
                else
                    parts.back() += c;
            }
            float in[4];
            size_t got = 0;
            // The count reaches 4 only when there are exactly four parts and each is a number in
            // range. With "1,2,3" the loop never runs and the count stays 0; a bad field breaks
            // out before the count goes up.
            for (; parts.size() == 4 && got < 4; ++got) {
                long long px = 0;
                if (!parseWholeNumber(parts[got], px) || px < 0 || px > 4096) break;
                in[got] = float(px);
            }
            if (got != 4) {
                error =
                    "--safe-area: \"" + v + "\" is not LEFT,TOP,RIGHT,BOTTOM in whole pixels from 0 to 4096";
                return std::nullopt;
            }
            o.safeArea = {in[0], in[1], in[2], in[3]};
        } else if (a == "--dpi") {
            // The lowest value is 1 because 0 in the options means the display's own figure.
            if (!number(n, 1, 10000)) return std::nullopt;
            o.dpi = float(n);
        } else if (a == "--dump-ui") {
            if (!value(o.dumpUi)) return std::nullopt;
        } else if (a == "--width") {
            if (!number(n, 64, 16384)) return std::nullopt;
            o.width = int(n);
        } else if (a == "--height") {
            if (!number(n, 64, 16384)) return std::nullopt;
            o.height = int(n);
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return std::nullopt;
        } else if (a == "--test-scenes") {
            if (!value(o.testScenesDir)) return std::nullopt;
        } else if (a == "--console") {
            if (!value(o.consoleCommands)) return std::nullopt;
#ifndef GLOAM_TOOLS
            error = "--console: this build has no tools (a build with -DGLOAM_TOOLS=ON has them)";
            return std::nullopt;
#endif
        } else if (a == "--help" || a == "-h") {
            // Help travels the same way as a usage error: the text goes into the error string and
            // nothing is returned, so the caller cannot tell the two apart by the result alone.
            error =
                "usage: gloam [--headless] [--scene NAME] [--frames N] [--dt S] [--seed N] [--data-dir DIR]\n"
                "             [--input FILE] [--record FILE] [--monkey N] [--screenshot FILE] [--stats]\n"
                "             [--size WxH] [--safe-area L,T,R,B] [--dpi N] [--dump-ui FILE]\n"
                "             [--test-scenes DIR] [--console \"CMD; CMD\"]\n"
                "       gloam --check-scenes [--test-scenes DIR] | --dump-prefs [--data-dir DIR]";
            return std::nullopt;
        } else {
            error = "unknown option \"" + a + "\" (see --help)";
            return std::nullopt;
        }
    }
    // --monkey 500 alone ends the run after 500 frames; with --frames 2000 as well, the run keeps
    // its 2000.
    if (o.monkey >= 0 && o.frames < 0) o.frames = o.monkey;
    if (!o.consoleCommands.empty() && (o.headless || o.checkScenes || o.dumpPrefs)) {
        error =
            "--console: the console is the window's tools; leave out --headless, --check-scenes and "
            "--dump-prefs";
        return std::nullopt;
    }
    // Has to follow the loop, since --size may come after --safe-area on the command line.
    if (o.safeArea.left + o.safeArea.right >= float(o.width) - 32 ||
        o.safeArea.top + o.safeArea.bottom >= float(o.height) - 32) {
        error = "--safe-area leaves less than 32 pixels of the " + std::to_string(o.width) + "x" +
                std::to_string(o.height) + " screen";
        return std::nullopt;
    }
    return o;
}

std::string defaultDataDir() {
    // A relative XDG_DATA_HOME is passed over and HOME is tried next. With neither usable, the
    // folder is relative to the working directory.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && x[0] == '/')
        return std::string(x) + "/gloam";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/gloam";
    return ".gloam";
}

std::string findAssetsDir() {
    // A value set here wins without a check that the folder exists.
    if (const char* a = std::getenv("GLOAM_ASSETS"); a && *a) return a;
    std::error_code ec;
    // This link is Linux's name for the running program. Where it cannot be read, the error code
    // is set and the upward search is skipped.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the program's folder and stops before the root: for /opt/g/bin/gloam it
        // tries /opt/g/bin, /opt/g and /opt. It looks for the scene index and not just a folder
        // called assets, so an unrelated one on the way up does not end the search.
        for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
            if (fs::exists(p / "assets" / "scenes" / "index.json")) return (p / "assets").string();
    }
#ifdef GLOAM_SOURCE_DIR
    if (fs::exists(fs::path(GLOAM_SOURCE_DIR) / "assets")) return std::string(GLOAM_SOURCE_DIR) + "/assets";
#endif
    return "assets";
}

// Each service is built, its plain pointer noted where the caller needs its own type, and
// ownership then moved into the world. Those pointers are therefore good only while the world
// lives.
WiredWorld makeWorld(const WorldSetup& s) {
    WiredWorld w;
    w.world = std::make_unique<World>();
    World& world = *w.world;
    world.memoryLog().setEcho(s.echoLog);
    world.assets().setRoot(s.assetsDir);
    // The engine's types go in before the game's scripts, and both before the scene manager is
    // made.
    registerCoreTypes(world.types());
    for (ScriptRegistrar r : s.scripts)
        r(world.types());
    world.setUi(std::make_unique<UiSystem>());
#ifdef GLOAM_HAVE_STORE
    // the store makes the data folder
    auto store = std::make_unique<SqliteStore>(s.dataDir, world.log());
    // Must be read before the move below, which leaves the local pointer null.
    w.store = store.get();
    world.setStore(std::move(store));
#endif
    // what the game makes is kept in the cache folder it made in the data folder, which the system
    // services look after: known before any module asks for a picture or a sound
    auto system = std::make_unique<DesktopSystem>(world.log(), s.assetsDir, s.dataDir, s.seed, s.headless);
    world.assets().setCacheRoot(system->madeThingsCache());
#ifdef GLOAM_HAVE_IMAGES
    setImageCacheRoot(system->madeThingsCache());
#endif
    w.system = system.get();
    world.setSystem(std::move(system));
#ifdef GLOAM_HAVE_MESHES
    registerMeshProvider(world.assets());
#endif
#ifdef GLOAM_HAVE_IMAGES
    registerSpriteProvider(world.assets());
#endif
    registerScareArt();
    registerMemoryArt();
    registerPaperArt();
    registerHudIcons();
#ifdef GLOAM_HAVE_PHYSICS
    world.setPhysics(std::make_unique<BulletPhysics>(world));
#endif
#ifdef GLOAM_HAVE_AUDIO
    if (s.headless) {
        auto recording = std::make_unique<RecordingAudio>(world);
        w.recording = recording.get();
        world.setAudio(std::move(recording));
    } else
        world.setAudio(makeDesktopAudio(world));
#endif
#ifdef GLOAM_HAVE_ADS
    auto ads = makeLocalAdClient(world);
    w.ads = ads.get();
    world.setAds(std::move(ads));
#endif
    auto scenes = std::make_unique<SceneManager>(world, s.assetsDir);
    std::string err;
    // A list that cannot be read does not stop the wiring: the failure is logged and the world is
    // still returned, so callers have to look at the log. The test scenes are added after the
    // game's own list.
    if (!scenes->readBuildList(err)) world.log().error("SCENES: " + err);
    if (!s.testScenesDir.empty() && !scenes->addBuildList(s.testScenesDir, err))
        world.log().error("SCENES: " + err);
    w.scenes = scenes.get();
    world.setScenes(std::move(scenes));
    return w;
}

// Carries over only what the wiring needs and replaces empty folder names with the found ones. The
// echo is switched on here; the scene check turns it off again.
WorldSetup setupFor(const AppOptions& o) {
    WorldSetup s;
    s.headless = o.headless;
    s.dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    s.assetsDir = o.assetsDir.empty() ? findAssetsDir() : o.assetsDir;
    s.seed = o.seed;
    s.echoLog = true;
    s.testScenesDir = o.testScenesDir;
    s.scripts = o.scripts;
    return s;
}

namespace {

// Two different things of the shipped scenes that compose the same stored key: warned about.
struct StoredItem {
    std::string key, what;
};
// One row for each component type that stores something under a composed key. The names must match
// the registered type and field names exactly, as a row that matches nothing is skipped without a
// message.
const struct {
    const char* type;
    const char* idField;
    const char* prefix;
} kItemKeys[] = {
    {"Key", "KeyID", "PlayerSettings_Key_"},
    {"DoorLocked", "DoorID", "PlayerSettings_Door_"},
    {"Paper", "PaperID", "PlayerSettings_Readed"},
    {"Flashback", "FlashbackID", "PlayerSettings_HaveThisFlashback_"},
};

// Goes depth first through the objects and files a description of each item under its key. The map
// is added to and never cleared, so calls for several scenes reveal clashes between them.
void collectStoredKeys(World& world, const std::string& scene, const std::vector<GameObject*>& roots,
                       std::map<std::string, std::set<std::string>>& keys) {
    // A std::function, because the visitor calls itself for the children and a plain auto lambda
    // cannot name itself.
    std::function<void(GameObject&)> visit = [&](GameObject& go) {
        for (auto& c : go.components()) {
            for (auto& k : kItemKeys) {
                if (std::string(c->typeName()) != k.type) continue;
                const ComponentType* ct = world.types().find(k.type);
                if (!ct) continue;
                void* self = ct->self(c.get());
                const FieldDesc* idf = ct->table->findField(k.idField);
                const FieldDesc* svf = ct->table->findField("SV");
                // The cast to int below is valid only for a field of kind Int, and the SV field
                // must be a reference that can be followed.
                if (!idf || !svf || idf->type->kind != ValueKind::Int || !svf->type->refTarget) continue;
                int id = *static_cast<int*>(idf->access(self));
                // the Save script's sceneID, through the SV reference
                Component* sv = svf->type->refTarget(svf->access(self));
                // An item whose reference is unset has no scene number, so no key can be composed
                // for it.
                if (!sv) continue;
                const ComponentType* st = world.types().find(sv->typeName());
                const FieldDesc* sid = st ? st->table->findField("sceneID") : nullptr;
                if (!sid) continue;
                int sceneId = *static_cast<int*>(sid->access(st->self(sv)));
                // The two numbers are joined without a separator, so different pairs can meet:
                // KeyID 1 with sceneID 12 and KeyID 11 with sceneID 2 both give
                // PlayerSettings_Key_112.
                std::string key = std::string(k.prefix) + std::to_string(id) + std::to_string(sceneId);
                // The scene name comes last, after " (", because checkScenes cuts the text there
                // to compare items; change both together.
                keys[key].insert(std::string(k.type) + " " + k.idField + " " + std::to_string(id) +
                                 " with sceneID " + std::to_string(sceneId) + " (" + scene + ")");
            }
        }
        for (auto* ch : go.transform().children())
            visit(ch->gameObject());
    };
    for (auto* r : roots)
        visit(*r);
}

// Builds each listed scene once and returns 1 if the wiring logged errors, the text table has a
// real problem or a scene fails to build.
int checkScenes(const AppOptions& o) {
    WorldSetup s = setupFor(o);
    s.headless = true;
    s.echoLog = false;
    // scenes are checked against a scratch store, so the player's progress is never touched
    std::string scratch =
        (fs::temp_directory_path() / ("gloam-check-" + std::to_string(::getpid()))).string();
    // Has to be set before the world is made, because the store opens its folder during the
    // wiring. The process number in the name keeps simultaneous checks apart.
    s.dataDir = scratch;
    WiredWorld wired = makeWorld(s);
    auto& world = wired.world;
    SceneManager* sm = wired.scenes;
    int bad = 0;
    std::map<std::string, std::set<std::string>> keys;
    // Picks up what the wiring logged, such as an unreadable build list, before any scene is
    // built.
    for (auto& err : world->memoryLog().errorLines()) {
        std::fprintf(stderr, "%s\n", err.c_str());
        ++bad;
    }
    for (auto& line : checkTextTable(*sm->texts(), world->types())) {
        std::fprintf(stderr, "%s\n", line.c_str());
        // Lines that start with "warning: " are printed but leave the exit code alone.
        if (line.rfind("warning: ", 0) != 0) ++bad;
    }
    for (auto& name : sm->buildList()) {
        SceneLoader loader(*world, s.assetsDir);
        loader.setKeepOnProblems(true);
        loader.setTexts(sm->texts());
        BuildResult r = loader.buildFile(name, sm->sceneFile(name));
        for (auto& p : r.problems)
            std::fprintf(stderr, "%s\n", p.c_str());
        // Comes before the discard, as it reads the live objects, and before the result is tested,
        // so a scene with problems still adds the keys of the roots it returned.
        collectStoredKeys(*world, name, r.roots, keys);
        world->discard(r.roots);
        if (!r.ok()) {
            ++bad;
            continue;
        }
        std::printf("%s: ok\n", name.c_str());
    }
    for (auto& [key, items] : keys) {
        // the same item under the same number is meant to share its key; different ones are not
        std::set<std::string> kinds;
        // Drops the scene name, so one item found in two scenes counts as one kind. "Key KeyID 1
        // with sceneID 12" and "Key KeyID 11 with sceneID 2" remain two kinds and bring the
        // warning.
        for (auto& i : items)
            kinds.insert(i.substr(0, i.find(" (")));
        if (kinds.size() > 1) {
            std::string list;
            for (auto& i : items)
                list += (list.empty() ? "" : "; ") + i;
            // Only a warning: the failure count is not raised.
            std::fprintf(stderr, "warning: stored key %s is shared by %s\n", key.c_str(), list.c_str());
        }
    }
    std::error_code ec;
    // The world goes first, since it owns the store that works in the scratch folder; the pointers
    // in wired are dead from here on. A failed removal is ignored and does not change the result.
    world.reset();
    fs::remove_all(scratch, ec);
    return bad ? 1 : 0;
}

int dumpPrefs(const AppOptions& o) {
#ifdef GLOAM_HAVE_STORE
    // Only reads: no folder or file is made and nothing is moved aside. What reads back is listed;
    // a store that does not read back whole exits with 1.
    MemoryLog log;
    log.setEcho(true);
    // Declared after the log it reports to, so it is destroyed first and never outlives it.
    SqliteStore store(o.dataDir.empty() ? defaultDataDir() : o.dataDir, log, SqliteStore::Access::ReadOnly);
    for (auto& e : store.entries())
        std::printf("%s\t%s\t%s\n", e.key.c_str(), e.type.c_str(), e.value.c_str());
    // Asked after the entries are listed, so errors logged while reading them count as well as
    // those from opening.
    return log.errorLines().empty() ? 0 : 1;
#else
    (void)o;
    std::fprintf(stderr, "gloam: this build has no preference store\n");
    return 1;
#endif
}

}  // namespace

// Runs frames back to back with no waiting, unlike the windowed loop, which sleeps until the next
// frame is due. A start that fails returns its code at once, without calling finish.
int runHeadless(const AppOptions& o) {
    catchStopSignals();
    RunSession session(o);
    if (int rc = session.start()) return rc;
    while (session.running()) {
        session.beginFrame();
        session.frame();
    }
    return session.finish();
}

#ifdef GLOAM_NO_GRAPHICS
// Takes the place of the function of the same name in desktop.cpp, so a build must contain just
// one of them. The code 2 is also what that one returns when no window opens.
int runWindowed(const AppOptions&) {
    std::fprintf(stderr, "gloam: this build has no window; use --headless\n");
    return 2;
}
#endif

// The order settles combinations: --check-scenes together with --headless checks the scenes and
// plays nothing.
int runApp(const AppOptions& o) {
    if (o.checkScenes) return checkScenes(o);
    if (o.dumpPrefs) return dumpPrefs(o);
    if (o.headless) return runHeadless(o);
    return runWindowed(o);
}

}  // namespace gloam
