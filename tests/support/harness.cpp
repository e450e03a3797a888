/*
 * Runs the game world without a window for the tests. The constructor wires the world to a data
 * folder and puts an input driver on it; frames and play then step both together, play also
 * reading a script and returning what went wrong as text. The log helpers read the lines the world
 * keeps in memory, which pile up until clearLogs.
 */
#include "support/harness.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "game/register.h"

namespace gloam::test {

namespace fs = std::filesystem;

// Process id plus counter keeps folders apart, both between test programs running at once and
// within one. A folder left by an earlier process with the same id is emptied first.
TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = (fs::temp_directory_path() /
             ("gloam-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                .string();
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string assetsDir() {
    return std::string(GLOAM_SOURCE_DIR) + "/assets";
}
std::string testScenesDir() {
    return std::string(GLOAM_SOURCE_DIR) + "/tests/scenes";
}

Harness::Harness(std::string dataDir, std::uint64_t seed) {
    if (dataDir.empty()) {
        // Only a folder made here is removed with the harness; a given one stays for the next
        // harness. temp_ is declared before wired_, so the world is gone before its folder is.
        temp_ = std::make_unique<TempDir>();
        dataDir = temp_->path();
    }
    dataDir_ = dataDir;
    WorldSetup s;
    s.headless = true;
    s.dataDir = dataDir_;
    s.assetsDir = assetsDir();
    s.testScenesDir = testScenesDir();
    s.seed = seed;
    s.scripts = {registerGameScripts};
    wired_ = makeWorld(s);
    world_ = wired_.world.get();
    driver_ = std::make_unique<InputDriver>(*world_);
}

Harness::~Harness() {
    shutdown();
}

// Flushes but keeps the world, so a test may call it and the destructor can flush again.
void Harness::shutdown() {
    if (!world_) return;
    if (auto* st = world_->storeModule()) st->flush();
}

std::vector<std::string> Harness::open(const std::string& scene) {
    return scenes().openNow(scene);
}

void Harness::frames(int n, float dt) {
    for (int i = 0; i < n; ++i) {
        // Input for the frame must be in place before the tick that reads it.
        world_->input().beginFrame();
        driver_->beforeFrame();
        world_->tick(dt);
        world_->endFrame();
    }
}

std::string Harness::play(const std::string& script, int maxFrames, float dt) {
    std::vector<InputCommand> cmds;
    std::string err;
    if (!parseInputScript(script, "script", cmds, err)) return err;
    driver_->setScript(std::move(cmds), "script");
    for (int i = 0; i < maxFrames; ++i) {
        world_->input().beginFrame();
        bool ok = driver_->beforeFrame();
        if (driver_->failed()) return driver_->error();
        world_->tick(dt);
        world_->endFrame();
        // Checked after the tick, so the frame of the script's last command is still played.
        if (!ok || driver_->scriptDone()) return "";
    }
    return "the script did not end within " + std::to_string(maxFrames) + " frames";
}

GameObject* Harness::object(const std::string& name) {
    for (auto* go : world_->objects())
        if (go->name() == name) return go;
    return nullptr;
}

bool Harness::active(const std::string& name) {
    GameObject* go = object(name);
    return go && go->activeInHierarchy();
}

std::vector<std::string> Harness::infoLog() const {
    return world_->memoryLog().infoLines();
}
std::vector<std::string> Harness::errorLog() const {
    return world_->memoryLog().errorLines();
}
void Harness::clearLogs() {
    world_->memoryLog().clear();
}
bool Harness::logged(const std::string& line) const {
    return countLogged(line) > 0;
}
size_t Harness::countLogged(const std::string& line) const {
    // Whole lines are compared; a line that merely contains the text does not count.
    auto& l = world_->memoryLog().infoLines();
    return size_t(std::count(l.begin(), l.end(), line));
}

}  // namespace gloam::test
