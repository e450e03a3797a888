/*
 * Turns file changes under the watched folders into a rebuild of the open scene. Each poll()
 * drains the inotify queue through the watcher, keeps the paths the open scene depends on and
 * restarts a quiet period for each; when that runs out, reload() has the scene manager build the
 * scene again. The player's stance is read from the old objects before the build and put on the
 * new ones during and after it. Without a successful watch() no change arrives, though reload()
 * can still be called directly.
 */
#include "engine/tools/scene_reload.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "engine/scene/scene_manager.h"
#include "platform/render.h"

namespace gloam {

namespace fs = std::filesystem;

namespace {

// IN_CREATE is needed for new folders, which must get a watch of their own; a new file is reported
// when its writer closes it or when it is moved in.
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE;
// A folder at this depth is still watched, but the folders under it are not.
constexpr int kMaxFolderDepth = 16;

// The weak form accepts a path whose last parts do not exist, so a file just deleted or moved away
// still compares equal to its expected name. On an error the path is used as given.
std::string canonical(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

// The slash test keeps a sibling with the same beginning out: "assets/prefabs2/a.json" is not
// inside "assets/prefabs". The folder itself is not inside either.
bool inside(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// Where the player stands and looks: the player's place and turn, and the tilt of its camera.
struct Stance {
    bool player = false;
    Vector3 position;
    Quaternion rotation;
    std::string camera;  // the name of the player's camera object, when the main camera is the player's
    Quaternion cameraRotation;
};

Stance stanceOf(World& world) {
    Stance s;
    GameObject* p = findPlayer(world);
    if (!p) return s;
    s.player = true;
    s.position = p->transform().position();
    s.rotation = p->transform().rotation();
    if (Camera* cam = world.mainCamera()) {
        // The walk starts at the camera's parent, so a camera sitting on the player object itself
        // leaves the name empty and no tilt is carried over.
        for (Transform* t = cam->transform().parent(); t; t = t->parent())
            if (t == &p->transform()) {
                s.camera = cam->gameObject().name();
                s.cameraRotation = cam->transform().localRotation();
            }
    }
    return s;
}

GameObject* findIn(const std::vector<GameObject*>& roots, const std::function<bool(GameObject&)>& want) {
    std::function<GameObject*(GameObject&)> visit = [&](GameObject& go) -> GameObject* {
        if (want(go)) return &go;
        for (Transform* ch : go.transform().children())
            if (GameObject* f = visit(ch->gameObject())) return f;
        return nullptr;
    };
    for (GameObject* r : roots)
        if (r)
            if (GameObject* f = visit(*r)) return f;
    return nullptr;
}

}  // namespace

GameObject* findPlayer(World& world) {
    auto tagged = world.findAllWithTag("Player");
    return tagged.empty() ? nullptr : tagged.front();
}

// Non-blocking, because changed() reads until the queue is empty and would otherwise hang the
// frame there.
FileWatcher::FileWatcher() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FileWatcher::~FileWatcher() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileWatcher::watch(const std::string& folder, std::string& error) {
    if (fd_ < 0) {
        error = std::string("file changes cannot be watched (inotify: ") + std::strerror(errno) + ")";
        return false;
    }
    return add(folder, 0, error);
}

// The watch is placed before the folder is listed, so a subfolder made in between is either listed
// or reported as created. Symlinks are not followed, which keeps links that loop out of the walk.
// A failure stops the walk, but watches already placed stay.
bool FileWatcher::add(const std::string& folder, int depth, std::string& error) {
    int wd = inotify_add_watch(fd_, folder.c_str(), kEvents | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (wd < 0) {
        error = folder + ": cannot be watched (" + std::strerror(errno) + ")";
        return false;
    }
    folders_[wd] = folder;
    if (depth >= kMaxFolderDepth) return true;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code tec;
        if (it->is_directory(tec) && !it->is_symlink(tec))
            if (!add(it->path().string(), depth + 1, error)) return false;
    }
    return true;
}

std::vector<std::string> FileWatcher::changed() {
    std::set<std::string> seen;
    std::vector<std::string> out;
    if (fd_ < 0) return out;
    // Events are read in place through a cast, hence the alignment.
    alignas(inotify_event) char buf[16384];
    while (true) {
        ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (char* p = buf; p < buf + n;) {
            auto* ev = reinterpret_cast<inotify_event*>(p);
            p += sizeof(inotify_event) + ev->len;
            // An overflow event belongs to no watch, so it must be handled before the folder
            // lookup, which would drop it.
            if (ev->mask & IN_Q_OVERFLOW) {
                if (seen.insert("*").second) out.push_back("*");
                continue;
            }
            // The kernel has removed this watch, for instance because its folder was deleted, so
            // the descriptor no longer names a folder.
            if (ev->mask & IN_IGNORED) {
                folders_.erase(ev->wd);
                continue;
            }
            auto it = folders_.find(ev->wd);
            if (it == folders_.end() || ev->len == 0) continue;
            std::string path = it->second + "/" + ev->name;
            if ((ev->mask & IN_CREATE) && (ev->mask & IN_ISDIR)) {
                std::string ignored;
                add(path, 1, ignored);  // a new folder: its files from now on
                continue;
            }
            if (ev->mask & IN_CREATE) continue;  // its write follows
            if (seen.insert(path).second) out.push_back(path);
        }
    }
    return out;
}

SceneReloader::SceneReloader(World& world, SceneManager& scenes, std::string assetsDir)
    : world_(world), scenes_(scenes), assetsDir_(std::move(assetsDir)) {}

bool SceneReloader::watch(const std::vector<std::string>& folders, std::string& error) {
    if (!watcher_.watch(assetsDir_, error)) return false;
    for (auto& f : folders)
        if (!f.empty() && !watcher_.watch(f, error)) return false;
    return true;
}

bool SceneReloader::concerns(const std::string& path) const {
    if (path == "*") return true;
    std::string active = scenes_.activeSceneName();
    if (active.empty()) return false;
    std::string p = canonical(path), assets = canonical(assetsDir_);
    return p == canonical(scenes_.sceneFile(active)) || p == assets + "/texts.json" ||
           (inside(p, assets + "/prefabs") && p.ends_with(".json"));
}

// Every relevant change moves lastChange_, so with kSettle at 150 ms, writes seen at 0 and 100 ms
// lead to one rebuild, at the first poll from 250 ms on.
bool SceneReloader::poll(Clock::time_point now) {
    for (auto& path : watcher_.changed()) {
        if (!concerns(path)) continue;
        if (path == "*" || canonical(path) == canonical(assetsDir_) + "/texts.json") scenes_.forgetTexts();
        dirty_ = true;
        lastChange_ = now;
    }
    if (!dirty_ || now - lastChange_ < kSettle) return false;
    // Cleared before the attempt, so a file with problems is not tried again each frame but only
    // after its next change.
    dirty_ = false;
    reload();
    return true;
}

bool SceneReloader::reload() {
    std::string name = scenes_.activeSceneName();
    if (name.empty()) return false;
    // Taken before openNow, since a successful build replaces the objects it is read from.
    Stance was = stanceOf(world_);
    // The new objects take the player's turn and the camera's tilt before they start, so that the
    // look starts from them; the place is set again once they started (a script that restores a
    // stored place in its creation hook would put the player back where it last stored it).
    auto problems = scenes_.openNow(name, [&](const BuildResult& r) {
        if (!was.player) return;
        // Searches only the roots just built, not the world, so that the old player cannot be
        // found by mistake.
        GameObject* p = findIn(r.roots, [](GameObject& g) { return g.compareTag("Player"); });
        if (!p) return;
        p->transform().setPosition(was.position);
        p->transform().setRotation(was.rotation);
        if (was.camera.empty()) return;
        GameObject* cam = findIn({p}, [&](GameObject& g) {
            return g.name() == was.camera && g.getComponent<Camera>() != nullptr;
        });
        if (cam) cam->transform().setLocalRotation(was.cameraRotation);
    });
    // The old problem lines are replaced, not added to, so the list describes the latest attempt
    // only.
    if (!problems.empty()) {
        problems_ = problems;
        world_.log().error("SCENES: " + name + " was not reloaded; the scene runs on as it was:");
        for (auto& line : problems)
            world_.log().error(line);
        return false;
    }
    problems_.clear();
    if (was.player)
        if (GameObject* p = findPlayer(world_)) p->transform().setPosition(was.position);
    world_.log().info("SCENES: " + name + " reloaded from its files");
    return true;
}

}  // namespace gloam
