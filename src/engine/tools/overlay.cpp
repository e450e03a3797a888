/*
 * Draws the tools with Dear ImGui over the game's picture and decides for each event whether the
 * tools or the game get it. Until init has succeeded, handle and draw do nothing. After that
 * handle takes the events, beforeFrame moves the tools on and settles the system's text input, and
 * draw builds one ImGui frame from what is open. Windows open and close through open, which also
 * manages the handover of held keys, buttons and fingers. Edits in the inspector travel as JSON
 * from drawField to Inspector::edit, so the drawing code does not write to a field itself.
 */
#include "engine/tools/overlay.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/scene/field_writer.h"
#include "platform/render.h"

namespace gloam {

using nlohmann::json;

namespace {

const ImVec4 kProblem{1.0f, 0.45f, 0.4f, 1.0f};
const ImVec4 kQuiet{0.6f, 0.6f, 0.6f, 1.0f};
const ImVec4 kTyped{0.7f, 0.85f, 1.0f, 1.0f};

// Frame graph: the parts of a frame, stacked, and the full height of the graph.
constexpr double kGraphMs = 33.3;
const ImU32 kUpdateColour = IM_COL32(90, 160, 255, 230);
const ImU32 kSceneColour = IM_COL32(110, 210, 120, 230);
const ImU32 kUiColour = IM_COL32(240, 210, 90, 230);
const ImU32 kEffectsColour = IM_COL32(220, 110, 220, 230);
const ImU32 kRestColour = IM_COL32(150, 150, 150, 160);

bool isPointer(const SDL_Event& ev) {
    switch (ev.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return true;
        default:
            return false;
    }
}

bool isInput(const SDL_Event& ev) {
    return isPointer(ev) || ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP || ev.type == SDL_TEXTINPUT ||
           ev.type == SDL_TEXTEDITING;
}

// Where a world point shows on a screen of `width` x `height` pixels (origin bottom left).
bool onScreen(const Camera& cam, int width, int height, Vector3 p, Vector2& out) {
    const Transform& t = cam.transform();
    Vector3 local = Quaternion::inverse(t.rotation()) * (p - t.position());
    // A point at or behind the camera would divide by zero or show up mirrored in front of it.
    if (local.z <= std::max(cam.nearClipPlane, 0.001f)) return false;
    const Rect& vp = cam.viewport;
    float vw = std::max(1.0f, vp.width * float(width)), vh = std::max(1.0f, vp.height * float(height));
    float up = std::tan(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * 0.5f * mathf::kDeg2Rad);
    // This reverses screenRay. With a full viewport of 1920 x 1080 and a field of view of 90, the
    // local point (0.889, 0, 1) gives nx 0.5 and ny 0, which lands on pixel (1440, 540).
    float nx = local.x / (local.z * up * (vw / vh)), ny = local.y / (local.z * up);
    out = {vp.x * float(width) + (nx + 1) * 0.5f * vw, vp.y * float(height) + (ny + 1) * 0.5f * vh};
    // The viewport's edges are at -1 and 1, so a point up to a quarter of the viewport's size
    // beyond an edge still counts as shown.
    return std::fabs(nx) <= 1.5f && std::fabs(ny) <= 1.5f;
}

// A value of a list's new element, as a file would write it.
json blank(const TypeDesc& t) {
    switch (t.kind) {
        case ValueKind::Bool:
            return false;
        case ValueKind::Int:
        case ValueKind::Float:
        case ValueKind::Double:
            return 0;
        case ValueKind::String:
            return "";
        case ValueKind::Vector2:
            return json::array({0, 0});
        case ValueKind::Vector3:
            return json::array({0, 0, 0});
        case ValueKind::Quaternion:
            // No rotation, in the order x, y, z, w; four zeros would not be a rotation.
            return json::array({0, 0, 0, 1});
        case ValueKind::Color:
            return json::array({1, 1, 1, 1});
        case ValueKind::List:
        case ValueKind::Event:
            return json::array();
        case ValueKind::Struct:
            return json::object();
        // References, assets and the remaining kinds start out as null.
        default:
            return nullptr;
    }
}

// The address keeps two components of the same type apart. It can be used again once a component
// is gone, which is one reason why drawInspector clears the lines kept under these keys when the
// selection changes or a scene is reloaded.
std::string fieldKey(const Component& c, const std::string& field) {
    char b[32];
    std::snprintf(b, sizeof b, "%p/", static_cast<const void*>(&c));
    return b + field;
}

int historyCallback(ImGuiInputTextCallbackData* data);

// ImGui calls the callback through a plain function pointer, so this carries what it needs. The
// history is only read; the position is written back and lasts from frame to frame.
struct HistoryWalk {
    const std::vector<std::string>* history;
    int* at;
};

int historyCallback(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag != ImGuiInputTextFlags_CallbackHistory) return 0;
    auto* walk = static_cast<HistoryWalk*>(data->UserData);
    const auto& h = *walk->history;
    int& at = *walk->at;
    if (h.empty()) return 0;
    // The position -1 means that nothing is recalled. With three lines, Up goes from -1 to 2, then
    // 1, then 0, and stays there; Down goes from 1 to 2, and from 2 back to -1, which leaves the
    // field empty.
    if (data->EventKey == ImGuiKey_UpArrow) at = at < 0 ? int(h.size()) - 1 : std::max(0, at - 1);
    if (data->EventKey == ImGuiKey_DownArrow) at = at < 0 ? -1 : (at + 1 >= int(h.size()) ? -1 : at + 1);
    // ImGui holds the text of an active field in a buffer of its own, so the change has to go
    // through the callback's data for it to be noticed.
    data->DeleteChars(0, data->BufTextLen);
    if (at >= 0) data->InsertChars(0, h[size_t(at)].c_str());
    return 0;
}

}  // namespace

