/*
 * Formats a failed assert into one line, then either prints, logs and aborts, or returns false
 * after logging it only if the atomic exchange finds `reported` still unset.
 */
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>

namespace eng::detail {

bool AssertFailed(const char* condition, const char* reason, const char* file, int line,
                  std::atomic<bool>& reported) {
    const std::string text = fmt::format("assert failed: {} [{}] at {}:{}", reason, condition, file, line);
#if defined(FK_ASSERTS_ABORT)
    (void)reported;
    std::fprintf(stderr, "%s\n", text.c_str());
    Log(text);
    std::abort();
#else
    if (!reported.exchange(true)) Log(text);
    return false;
#endif
}

} // namespace eng::detail
