// The level builders' tools drawn over the game in the desktop window with Dear ImGui (its SDL2 and
// OpenGL 3 backends): F1 opens the inspector, the key under Escape the console; with --stats the
// frame graph shows in the top left corner, and a scene file with problems shows its lines at the
// top. The tools take the pointer only while the inspector is open (a tap on the world then picks
// the object under it), and keys and text only while one of their fields wants them; whatever
// they take never reaches the game.
//
// In the window's pump (engine/app/desktop.cpp):
//   ToolsOverlay tools(session, window, context);   // after the session started
//   while polling:       if (tools.handle(ev)) continue;     // before the game's input
//   before the frame:    tools.beforeFrame();
//   in the presenter:    tools.draw();                        // after the game and its UI drew
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/tools/tools.h"

namespace gloam {

class ToolsOverlay {
  public:
    ToolsOverlay(RunSession& session, SDL_Window* window, SDL_GLContext context);
    ~ToolsOverlay();
    ToolsOverlay(const ToolsOverlay&) = delete;
    ToolsOverlay& operator=(const ToolsOverlay&) = delete;

    // With the window's GL context current; false with `error` when Dear ImGui cannot start (the
    // game then runs without the tools).
    bool init(std::string& error);
    // Whether the tools take the event (true: it must not reach the game).
    bool handle(const SDL_Event& ev);
    // Between frames: the tools' own work (reloads, the console's lines) and the system keyboard.
    void beforeFrame();
    // Draws the tools over the drawn frame, when any of them shows.
    void draw();
    // Runs console lines (--console) with the console open.
    void run(const std::string& lines);
    // The game's held input is to be let go: the tools begin to take the pointer or the keys.
    std::function<void()> onTakeInput;

    DevTools& tools() { return tools_; }

  private:
    void open(bool inspector, bool console);
    // An event the game gets: what it holds, so that its release goes to the game too.
    bool game(const SDL_Event& ev);
    void drawGraph();
    void drawProblems();
    void drawInspector();
    void drawTree(GameObject& go);
    void drawObject(GameObject& go);
    bool drawField(const char* label, void* field, const TypeDesc& type, nlohmann::json& value, int depth);
    void drawConsole();
    void drawMarker();
    Vector2 toGame(float windowX, float windowY) const;

    RunSession& session_;
    SDL_Window* window_;
    SDL_GLContext context_;
    DevTools tools_;
    bool ready_ = false, textInput_ = false, eatGrave_ = false;
    bool reveal_ = false;  // the tree opens down to the selected object
    const GameObject* shownSelection_ = nullptr;
    int shownReloads_ = 0;
    bool focusConsole_ = false;
    int keysFreed_ = 0;  // frames to go after the console closed: its field no longer has the keyboard
    std::set<int> gameKeys_, gameButtons_;
    std::set<SDL_FingerID> gameFingers_;
    std::string iniFile_;
    std::string filter_;
    std::string command_;
    int historyAt_ = -1;
    bool scrollConsole_ = false;
    size_t consoleLinesSeen_ = 0;
    // the problem lines of the last edit of each field ("component address/field")
    std::map<std::string, std::vector<std::string>> fieldProblems_;
    std::map<std::string, std::string> jsonEdits_;  // an event's or list's text while it is typed
};

}  // namespace gloam