// There is no ImGui context until init makes one. The console can already be printed to, because
// it belongs to tools_ and not to the drawing.
ToolsOverlay::ToolsOverlay(RunSession& session, SDL_Window* window, SDL_GLContext context)
    : session_(session), window_(window), context_(context), tools_(session) {
    if (!tools_.watchError().empty())
        tools_.console().print("scene files are not reloaded on change: " + tools_.watchError());
}

ToolsOverlay::~ToolsOverlay() {
    // Without a successful init there is nothing to take down, since init destroys its context
    // when it fails.
    if (!ready_) return;
    // The backends keep their data in the context, so they go before it, in the reverse of the
    // order they were started in.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool ToolsOverlay::init(std::string& error) {
    int profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    // The renderer below is started with a GLSL 330 core header, which an OpenGL ES context does
    // not accept.
    if (profile == SDL_GL_CONTEXT_PROFILE_ES) {
        error = "the tools need a desktop OpenGL 3.3 context, and the window has OpenGL ES";
        return false;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // where the tools' windows stood, kept between runs beside the console's history
    iniFile_ = session_.setup().dataDir + "/tools_layout.ini";
    // ImGui keeps this pointer and does not copy the text, so the path has to be a member that
    // outlives the context.
    io.IniFilename = iniFile_.c_str();
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 3;
    style.Colors[ImGuiCol_WindowBg].w = 0.88f;
    if (!ImGui_ImplSDL2_InitForOpenGL(window_, context_) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "Dear ImGui cannot start on this window";
        ImGui::DestroyContext();
        return false;
    }
    ready_ = true;
    return true;
}

// Sets the state of both windows at once, so a caller that means to change one passes the present
// state of the other. Calling it with the state they already have changes nothing, as the steps
// below act only when a window or the pair of them goes from closed to open or back.
void ToolsOverlay::open(bool inspector, bool console) {
    // Read before the flags change: the handover of input happens only when the first window opens
    // or the last one closes.
    bool wasTaking = tools_.inspectorOpen || tools_.consoleOpen;
    if (console && !tools_.consoleOpen) focusConsole_ = true;
    if (!console && tools_.consoleOpen) keysFreed_ = 2;  // Dear ImGui lets the field go two frames on
    tools_.inspectorOpen = inspector;
    tools_.consoleOpen = console;
    if (!wasTaking && (inspector || console)) {
        // whatever the game held is let go, and none of it comes up in the game later
        gameKeys_.clear();
        gameButtons_.clear();
        gameFingers_.clear();
        if (onTakeInput) onTakeInput();
    }
    // ImGui's SDL backend sets the shape of the cursor while it runs. With the last window closed
    // a shape such as the text bar could stay on, so the default one is put back.
    if (wasTaking && !inspector && !console && ready_) SDL_SetCursor(SDL_GetDefaultCursor());
}

// The console is opened first, so that what the lines print can be seen.
void ToolsOverlay::run(const std::string& lines) {
    open(tools_.inspectorOpen, true);
    tools_.queue(lines, false);
}

// SDL counts window units from the top left, which on a dense display are coarser than pixels; the
// game counts pixels from the bottom left. In a window of 800 x 600 with a drawable of 1600 x
// 1200, the point (100, 50) becomes (200, 1100).
Vector2 ToolsOverlay::toGame(float x, float y) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    return {x * float(dw) / float(std::max(ww, 1)), float(dh) - y * float(dh) / float(std::max(wh, 1))};
}

