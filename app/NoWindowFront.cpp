// Stand-in until the windowed front exists: no window in this build.
#include "app/Game.h"

bool HasWindowFront() { return false; }
bool RunWindowed(const Options&, Game&) { return false; }
