// Checks the web toolchain's stand-ins (web/compat): floating-point from_chars parses
// as the standard one does, and routines built on the <coroutine> stand-in suspend and
// resume.  Built by the web build, run with node by web/test/run.sh.
#include <charconv>
#include <coroutine>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// Tallies failed checks for the whole run. Expect adds to it and carries on, so one run reports
// every mismatch, and main turns a nonzero count into exit status 1.
int failures = 0;

void Expect(bool ok, const char* what, const char* input) {
    if (!ok) {
        std::printf("FAIL %s: \"%s\"\n", what, input);
        ++failures;
    }
}

struct Case {
    const char* text;
    bool ok;        // parses at all
    double value;   // when it does
    // Zero in a failing row also asks main to check that nothing was consumed or written; 1e400
    // has 5, so only its failure is checked.
    size_t used;    // characters taken
};

struct Task {
    struct promise_type {
        int steps = 0;
        Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Suspending at the end keeps the frame alive, so done() can still be read after the last
        // resume; the frame is then freed only by an explicit destroy().
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> h;
};

Task Count() {
    for (int i = 0; i < 3; ++i) co_await std::suspend_always{};
}
} // namespace

int main() {
    const Case cases[] = {
        {"1.5", true, 1.5, 3},      {"-2e3", true, -2000, 4},     {"0.25s", true, 0.25, 4},
        {"7", true, 7, 1},          {"1e400", false, 0, 5},       {"", false, 0, 0},
        {"+1", false, 0, 0},        {" 1", false, 0, 0},          {"abc", false, 0, 0},
        {"0x10", true, 0, 1},       {".5", true, 0.5, 2},         {"-0", true, 0, 2},
    };
    for (const Case& c : cases) {
        // No row expects -99, so finding it afterwards shows a failed parse left the output alone.
        double d = -99;
        const char* end = c.text + std::strlen(c.text);
        const auto r = std::from_chars(c.text, end, d);
        const bool ok = r.ec == std::errc();
        Expect(ok == c.ok, "parses", c.text);
        // Value and length mean something only when a parse was both expected and achieved; a
        // disagreement has already been reported above.
        if (ok && c.ok) {
            Expect(std::fabs(d - c.value) < 1e-12, "value", c.text);
            Expect(size_t(r.ptr - c.text) == c.used, "length", c.text);
        }
        if (!ok && !c.ok && c.used == 0) Expect(r.ptr == c.text && d == -99, "untouched on failure", c.text);
        float f = 0;
        if (c.ok && std::from_chars(c.text, end, f).ec == std::errc())
            Expect(std::fabs(f - float(c.value)) < 1e-6f, "float value", c.text);
    }
    Task t = Count();
    int resumes = 0;
    while (!t.h.done()) {
        t.h.resume();
        ++resumes;
    }
    t.h.destroy();
    // The body waits at initial_suspend, so resume 1 reaches the co_await for i = 0, resumes 2 and
    // 3 those for i = 1 and 2, and resume 4 leaves the loop and stops at final_suspend.
    Expect(resumes == 4, "a routine suspends three times and ends", "Count");
    std::printf("%s: web toolchain stand-ins\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}