// Returns true when the tools have used the event and the game must not see it. The order of the
// tests matters: the toggle keys work whatever has the keyboard, and releases that belong to the
// game are sorted out before ImGui's wish for the pointer or the keys is looked at.
bool ToolsOverlay::handle(const SDL_Event& ev) {
    if (!ready_) return false;
    if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) {
        SDL_Scancode sc = ev.key.keysym.scancode;
        if (sc == SDL_SCANCODE_F1 || sc == SDL_SCANCODE_GRAVE) {
            // Repeats and the release are kept from the game too, but only the first press
            // toggles, or a key held down would make the window flicker.
            if (ev.type == SDL_KEYDOWN && !ev.key.repeat) {
                if (sc == SDL_SCANCODE_F1) open(!tools_.inspectorOpen, tools_.consoleOpen);
                if (sc == SDL_SCANCODE_GRAVE) {
                    open(tools_.inspectorOpen, !tools_.consoleOpen);
                    eatGrave_ = true;  // the key's own character follows as text
                }
            }
            return true;
        }
    }
    if (ev.type == SDL_TEXTINPUT && eatGrave_) {
        // The flag is good for one text event, whatever it holds, so the same character typed
        // later reaches the field.
        eatGrave_ = false;
        std::string t = ev.text.text;
        if (t == "`" || t == "~" || t == "^" || t == "\xc2\xb2") return true;
    }
    // ImGui gets no events while both windows are closed, even when the graph or the reload
    // problems are on screen.
    if (!tools_.inspectorOpen && !tools_.consoleOpen) return game(ev);
    ImGui_ImplSDL2_ProcessEvent(&ev);
    // Window events and the like are for both sides: ImGui has just had them, and the game gets
    // them as well.
    if (!isInput(ev)) return false;
    // what went down in the game comes up in the game, or it would stay held there
    if (ev.type == SDL_KEYUP && gameKeys_.erase(ev.key.keysym.scancode)) return false;
    if (ev.type == SDL_MOUSEBUTTONUP && gameButtons_.erase(ev.button.button)) return false;
    if (ev.type == SDL_FINGERUP && gameFingers_.erase(ev.tfinger.fingerId)) return false;
    // A drag that began in the game goes on there, even when the pointer crosses one of the tools'
    // windows.
    if ((ev.type == SDL_MOUSEMOTION && !gameButtons_.empty()) ||
        (ev.type == SDL_FINGERMOTION && gameFingers_.count(ev.tfinger.fingerId)))
        return false;
    ImGuiIO& io = ImGui::GetIO();
    if (isPointer(ev)) {
        if (io.WantCaptureMouse) return true;
        // With only the console open, the pointer still plays the game wherever no window of the
        // tools wants it.
        if (!tools_.inspectorOpen) return game(ev);
        // the pointer is the inspector's: a tap on the world picks what it shows there
        GameObject* picked = nullptr;
        bool tapped = false;
        // SDL can also make mouse events out of touches. Those do not pick here, because the
        // finger event in the next branch already does, and one tap would pick twice.
        if (ev.type == SDL_MOUSEBUTTONDOWN && ev.button.button == SDL_BUTTON_LEFT &&
            ev.button.which != SDL_TOUCH_MOUSEID) {
            tapped = true;
            picked = tools_.inspector().pick(toGame(float(ev.button.x), float(ev.button.y)));
        } else if (ev.type == SDL_FINGERDOWN) {
            // Finger positions run from 0 to 1 across the window with y downwards. On a drawable
            // of 1600 x 1200 the finger at (0.25, 0.25) is the game's point (400, 900).
            int dw = 1, dh = 1;
            SDL_GL_GetDrawableSize(window_, &dw, &dh);
            tapped = true;
            picked = tools_.inspector().pick({ev.tfinger.x * float(dw), (1.0f - ev.tfinger.y) * float(dh)});
        }
        // A pick that met nothing is passed on as null, so a tap on empty space clears the
        // selection.
        if (tapped) tools_.inspector().select(picked);
        return true;
    }
    // keys and text: the tools' while one of their fields has the keyboard
    if (ev.type == SDL_KEYDOWN && ev.key.keysym.scancode == SDL_SCANCODE_ESCAPE && tools_.consoleOpen &&
        io.WantTextInput) {
        // Escape closes the console only while a field takes text; otherwise it is handled like
        // any other key and can reach the game.
        open(tools_.inspectorOpen, false);
        return true;
    }
    // a field of a window just closed has the keyboard until the next frame: not any more
    bool fieldHasKeys =
        keysFreed_ == 0 && (io.WantCaptureKeyboard || (ev.type == SDL_TEXTINPUT && io.WantTextInput));
    if (fieldHasKeys) return true;
    return game(ev);
}

// Lets the event through and notes what is down in the game. With that, handle can send the
// matching release to the game even if a field or a window of the tools has the input by then. The
// result is false in every case, so that handle can return it as its own.
bool ToolsOverlay::game(const SDL_Event& ev) {
    if (ev.type == SDL_KEYDOWN) gameKeys_.insert(ev.key.keysym.scancode);
    if (ev.type == SDL_KEYUP) gameKeys_.erase(ev.key.keysym.scancode);
    if (ev.type == SDL_MOUSEBUTTONDOWN) gameButtons_.insert(ev.button.button);
    if (ev.type == SDL_MOUSEBUTTONUP) gameButtons_.erase(ev.button.button);
    if (ev.type == SDL_FINGERDOWN) gameFingers_.insert(ev.tfinger.fingerId);
    if (ev.type == SDL_FINGERUP) gameFingers_.erase(ev.tfinger.fingerId);
    return false;
}

void ToolsOverlay::beforeFrame() {
    // The toggle key does not bring a text event on every layout. Without this a flag left over
    // would swallow a character typed much later.
    eatGrave_ = false;
    tools_.beforeFrame(DevTools::Clock::now());
    // The tools' own step above runs even without ImGui; only the text input below depends on it.
    if (!ready_) return;
    // the system's keyboard (a phone's on-screen one) while a field of the tools takes text
    bool want = (tools_.inspectorOpen || tools_.consoleOpen) && ImGui::GetIO().WantTextInput;
    // Acts on a change only, so the system's keyboard is not asked for again in each frame.
    if (want != textInput_) {
        if (want)
            SDL_StartTextInput();
        else if (!session_.typing())
            SDL_StopTextInput();
        // Noted even when the game is typing and text input was left on for it, so that the same
        // change is not handled again.
        textInput_ = want;
    }
}

