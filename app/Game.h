#pragma once
// Builds a game world from the command line: log, saved progress, input, UI,
// the session player, every engine and game system, and the scenes.  Both the
// headless and the windowed front run the world this makes.
#include "app/CommandLine.h"
#include "app/Session.h"
#include "engine/core/World.h"
#include <memory>
#include <string>

struct Game {
    std::unique_ptr<eng::World> world;
    SessionPlayer* session = nullptr;
};

/// Creates the world and every system.  False with `error` when an input file
/// (session, ads configuration, log) cannot be used; nothing has run then.
bool CreateGame(const Options& opt, Game& game, std::string& error);
/// Builds the first scene (or --scene and the scenes it needs).  False with `error` for an unknown scene.
bool StartGame(const Options& opt, Game& game, std::string& error);
/// Runs the game headless: fixed frame time 1/fps until --seconds, --frames, a quit, or
/// SIGTERM / SIGINT (which end the run as a quit does).  The signal that stopped it, or 0.
/// Notes SIGTERM and SIGINT from now on (a headless run calls it before its world and
/// scenes are made, so a stop during the start still saves what was kept).
void CatchStopSignals();
int RunHeadless(const Options& opt, Game& game);
/// True when this build has a windowed front.
bool HasWindowFront();
/// True when a window can be opened here now: a reachable display (and, with
/// `tryContext`, GL 3.3 on it); false with `why` otherwise.
bool WindowAvailable(std::string& why, bool tryContext = true);
/// True when the run has a stop of its own: --seconds, --frames or a session that quits.
bool RunStops(const Options& opt, const Game& game);
/// Runs the game in a window; returns false when no window could be opened.
bool RunWindowed(const Options& opt, Game& game);
