/*
 * Forwards the main-thread hook to the current store, whose Tick spaces retries.
 */
#include "engine/prefs/PrefRetry.h"
#include "engine/prefs/PrefStore.h"

namespace eng {

void PrefRetry::MainThreadQueue() {
    if (PrefStore* s = Prefs::store()) s->Tick();
}

} // namespace eng