void ToolsOverlay::draw() {
    // While a screenshot is pending no ImGui frame is begun at all, which keeps the tools out of
    // the picture.
    if (!ready_ || tools_.screenshotPending()) return;
    // Problems of a reload are shown even when both windows are closed.
    bool problems = tools_.reloader() && !tools_.reloader()->problems().empty();
    if (!tools_.inspectorOpen && !tools_.consoleOpen && !session_.statsOn() && !problems) {
        // No ImGui frame follows that could count this down, and with both windows closed the keys
        // go to the game in any case.
        keysFreed_ = 0;
        return;
    }
    // The backends go first: they supply the display size, the time and the pointer that
    // ImGui::NewFrame reads.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (session_.statsOn()) drawGraph();
    if (problems) drawProblems();
    if (tools_.inspectorOpen) drawInspector();
    if (tools_.consoleOpen) drawConsole();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Counts drawn frames. While it is above zero, handle disregards ImGui's claim on the
    // keyboard, which still comes from the field just closed.
    if (keysFreed_ > 0) --keysFreed_;
}

void ToolsOverlay::drawGraph() {
    const FrameGraph& g = tools_.graph();
    double fps = 0;
    FrameTimes m = g.mean(1.0, &fps);
    ImGui::SetNextWindowPos({8, 8}, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.55f);
    ImGui::Begin("##frames", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoSavedSettings);
    ImGui::Text("%.1f fps   frame %.2f ms   %d draw calls   %lld triangles", fps, m.frameMs, m.drawCalls,
                m.triangles);
    const float w = 330, h = 64;
    ImVec2 at = ImGui::GetCursorScreenPos();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddRectFilled(at, {at.x + w, at.y + h}, IM_COL32(0, 0, 0, 120));
    // Guide lines for 60 and 30 frames a second. The first is at 16.7 / 33.3 of 64 pixels, about
    // 32 above the bottom; the second falls on the top edge.
    for (double ms : {16.7, 33.3}) {
        float y = at.y + h - float(ms / kGraphMs) * h;
        dl->AddLine({at.x, y}, {at.x + w, y}, IM_COL32(255, 255, 255, 50));
    }
    const auto& s = g.samples();
    if (!s.empty()) {
        // The right edge is the time of the newest sample, and the graph reaches back from there.
        double end = s.back().at, start = end - FrameGraph::kSeconds;
        for (size_t i = 0; i < s.size(); ++i) {
            // A bar reaches from the sample before it to its own time. The first has none before
            // it and is taken as a sixtieth of a second long; a bar that began before the left
            // edge is cut there.
            double t0 = std::max(start, i ? s[i - 1].at : s[i].at - 1.0 / 60.0);
            float x0 = at.x + float((t0 - start) / FrameGraph::kSeconds) * w;
            // At least one pixel wide, so that very short frames do not vanish.
            float x1 = std::max(x0 + 1.0f, at.x + float((s[i].at - start) / FrameGraph::kSeconds) * w);
            const FrameTimes& f = s[i].times;
            // The last part is what the four measured ones leave of the frame, held at zero in
            // case they add up to more than the frame.
            double parts[] = {f.updateMs, f.sceneMs, f.uiMs, f.effectsMs,
                              std::max(0.0, f.frameMs - f.updateMs - f.sceneMs - f.uiMs - f.effectsMs)};
            ImU32 colours[] = {kUpdateColour, kSceneColour, kUiColour, kEffectsColour, kRestColour};
            double below = 0;
            // Stacks the parts from the bottom and cuts them at the top. Parts of 10, 20 and 8 ms
            // span 0 to 10, 10 to 30 and 30 to 33.3, and the loop ends there because the graph is
            // full.
            for (int k = 0; k < 5 && below < kGraphMs; ++k) {
                double top = std::min(kGraphMs, below + parts[k]);
                dl->AddRectFilled({x0, at.y + h - float(top / kGraphMs) * h},
                                  {x1, at.y + h - float(below / kGraphMs) * h}, colours[k]);
                below = top;
            }
        }
    }
    // Shapes added to the draw list take up no room in the layout; this reserves it, so that the
    // key comes below the graph.
    ImGui::Dummy({w, h});
    // Each entry ends by staying on its row, so the next one, and at last the note on the time
    // span, follows to its right.
    auto key = [](ImU32 colour, const char* name, double ms) {
        ImGui::ColorButton(name, ImGui::ColorConvertU32ToFloat4(colour), ImGuiColorEditFlags_NoTooltip,
                           {10, 10});
        ImGui::SameLine(0, 4);
        ImGui::Text("%s %.2f", name, ms);
        ImGui::SameLine(0, 10);
    };
    key(kUpdateColour, "update", m.updateMs);
    key(kSceneColour, "scene", m.sceneMs);
    key(kUiColour, "UI", m.uiMs);
    key(kEffectsColour, "effects", m.effectsMs);
    ImGui::TextDisabled("ms, the last %.0f s", FrameGraph::kSeconds);
    ImGui::End();
}

