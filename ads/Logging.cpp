/*
 * Hands a log text to this thread's watcher when one is set.
 */
#include "ads/Logging.h"

void Logging::Log(std::string_view message) {
    if (watcher) watcher(message);
}
