#include "engine/app/input_script.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string_view>

namespace gloam {

namespace {

bool toInt(const std::string& s, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

bool toFloat(const std::string& s, float& out) {
    try {
        size_t used = 0;
        out = std::stof(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

struct Shape {
    const char* op;
    int minArgs, maxArgs;
};
constexpr Shape kShapes[] = {
    {"wait", 1, 1}, {"tap", 1, 1},    {"hold", 2, 2},  {"down", 2, 3},       {"move", 3, 3},
    {"up", 1, 1},   {"drag", 4, 4},   {"stick", 3, 3}, {"key", 2, 2},        {"text", 0, 1000},
    {"quit", 0, 0}, {"walkto", 2, 3}, {"face", 2, 2},  {"screenshot", 1, 1},
};

// Commands that take a number of frames never take fewer than one.
constexpr long long kMaxFrames = 10'000'000;

}  // namespace

bool parseInputScript(const std::string& text, const std::string& file, std::vector<InputCommand>& out,
                      std::string& error) {
    // a byte-order mark before the first line is no part of it, as in the scene files
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    std::istringstream in(text.compare(0, kBom.size(), kBom) == 0 ? text.substr(kBom.size()) : text);
    std::string line;
    int n = 0;
    out.clear();
    while (std::getline(in, line)) {
        ++n;
        if (auto h = line.find('#'); h != std::string::npos) line = line.substr(0, h);
        std::istringstream ls(line);
        InputCommand c;
        c.line = n;
        if (!(ls >> c.op)) continue;
        std::string a;
        while (ls >> a) c.args.push_back(a);
        auto where = [&] { return file + ":" + std::to_string(n) + ": "; };
        const Shape* shape = nullptr;
        for (auto& s : kShapes)
            if (c.op == s.op) shape = &s;
        if (!shape) {
            error = where() + "unknown command \"" + c.op + "\"";
            return false;
        }
        if (int(c.args.size()) < shape->minArgs || int(c.args.size()) > shape->maxArgs) {
            error = where() + "\"" + c.op + "\" takes " +
                    (shape->minArgs == shape->maxArgs ? std::to_string(shape->minArgs)
                                                      : std::to_string(shape->minArgs) + " to " +
                                                            std::to_string(shape->maxArgs)) +
                    " arguments";
            return false;
        }
        // check the numbers now, so that a bad script fails before it runs
        long long i;
        float f;
        auto needInt = [&](size_t k, long long lo, long long hi) {
            if (k < c.args.size() && (!toInt(c.args[k], i) || i < lo || i > hi)) {
                error = where() + "\"" + c.args[k] + "\" is not a whole number from " + std::to_string(lo) + " to " +
                        std::to_string(hi);
                return false;
            }
            return true;
        };
        auto needFloat = [&](size_t k) {
            if (k < c.args.size() && !toFloat(c.args[k], f)) {
                error = where() + "\"" + c.args[k] + "\" is not a number";
                return false;
            }
            return true;
        };
        bool ok = true;
        if (c.op == "wait") ok = needInt(0, 0, kMaxFrames);
        else if (c.op == "hold") ok = needInt(1, 1, kMaxFrames);
        else if (c.op == "down") ok = needInt(0, -1000, 1000) && (c.args.size() == 2 || (needFloat(1) && needFloat(2)));
        else if (c.op == "move") ok = needInt(0, -1000, 1000) && needFloat(1) && needFloat(2);
        else if (c.op == "up") ok = needInt(0, -1000, 1000);
        else if (c.op == "drag") ok = needInt(0, -1000, 1000) && needFloat(1) && needFloat(2) && needInt(3, 1, kMaxFrames);
        else if (c.op == "stick") ok = needFloat(0) && needFloat(1) && needInt(2, 1, kMaxFrames);
        else if (c.op == "walkto") ok = needFloat(0) && needFloat(1) && needInt(2, 1, kMaxFrames);
        else if (c.op == "face") ok = needFloat(0) && needFloat(1);
        else if (c.op == "key") {
            if (c.args[0] != "down" && c.args[0] != "up") {
                error = where() + "key takes \"down\" or \"up\" and a key name";
                return false;
            }
            if (keyFromName(c.args[1]) == KeyCode::None) {
                error = where() + "unknown key \"" + c.args[1] + "\"";
                return false;
            }
        }
        if (!ok) return false;
        out.push_back(std::move(c));
    }
    return true;
}

InputDriver::InputDriver(World& world) : world_(world) {}

void InputDriver::setScript(std::vector<InputCommand> commands, std::string file) {
    commands_ = std::move(commands);
    file_ = std::move(file);
    pc_ = 0;
    blockFrames_ = 0;
    error_.clear();
    quit_ = false;
    steer_.active = false;
}

void InputDriver::setMonkey(std::uint64_t seed) {
    monkey_ = true;
    rng_.seed(seed ^ 0x9e3779b97f4a7c15ull);
}

bool InputDriver::setRecord(const std::string& path, std::string& error) {
    rec_.reset(std::fopen(path.c_str(), "w"));
    if (!rec_) {
        error = path + ": cannot be written";
        return false;
    }
    std::fprintf(rec_.get(), "# input recorded by gloam; play it back with --input and the same --dt and --seed\n");
    lastRecordedFrame_ = 1;
    return true;
}

void InputDriver::record(const std::string& line) {
    if (!rec_) return;
    if (frame_ > lastRecordedFrame_) {
        std::fprintf(rec_.get(), "wait %lld\n", frame_ - lastRecordedFrame_);
        lastRecordedFrame_ = frame_;
    }
    std::fprintf(rec_.get(), "%s\n", line.c_str());
    std::fflush(rec_.get());
}

namespace {
std::string num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}
}  // namespace

void InputDriver::fingerDown(int id, Vector2 p) {
    board_.down(id, p);
    record("down " + std::to_string(id) + " " + num(p.x) + " " + num(p.y));
}
void InputDriver::fingerMove(int id, Vector2 p) {
    if (board_.isDown(id) && board_.position(id) == p) return;
    board_.move(id, p);
    record("move " + std::to_string(id) + " " + num(p.x) + " " + num(p.y));
}
void InputDriver::fingerUp(int id) {
    board_.up(id);
    record("up " + std::to_string(id));
}
void InputDriver::keyEvent(KeyCode k, bool down) {
    world_.input().setKey(k, down);
    record(std::string("key ") + (down ? "down " : "up ") + keyName(k));
}

bool InputDriver::fail(const InputCommand& c, const std::string& what) {
    error_ = file_ + ":" + std::to_string(c.line) + ": " + what;
    return false;
}

GameObject* InputDriver::uiObject(const InputCommand& c, const std::string& name) {
    GameObject* go = findActiveUiObject(world_, name);
    if (!go) fail(c, "no active UI object named \"" + name + "\"");
    return go;
}

int InputDriver::freeFinger() const {
    for (int id = 0;; ++id)
        if (!board_.isDown(id)) {
            bool pending = false;
            for (auto& r : releases_)
                if (r.id == id) pending = true;
            if (!pending) return id;
        }
}

std::string InputDriver::takeScreenshotRequest() { return std::exchange(screenshot_, std::string()); }

bool InputDriver::beforeFrame() {
    ++frame_;
    // lifts that are due
    for (size_t i = 0; i < releases_.size();) {
        if (releases_[i].atFrame <= frame_) {
            fingerUp(releases_[i].id);
            releases_.erase(releases_.begin() + long(i));
        } else {
            ++i;
        }
    }
    // fingers in motion
    for (size_t i = 0; i < motions_.size();) {
        Motion& m = motions_[i];
        ++m.done;
        float t = m.frames > 0 ? float(m.done) / float(m.frames) : 1.0f;
        fingerMove(m.id, Vector2::lerp(m.from, m.to, t));
        if (m.done >= m.frames) {
            if (m.releaseAtEnd) releases_.push_back({m.id, frame_ + 1});
            motions_.erase(motions_.begin() + long(i));
        } else {
            ++i;
        }
    }
    bool ok = true;
    if (steer_.active) ok = steer(commands_[size_t(std::max<long long>(0, (long long)pc_ - 1))]);
    if (ok && !steer_.active) {
        if (blockFrames_ > 0) --blockFrames_;
        if (blockFrames_ == 0) ok = step();
    }
    if (monkey_) monkeyFrame();
    board_.apply(world_.input());
    return ok && !quit_;
}

bool InputDriver::step() {
    while (pc_ < commands_.size()) {
        const InputCommand& c = commands_[pc_++];
        const auto& a = c.args;
        long long n = 0;
        float x = 0, y = 0;
        if (c.op == "wait") {
            toInt(a[0], n);
            if (n > 0) {
                blockFrames_ = int(n);
                return true;
            }
        } else if (c.op == "tap" || c.op == "hold") {
            GameObject* go = uiObject(c, a[0]);
            if (!go) return false;
            int id = freeFinger();
            fingerDown(id, screenCentre(*go));
            n = 1;
            if (c.op == "hold") toInt(a[1], n);
            releases_.push_back({id, frame_ + n});
            blockFrames_ = int(n);
            return true;
        } else if (c.op == "down") {
            toInt(a[0], n);
            Vector2 p;
            if (a.size() == 2) {
                GameObject* go = uiObject(c, a[1]);
                if (!go) return false;
                p = screenCentre(*go);
            } else {
                toFloat(a[1], p.x);
                toFloat(a[2], p.y);
            }
            fingerDown(int(n), p);
        } else if (c.op == "move") {
            toInt(a[0], n);
            toFloat(a[1], x);
            toFloat(a[2], y);
            if (!board_.isDown(int(n))) return fail(c, "finger " + a[0] + " is not down");
            fingerMove(int(n), {x, y});
        } else if (c.op == "up") {
            toInt(a[0], n);
            if (!board_.isDown(int(n))) return fail(c, "finger " + a[0] + " is not down");
            fingerUp(int(n));
        } else if (c.op == "drag") {
            long long frames = 1;
            toInt(a[0], n);
            toFloat(a[1], x);
            toFloat(a[2], y);
            toInt(a[3], frames);
            if (!board_.isDown(int(n))) return fail(c, "finger " + a[0] + " is not down");
            Vector2 from = board_.position(int(n));
            motions_.push_back({int(n), from, from + Vector2{x, y}, int(frames), 0, false});
            blockFrames_ = int(frames);
            return true;
        } else if (c.op == "stick") {
            long long frames = 1;
            toFloat(a[0], x);
            toFloat(a[1], y);
            toInt(a[2], frames);
            GameObject* go = uiObject(c, "Joystick");
            if (!go) return false;
            auto* js = go->getComponent<Joystick>();
            if (!js) return fail(c, "the object named \"Joystick\" has no joystick");
            Vector2 centre = js->background && js->mode() == Joystick::Mode::Fixed
                                 ? Vector2(js->background->transform().position())
                                 : screenCentre(*go);
            float radius = js->background ? js->background->transform().screenRect().width * 0.5f * js->handleRange
                                          : 100.0f;
            int id = freeFinger();
            fingerDown(id, centre);
            Vector2 target = centre + Vector2::clampMagnitude({x, y}, 1.0f) * radius;
            // the push reaches its place on the next frame and is held there
            motions_.push_back({id, centre, target, 1, 0, false});
            releases_.push_back({id, frame_ + frames});
            blockFrames_ = int(frames);
            return true;
        } else if (c.op == "key") {
            keyEvent(keyFromName(a[1]), a[0] == "down");
        } else if (c.op == "text") {
            std::string t;
            for (size_t i = 0; i < a.size(); ++i) t += (i ? " " : "") + a[i];
            world_.input().addTextInput(t);
            record("text " + t);
        } else if (c.op == "quit") {
            quit_ = true;
            return true;
        } else if (c.op == "screenshot") {
            screenshot_ = a[0];
        } else if (c.op == "walkto" || c.op == "face") {
            toFloat(a[0], steer_.x);
            toFloat(a[1], steer_.z);
            steer_.walk = c.op == "walkto";
            long long frames = steer_.walk ? 1200 : 300;
            if (a.size() == 3) toInt(a[2], frames);
            steer_.framesLeft = int(frames);
            steer_.line = c.line;
            steer_.active = true;
            steer_.stickId = steer_.lookId = -1;
            steer_.lastSign = 0;
            return steer(c);
        }
    }
    return true;
}

// Steers the player with touches only: a look drag turns it toward the point and, for walkto, a
// finger on the joystick pushes it forward until it stands within half a unit.
bool InputDriver::steer(const InputCommand& c) {
    GameObject* player = nullptr;
    auto tagged = world_.findAllWithTag("Player");
    if (!tagged.empty()) player = tagged.front();
    if (!player) return fail(c, "there is no active object tagged \"Player\" to steer");
    Vector3 pos = player->transform().position();
    Vector3 fwd = player->transform().forward();
    Vector2 toTarget{steer_.x - pos.x, steer_.z - pos.z};
    float dist = toTarget.magnitude();
    float yawNow = std::atan2(fwd.x, fwd.z) * mathf::kRad2Deg;
    float yawWant = std::atan2(toTarget.x, toTarget.y) * mathf::kRad2Deg;
    float err = std::remainder(yawWant - yawNow, 360.0f);
    // A point nearly straight behind: keep turning the way the last frame turned, so that the
    // sign of a half turn does not flip from frame to frame.
    if (std::fabs(err) > 170.0f && steer_.lastSign != 0) err = std::copysign(std::fabs(err), float(steer_.lastSign));
    steer_.lastSign = err > 0 ? 1 : (err < 0 ? -1 : 0);
    bool arrived = steer_.walk ? dist < 0.5f : std::fabs(err) < 2.0f || dist < 1e-3f;
    auto release = [&] {
        if (steer_.lookId >= 0 && board_.isDown(steer_.lookId)) fingerUp(steer_.lookId);
        if (steer_.stickId >= 0 && board_.isDown(steer_.stickId)) fingerUp(steer_.stickId);
        steer_.lookId = steer_.stickId = -1;
    };
    if (arrived) {
        release();
        steer_.active = false;
        blockFrames_ = 1;  // the lifts land in this frame; the script goes on in the next
        return true;
    }
    if (--steer_.framesLeft < 0) {
        release();
        steer_.active = false;
        char b[160];
        std::snprintf(b, sizeof b, "%s (%.2f, %.2f) not reached in time: the player stands at (%.2f, %.2f)",
                      steer_.walk ? "walkto" : "face", steer_.x, steer_.z, pos.x, pos.z);
        return fail(c, b);
    }
    // look: a finger on the look area moves right to turn right
    GameObject* look = findActiveUiObject(world_, "LookArea");
    if (look && std::fabs(err) >= 1.0f) {
        if (steer_.lookId < 0 || !board_.isDown(steer_.lookId)) {
            steer_.lookId = freeFinger();
            fingerDown(steer_.lookId, screenCentre(*look));
        } else {
            Vector2 p = board_.position(steer_.lookId);
            float dx = mathf::clamp(err * 0.35f, -30.0f, 30.0f);
            Rect r = look->transform().screenRect();
            if (p.x + dx < r.x + 2 || p.x + dx > r.x + r.width - 2) {
                fingerUp(steer_.lookId);  // start a new drag from the middle next frame
                steer_.lookId = -1;
            } else {
                fingerMove(steer_.lookId, {p.x + dx, p.y});
            }
        }
    } else if (steer_.lookId >= 0 && board_.isDown(steer_.lookId)) {
        fingerUp(steer_.lookId);
        steer_.lookId = -1;
    }
    // walk: push the joystick forward while roughly facing the point
    if (steer_.walk) {
        GameObject* js = findActiveUiObject(world_, "Joystick");
        auto* joy = js ? js->getComponent<Joystick>() : nullptr;
        if (joy) {
            Vector2 centre = joy->background && joy->mode() == Joystick::Mode::Fixed
                                 ? Vector2(joy->background->transform().position())
                                 : screenCentre(*js);
            float radius = joy->background ? joy->background->transform().screenRect().width * 0.5f * joy->handleRange
                                           : 100.0f;
            float push = std::fabs(err) < 30.0f ? mathf::clamp(dist, 0.35f, 1.0f) : 0.0f;
            if (steer_.stickId < 0 || !board_.isDown(steer_.stickId)) {
                steer_.stickId = freeFinger();
                fingerDown(steer_.stickId, centre);
            } else {
                fingerMove(steer_.stickId, centre + Vector2{0, push * radius});
            }
        }
    }
    return true;
}

void InputDriver::monkeyFrame() {
    std::uniform_int_distribution<int> pct(0, 99);
    if (pct(rng_) >= 25) return;
    // the active HUD elements a finger could press
    std::vector<GameObject*> targets;
    for (auto* go : UiSystem::drawOrder(world_)) {
        const std::string& n = go->name();
        if (n.find("Quit") != std::string::npos || n.find("DeleteAll") != std::string::npos) continue;
        for (auto& c : go->components())
            if (dynamic_cast<PointerHandler*>(c.get()) && c->isActiveAndEnabled()) {
                targets.push_back(go);
                break;
            }
    }
    if (targets.empty()) return;
    GameObject* go = targets[std::uniform_int_distribution<size_t>(0, targets.size() - 1)(rng_)];
    Rect r = go->transform().screenRect();
    int id = freeFinger();
    if (id > 9) return;
    std::uniform_real_distribution<float> ux(r.x + 1, std::max(r.x + 1, r.x + r.width - 1));
    std::uniform_real_distribution<float> uy(r.y + 1, std::max(r.y + 1, r.y + r.height - 1));
    Vector2 p{ux(rng_), uy(rng_)};
    fingerDown(id, p);
    int frames = std::uniform_int_distribution<int>(1, 40)(rng_);
    std::uniform_real_distribution<float> d(-120, 120);
    motions_.push_back({id, p, p + Vector2{d(rng_), d(rng_)}, frames, 0, true});
}

}  // namespace gloam