// Needs a reloader: draw calls this only after it has checked that there is one and that it has
// problems.
void ToolsOverlay::drawProblems() {
    const auto& lines = tools_.reloader()->problems();
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({io.DisplaySize.x * 0.5f, 8}, ImGuiCond_Always, {0.5f, 0});
    ImGui::SetNextWindowSizeConstraints({200, 0}, {io.DisplaySize.x * 0.8f, io.DisplaySize.y * 0.5f});
    ImGui::SetNextWindowBgAlpha(0.8f);
    ImGui::Begin("##reload", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                     ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing |
                     ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextColored(kProblem, "%s was not reloaded: the scene runs on as it was",
                       session_.world().scenes().activeSceneName().c_str());
    // Keeps a long list from filling the screen: of 15 lines, 12 are shown, followed by a note of
    // 3 more.
    const size_t shown = 12;
    ImGui::PushTextWrapPos(io.DisplaySize.x * 0.78f);
    // The lines are printed unformatted, since a percent sign in one of them must not be read as a
    // format.
    for (size_t i = 0; i < lines.size() && i < shown; ++i)
        ImGui::TextUnformatted(lines[i].c_str());
    if (lines.size() > shown) ImGui::TextDisabled("and %zu more lines in the log", lines.size() - shown);
    ImGui::PopTextWrapPos();
    ImGui::End();
}

void ToolsOverlay::drawInspector() {
    ImGuiIO& io = ImGui::GetIO();
    // Used only when the layout file has no place for this window yet, so a window the user has
    // moved stays there.
    ImGui::SetNextWindowPos({io.DisplaySize.x - 8, 8}, ImGuiCond_FirstUseEver, {1, 0});
    ImGui::SetNextWindowSize({std::min(560.0f, io.DisplaySize.x * 0.45f), io.DisplaySize.y * 0.62f},
                             ImGuiCond_FirstUseEver);
    // This local hides the method of the same name, which is why the calls below are written
    // this->open.
    bool open = true;
    // Begin returns false for a folded window. End has to follow all the same, and the close
    // button still has to be heeded.
    if (!ImGui::Begin("Inspector", &open)) {
        ImGui::End();
        if (!open) this->open(false, tools_.consoleOpen);
        return;
    }
    World& world = session_.world();
    // a selection made elsewhere (a pick, the console) opens the tree down to it; the lines of
    // edits are of the object they were made on
    if (tools_.inspector().selected() != shownSelection_ || tools_.reloads() != shownReloads_) {
        reveal_ = tools_.inspector().selected() != nullptr;
        fieldProblems_.clear();
        jsonEdits_.clear();
    }
    // Noted before the tree is drawn, so a click in the tree counts as a change in the next frame,
    // which then clears the lines of the object left behind.
    shownSelection_ = tools_.inspector().selected();
    shownReloads_ = tools_.reloads();
    ImGui::TextDisabled("%s: F1 closes, a tap on the world picks", world.scenes().activeSceneName().c_str());
    float treeW = ImGui::GetContentRegionAvail().x * 0.4f;
    ImGui::BeginChild("tree", {treeW, 0}, true);
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##filter", "find by name", &filter_);
    if (!filter_.empty()) {
        // With a filter the tree becomes a flat list of paths. The match is on the object's own
        // name, with upper and lower case told apart, and the pointer as the id separates objects
        // that have the same path.
        for (GameObject* go : world.objects()) {
            if (go->name().find(filter_) == std::string::npos) continue;
            ImGui::PushID(go);
            if (ImGui::Selectable(Inspector::path(*go).c_str(), go == tools_.inspector().selected()))
                tools_.inspector().select(go);
            ImGui::PopID();
        }
    } else {
        for (GameObject* go : world.objects())
            if (!go->transform().parent()) drawTree(*go);
    }
    // Good for one frame only; if it stayed set, the user could not fold a branch above the
    // selected object.
    reveal_ = false;
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginChild("object", {0, 0}, true);
    if (GameObject* sel = tools_.inspector().selected())
        drawObject(*sel);
    else
        ImGui::TextDisabled("Pick an object in the tree or in the world.");
    ImGui::EndChild();
    ImGui::End();
    if (!open) this->open(false, tools_.consoleOpen);
    // Drawn outside the window, over the world. A folded inspector has returned by now and shows
    // no marker.
    drawMarker();
}

void ToolsOverlay::drawTree(GameObject& go) {
    GameObject* sel = tools_.inspector().selected();
    bool leaf = go.transform().childCount() == 0;
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    // A leaf pushes nothing on ImGui's tree stack, so it must return before the TreePop at the
    // end.
    if (leaf) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
    if (&go == sel) flags |= ImGuiTreeNodeFlags_Selected;
    // Looks for this object among the parents of the selected one and unfolds it if it is there.
    // As the recursion goes down, this opens the whole way to the selection but not the selection
    // itself.
    if (reveal_ && sel && &go != sel)
        for (Transform* t = sel->transform().parent(); t; t = t->parent())
            if (t == &go.transform()) ImGui::SetNextItemOpen(true);
    if (!go.activeInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, kQuiet);
    // The object's address is the id, so siblings of the same name fold and unfold on their own.
    bool opened = ImGui::TreeNodeEx(&go, flags, "%s", go.name().c_str());
    if (!go.activeInHierarchy()) ImGui::PopStyleColor();
    // A click on the arrow folds or unfolds the branch and leaves the selection alone.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) tools_.inspector().select(&go);
    if (reveal_ && &go == sel) ImGui::SetScrollHereY();
    if (leaf || !opened) return;
    for (Transform* ch : go.transform().children())
        drawTree(ch->gameObject());
    ImGui::TreePop();
}

void ToolsOverlay::drawObject(GameObject& go) {
    Inspector& in = tools_.inspector();
    ImGui::TextUnformatted(go.name().c_str());
    ImGui::SameLine();
    ImGui::TextDisabled("%s%s  tag %s", go.engineState().id.empty() ? "" : "id ", go.engineState().id.c_str(),
                        go.tag().c_str());
    bool active = go.activeSelf();
    if (ImGui::Checkbox("active", &active)) go.setActive(active);
    // the place, as the file writes it
    Transform& t = go.transform();
    Vector3 p = t.localPosition(), e = t.localEulerAngles(), s = t.localScale();
    float pv[3] = {p.x, p.y, p.z}, ev[3] = {e.x, e.y, e.z}, sv[3] = {s.x, s.y, s.z};
    // Only the property that was dragged is passed, and null leaves the others as they are. Moving
    // an object therefore does not write its rotation again from the angles read above.
    std::vector<std::string> placed;
    if (ImGui::DragFloat3("position", pv, 0.01f))
        placed = in.place(go, json::array({pv[0], pv[1], pv[2]}), json(), json());
    if (ImGui::DragFloat3("rotation", ev, 0.5f))
        placed = in.place(go, json(), json::array({ev[0], ev[1], ev[2]}), json());
    if (ImGui::DragFloat3("scale", sv, 0.01f))
        placed = in.place(go, json(), json(), json::array({sv[0], sv[1], sv[2]}));
    for (auto& line : placed)
        ImGui::TextColored(kProblem, "%s", line.c_str());

    for (auto& c : go.components()) {
        // The transform has its own controls above.
        if (c.get() == &t) continue;
        const ComponentType* ct = session_.world().types().find(c->typeName());
        // Two components of the same type would otherwise share the state of their controls.
        ImGui::PushID(c.get());
        bool shown = ImGui::CollapsingHeader(c->typeName(), ImGuiTreeNodeFlags_DefaultOpen);
        // Only a Behaviour gets this box. It sits on the header's row, so it can be used while the
        // component is folded.
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            ImGui::SameLine(ImGui::GetContentRegionAvail().x - 16);
            bool on = b->enabled();
            if (ImGui::Checkbox("##enabled", &on))
                fieldProblems_[fieldKey(*c, "enabled")] = in.edit(*c, "enabled", on);
        }
        // A component whose type the registry does not know gets a header without fields.
        if (shown && ct) {
            // The accessors of the table take the pointer that ct->self gives, as in
            // Inspector::edit, and not the Component pointer.
            void* self = ct->self(c.get());
            for (auto& f : ct->table->fields) {
                json value;
                // Greyed to set run-time state apart; such a field can still be edited.
                if (f.runtime) ImGui::PushStyleColor(ImGuiCol_Text, kQuiet);
                bool changed = drawField(f.name.c_str(), f.access(self), *f.type, value, 0);
                if (f.runtime) ImGui::PopStyleColor();
                if (f.runtime && ImGui::IsItemHovered()) ImGui::SetTooltip("run-time state");
                std::string key = fieldKey(*c, f.name);
                // Stored even when there are no problems, so a good edit wipes the lines of the
                // bad one before it. Until then the lines are drawn in each frame.
                if (changed) fieldProblems_[key] = in.edit(*c, f.name, value);
                if (auto it = fieldProblems_.find(key); it != fieldProblems_.end())
                    for (auto& line : it->second)
                        ImGui::TextColored(kProblem, "%s", line.c_str());
            }
        }
        ImGui::PopID();
    }
}

