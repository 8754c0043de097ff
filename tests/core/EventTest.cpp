/*
 * Checks that an event calls its listeners in the order they were added, copes with changes made
 * during a raise and forgets listeners whose component is gone. Listeners append their tag and the
 * raised value to one string, so a single comparison shows who ran, in what order and with which
 * value. The event is static and shared by the tests, while the listeners live in each test's own
 * world.
 */
#include "Fixture.h"
#include "engine/core/Event.h"

using namespace eng;

namespace {
struct Listener : Component {
    std::string* out = nullptr;
    std::string tag;
    void On(int v) { *out += tag + std::to_string(v); }
    void Other(int v) { *out += "o" + std::to_string(v); }
};

// Declared as game code declares them.
struct Thing { static inline thread_local Event<int> EventChanged; };
// OnCreate only sets the reference; nothing here clears it when the component goes.
struct Single : Component { static inline thread_local Shared<Single> share; void OnCreate() override { share = this; } };
} // namespace

class EventTest : public WorldTest {
protected:
    std::string out;
    Listener* Make(const std::string& tag) {
        auto* l = world.CreateObject(tag)->AddComponent<Listener>();
        l->out = &out;
        l->tag = tag;
        return l;
    }
    // Runs while the world and `out` still exist, and keeps one test's listeners out of the next.
    void TearDown() override { Thing::EventChanged.Clear(); }
};

TEST_F(EventTest, RaiseCallsInOrderOfAddingAndRemoveTakesTheLastOccurrence) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    Thing::EventChanged.Add(a, &Listener::On);
    Thing::EventChanged.Add(b, &Listener::On);
    Thing::EventChanged.Add(a, &Listener::On); // twice
    Thing::EventChanged.Raise(1);
    EXPECT_EQ(out, "a1b1a1");
    out.clear();
    Thing::EventChanged.Remove(a, &Listener::On);
    Thing::EventChanged.Raise(2);
    EXPECT_EQ(out, "a2b2"); // the last-added 'a' went
    out.clear();
    Thing::EventChanged.Remove(a, &Listener::Other); // not added: nothing happens
    Thing::EventChanged.Remove(b, &Listener::On);
    Thing::EventChanged.Raise(3);
    EXPECT_EQ(out, "a3");
}

TEST_F(EventTest, DestroyedListenerIsNeverCalled) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    Thing::EventChanged.Add(a, &Listener::On);
    Thing::EventChanged.Add(b, &Listener::On);
    Destroy(&a->object());
    // Destroy is only queued; the frame carries it out.
    Frames(1);
    Thing::EventChanged.Raise(1);
    EXPECT_EQ(out, "b1");
    EXPECT_EQ(Thing::EventChanged.Count(), 1u);
    // A new component at the same address is not taken for the old one.
    Listener* c = Make("c");
    Thing::EventChanged.Remove(c, &Listener::On);
    Thing::EventChanged.Raise(2);
    EXPECT_EQ(out, "b1b2");
}

TEST_F(EventTest, ListenersAddedOrRemovedDuringARaise) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    // The first raise adds b for the second. The second raise adds b again, but that entry waits
    // for a third, so b appears once in "xb2".
    Thing::EventChanged.Add(a, [&](int) {
        out += "x";
        Thing::EventChanged.Add(b, &Listener::On);    // called from the next raise on
        Thing::EventChanged.Remove(a, &Listener::On); // skipped in this raise
    });
    Thing::EventChanged.Add(a, &Listener::On);
    Thing::EventChanged.Raise(1);
    EXPECT_EQ(out, "x");
    out.clear();
    Thing::EventChanged.Raise(2);
    EXPECT_EQ(out, "xb2");
}

TEST_F(EventTest, SharedInstanceNeverDangles) {
    Single* s = world.CreateObject("s")->AddComponent<Single>();
    EXPECT_EQ(Single::share.get(), s);
    Destroy(&s->object());
    Frames(1);
    EXPECT_EQ(Single::share.get(), nullptr);
}
