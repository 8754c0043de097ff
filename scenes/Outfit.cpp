/*
 * Each thread's first call builds an empty outfit that its later calls share.
 */
#include "scenes/Outfit.h"

Outfit& Outfit::Current() {
    static thread_local Outfit outfit;
    return outfit;
}