// Draws one value and returns true when the user has changed it, with the new value in `out` in
// the form the scene file uses; `out` means nothing when the result is false. The controls work on
// copies and leave `field` alone. drawObject hands the result to Inspector::edit, while a list or
// struct around the value first wraps it in its own.
bool ToolsOverlay::drawField(const char* label, void* field, const TypeDesc& t, json& out, int depth) {
    ImGui::PushID(label);
    bool changed = false;
    switch (t.kind) {
        case ValueKind::Bool: {
            bool v = *static_cast<bool*>(field);
            if ((changed = ImGui::Checkbox(label, &v))) out = v;
            break;
        }
        case ValueKind::Int: {
            int v = *static_cast<int*>(field);
            if ((changed = ImGui::DragInt(label, &v, 0.2f))) out = v;
            break;
        }
        case ValueKind::Float: {
            float v = *static_cast<float*>(field);
            // The speed of a drag follows the size of the value: at 250 each pixel adds 2.5, and
            // near zero the step stays at 0.001, so that a zero can be dragged at all. Equal
            // bounds of 0 and 0 mean no limits.
            if ((changed = ImGui::DragFloat(label, &v, std::max(0.001f, std::fabs(v) * 0.01f), 0, 0, "%.4g")))
                out = v;
            break;
        }
        case ValueKind::Double: {
            double v = *static_cast<double*>(field);
            if ((changed = ImGui::DragScalar(label, ImGuiDataType_Double, &v,
                                             float(std::max(0.001, std::fabs(v) * 0.01)))))
                out = v;
            break;
        }
        case ValueKind::String: {
            std::string v = *static_cast<std::string*>(field);
            if ((changed = ImGui::InputText(label, &v))) out = v;
            break;
        }
        case ValueKind::Vector2: {
            auto v = *static_cast<Vector2*>(field);
            float f[2] = {v.x, v.y};
            if ((changed = ImGui::DragFloat2(label, f, 0.01f))) out = json::array({f[0], f[1]});
            break;
        }
        case ValueKind::Vector3: {
            auto v = *static_cast<Vector3*>(field);
            float f[3] = {v.x, v.y, v.z};
            if ((changed = ImGui::DragFloat3(label, f, 0.01f))) out = json::array({f[0], f[1], f[2]});
            break;
        }
        case ValueKind::Quaternion: {
            // Edited as three angles and written as three numbers, like the rotation in
            // drawObject, since the four parts of a quaternion cannot sensibly be dragged one by
            // one.
            Vector3 e = static_cast<Quaternion*>(field)->eulerAngles();
            float f[3] = {e.x, e.y, e.z};
            if ((changed = ImGui::DragFloat3(label, f, 0.5f))) out = json::array({f[0], f[1], f[2]});
            break;
        }
        case ValueKind::Color: {
            auto c = *static_cast<Color*>(field);
            float f[4] = {c.r, c.g, c.b, c.a};
            // The HDR flag lets a part go above 1.
            if ((changed = ImGui::ColorEdit4(label, f, ImGuiColorEditFlags_Float | ImGuiColorEditFlags_HDR)))
                out = json::array({f[0], f[1], f[2], f[3]});
            break;
        }
        case ValueKind::ObjectRef:
        case ValueKind::ComponentRef: {
            std::string shown = Inspector::describe(field, t);
            if (ImGui::BeginCombo(label, shown.c_str())) {
                for (GameObject* go : tools_.inspector().candidates(t)) {
                    // The id in the text tells objects of the same name apart, both for the reader
                    // and for ImGui, which takes a control's id from its label.
                    std::string item = go->name() + "  (" + go->engineState().id + ")";
                    if (ImGui::Selectable(item.c_str(), shown == go->name())) {
                        out = go->engineState().id;
                        changed = true;
                    }
                }
                ImGui::EndCombo();
            }
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("%s: %s", t.name.c_str(), fieldValue(field, t).dump().c_str());
            break;
        }
        case ValueKind::Asset: {
            json v = fieldValue(field, t);
            std::string name = v.is_string() ? v.get<std::string>() : "";
            // Applied on Enter only, so a name half typed is not looked up. The hint shown in an
            // empty field is the asset's type.
            if ((changed = ImGui::InputTextWithHint(label, t.name.c_str(), &name,
                                                    ImGuiInputTextFlags_EnterReturnsTrue)))
                out = name;
            break;
        }
        case ValueKind::Event: {
            // the bindings as the file writes them, applied on Enter
            std::string key = std::string(label) + "@" + std::to_string(reinterpret_cast<uintptr_t>(field));
            // The text being typed is kept between frames, because `text` is made anew in each.
            // When no edit is under way the field shows the live value, and leaving it without
            // Enter drops the text.
            auto it = jsonEdits_.find(key);
            std::string text = it != jsonEdits_.end() ? it->second : fieldValue(field, t).dump();
            bool enter = ImGui::InputText(label, &text, ImGuiInputTextFlags_EnterReturnsTrue);
            if (ImGui::IsItemActive())
                jsonEdits_[key] = text;
            else if (!enter)
                jsonEdits_.erase(key);
            if (enter) {
                jsonEdits_.erase(key);
                // With exceptions turned off, text that is not JSON gives a discarded value, and
                // the field is reported as unchanged.
                out = json::parse(text, nullptr, false);
                changed = !out.is_discarded();
                if (!changed) ImGui::TextColored(kProblem, "not JSON");
            }
            if (ImGui::IsItemHovered())
                ImGui::SetTooltip("[{\"target\": id, \"call\": \"Type.Op\", \"arg\": text}], Enter sets it");
            break;
        }
        case ValueKind::List: {
            size_t n = t.listSize(field);
            bool open = ImGui::TreeNode(label, "%s  [%zu]", label, n);
            // A change hands back the whole list. From [1, 2], setting the second element to 5
            // gives [1, 5], "+" repeats the last element to give [1, 2, 2], and "-" gives [1]. An
            // empty list has nothing to repeat and gets the value from blank.
            json list = fieldValue(field, t);
            ImGui::SameLine();
            if (ImGui::SmallButton("+")) {
                list.push_back(n ? list.back() : blank(*t.element));
                out = list;
                changed = true;
            }
            ImGui::SameLine();
            if (n && ImGui::SmallButton("-")) {
                list.erase(list.size() - 1);
                out = list;
                changed = true;
            }
            if (open) {
                // Ends at the first change, since `out` carries a single new list. The depth limit
                // stops types that contain themselves from being followed without end.
                for (size_t i = 0; i < n && !changed && depth < 8; ++i) {
                    json item;
                    std::string name = "[" + std::to_string(i) + "]";
                    if (drawField(name.c_str(), t.listAt(field, i), *t.element, item, depth + 1)) {
                        list[i] = item;
                        out = list;
                        changed = true;
                    }
                }
                ImGui::TreePop();
            }
            break;
        }
        case ValueKind::Struct: {
            if (ImGui::TreeNode(label)) {
                for (auto& f : *t.fields) {
                    json v;
                    if (depth < 8 && drawField(f.name.c_str(), f.access(field), *f.type, v, depth + 1)) {
                        // Holds just the field that changed: in a struct with x and y, dragging y
                        // to 3 gives an object with y alone.
                        out = json::object({{f.name, v}});
                        changed = true;
                    }
                }
                ImGui::TreePop();
            }
            break;
        }
    }
    ImGui::PopID();
    return changed;
}

void ToolsOverlay::drawMarker() {
    GameObject* sel = tools_.inspector().selected();
    Camera* cam = session_.world().mainCamera();
    // Objects whose transform is a rect get no marker.
    if (!sel || !cam || sel->transform().isRect()) return;
    World& world = session_.world();
    Vector2 p;
    if (!onScreen(*cam, world.screenWidth(), world.screenHeight(), sel->transform().position(), p)) return;
    ImGuiIO& io = ImGui::GetIO();
    // ImGui draws in window units from the top left, so this goes the opposite way to toGame. With
    // a scale of 2 and a screen 1200 high, the point (200, 1100) lands at (100, 50). A scale of
    // zero counts as 1 to avoid dividing by it.
    float sx = io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1;
    float sy = io.DisplayFramebufferScale.y > 0 ? io.DisplayFramebufferScale.y : 1;
    ImVec2 at{p.x / sx, (float(world.screenHeight()) - p.y) / sy};
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    dl->AddCircle(at, 9, IM_COL32(255, 200, 60, 230), 24, 2);
    dl->AddLine({at.x - 14, at.y}, {at.x - 5, at.y}, IM_COL32(255, 200, 60, 230), 2);
    dl->AddLine({at.x + 5, at.y}, {at.x + 14, at.y}, IM_COL32(255, 200, 60, 230), 2);
    dl->AddText({at.x + 12, at.y - 22}, IM_COL32(255, 220, 120, 255), sel->name().c_str());
}

void ToolsOverlay::drawConsole() {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({8, io.DisplaySize.y - 8}, ImGuiCond_FirstUseEver, {0, 1});
    ImGui::SetNextWindowSize({io.DisplaySize.x * 0.6f, io.DisplaySize.y * 0.34f}, ImGuiCond_FirstUseEver);
    bool open = true;
    if (!ImGui::Begin("Console", &open)) {
        ImGui::End();
        if (!open) this->open(tools_.inspectorOpen, false);
        return;
    }
    const auto& lines = tools_.console().lines();
    // The height of the row with the input field; passed as a negative height, it makes the list
    // of lines stop just above that row.
    float inputH = ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("lines", {0, -inputH}, false, ImGuiWindowFlags_HorizontalScrollbar);
    for (auto& line : lines) {
        bool typed = line.starts_with("> ");
        if (typed) ImGui::PushStyleColor(ImGuiCol_Text, kTyped);
        ImGui::TextUnformatted(line.c_str());
        if (typed) ImGui::PopStyleColor();
    }
    if (lines.size() != consoleLinesSeen_ || scrollConsole_) ImGui::SetScrollHereY(1.0f);
    consoleLinesSeen_ = lines.size();
    scrollConsole_ = false;
    ImGui::EndChild();
    // Can live on the stack, because ImGui uses it only during the call below.
    HistoryWalk walk{&tools_.console().history(), &historyAt_};
    ImGui::SetNextItemWidth(-1);
    // Has to come directly before the field, as it gives the keyboard to the next control. It is
    // asked for once, when open shows the console.
    if (focusConsole_) {
        ImGui::SetKeyboardFocusHere();
        focusConsole_ = false;
    }
    if (ImGui::InputTextWithHint("##command",
                                 "a command (help lists them; Up and Down go through the history)", &command_,
                                 ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackHistory,
                                 historyCallback, &walk)) {
        // The command is handed over and not run in the middle of drawing. Setting the position
        // back to -1 makes the next Up start at the newest line.
        if (!command_.empty()) tools_.queue(command_);
        command_.clear();
        historyAt_ = -1;
        scrollConsole_ = true;
        // Enter takes the keyboard away from the field; -1 names the control just drawn, so the
        // next command can be typed at once.
        ImGui::SetKeyboardFocusHere(-1);
    }
    ImGui::End();
    if (!open) this->open(tools_.inspectorOpen, false);
}

}  // namespace gloam
