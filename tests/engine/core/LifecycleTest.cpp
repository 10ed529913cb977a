/*
 * Runs small scenes in a headless app and checks when component callbacks, scene loads,
 * destruction, delayed calls, sequences and fixed steps take effect. A Recorder component turns
 * each callback into a line of text in the running fixture's journal, reached through a global
 * pointer, and the tests compare that journal with the order they want. loadBuilt both loads the
 * scene and runs its first frame, so start and the first updates are already in the journal when
 * it returns. Objects are held through Ref wherever a test outlives them, since a Ref reads as
 * empty once its target is gone.
 */
#include <gtest/gtest.h>

#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::HeadlessApp;

namespace {

// Records every callback into a shared journal as "name:callback".
std::vector<std::string>* g_journal = nullptr;

// Registered by name below, so its operations can be reached as strings through callLater and the
// type registry as well as directly. Updates are logged only on request; otherwise each frame
// would add lines to journals that are compared whole.
class Recorder : public Component {
public:
    void note(const char* what) {
        // The pointer is null outside a running LifecycleTest, and callbacks that arrive then are
        // dropped.
        if (g_journal) g_journal->push_back(gameObject().name + ":" + what);
    }
    void onLoad() override { note("load"); }
    void onEnable() override { note("enable"); }
    void onStart() override { note("start"); }
    void update() override {
        if (logUpdates) note("update");
    }
    void lateUpdate() override {
        if (logUpdates) note("late");
    }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    void Ping() { note("ping"); }
    void Boom() {
        note("before");
        Ref<SceneObject> empty;
        empty->setActive(false);  // throws MissingReference
        note("after");
    }
    void GuardedBoom() {
        // No name is passed. The log line is expected to name GuardedBoom, where this call is
        // written, and not Boom, which throws.
        guarded([&] { Boom(); });
    }
    bool logUpdates = false;
    Ref<SceneObject> other;
};

// Ties the strings used by callLater, callRepeating and the registry to these members. The match
// is exact, case included, so renaming a string here breaks callers that no compiler checks.
PV_COMPONENT(Recorder) {
    t.field("logUpdates", &Recorder::logUpdates).optionalField("other", &Recorder::other).op("Ping", &Recorder::Ping).op(
        "Boom", &Recorder::Boom);
    t.op("GuardedBoom", &Recorder::GuardedBoom);
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_journal = &journal; }
    // Runs before the fixture's members are destroyed, so callbacks sent while the app shuts down
    // find no journal.
    void TearDown() override { g_journal = nullptr; }
    // Declared before app and therefore destroyed after it, since members go in reverse order.
    std::vector<std::string> journal;
    HeadlessApp app;
};

TEST_F(LifecycleTest, LoadEnableStartThenUpdatesAndLaterShownObjects) {
    app.loadBuilt("Life", [](Scene& s) {
        s.createObject("A")->addComponent<Recorder>()->logUpdates = true;
        SceneObject* b = s.createObject("B");
        b->addComponent<Recorder>();
        // B was active for a moment inside the builder, yet the journal below holds no line from
        // it: callbacks are sent only once the builder has returned, for what is active by then.
        b->setActive(false);
    });
    std::vector<std::string> want = {"A:load", "A:enable", "A:start", "A:update", "A:late"};
    EXPECT_EQ(journal, want);

    journal.clear();
    // Silences A, so that from here on the journal holds B's lines alone.
    app.engine().find("A")->getComponent<Recorder>()->logUpdates = false;
    SceneObject* b = app.engine().findPath("B");
    ASSERT_NE(b, nullptr);
    b->setActive(true);  // load and enable at once, start before its first update
    EXPECT_EQ(journal, (std::vector<std::string>{"B:load", "B:enable"}));
    app.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"B:load", "B:enable", "B:start"}));
    journal.clear();
    // Hiding and showing within one frame is not cancelled out: both callbacks are sent at once,
    // while load and start stay one-time events.
    b->setActive(false);
    b->setActive(true);  // no second load or start
    app.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"B:disable", "B:enable"}));
}

TEST_F(LifecycleTest, HiddenParentHidesChildrenCallbacks) {
    app.loadBuilt("Tree", [](Scene& s) {
        SceneObject* p = s.createObject("P");
        SceneObject* c = s.createObject("C", p);
        c->addComponent<Recorder>()->logUpdates = true;
        p->setActive(false);
    });
    // C never became active under its hidden parent, so not even load was sent. findPath reaches
    // it all the same, unlike find.
    EXPECT_TRUE(journal.empty());
    SceneObject* c = app.engine().findPath("P/C");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->activeSelf());
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_EQ(app.engine().find("C"), nullptr);  // find sees active objects only
    app.engine().findPath("P")->setActive(true);
    app.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"C:load", "C:enable", "C:start", "C:update", "C:late"}));
}

TEST_F(LifecycleTest, LoadRequestedMidFrameLetsTheFrameFinishInTheOldScene) {
    // Asks for the other scene in its first update, which already runs inside loadBuilt. The
    // request is therefore still pending when loadBuilt returns, and the next step carries it out.
    struct Loader : Component {
        int updates = 0;
        void update() override {
            ++updates;
            if (updates == 1) scenes().loadScene("Other");
        }
    };
    SceneManager::registerBuilder("Other", [](Scene& s) { s.createObject("New")->addComponent<Recorder>(); });
    app.loadBuilt("First", [](Scene& s) {
        s.createObject("Old")->addComponent<Recorder>()->logUpdates = true;
        s.createObject("Trigger")->addComponent<Loader>();
    });
    // In the frame that asked for the load, the old scene still ran its late updates.
    EXPECT_EQ(journal, (std::vector<std::string>{"Old:load", "Old:enable", "Old:start", "Old:update", "Old:late"}));
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "First");
    journal.clear();
    app.step();
    EXPECT_EQ(app.engine().scenes().activeSceneName(), "Other");
    // The old scene is taken down completely before the new one gets its first callback. New
    // writes no update line because its logUpdates is left off.
    EXPECT_EQ(journal, (std::vector<std::string>{"Old:disable", "Old:destroy", "New:load", "New:enable", "New:start"}));
}

TEST_F(LifecycleTest, HandlesReadEmptyAfterDestroyAndAfterALoad) {
    app.loadBuilt("Handles", [](Scene& s) {
        s.createObject("X")->addComponent<Recorder>();
        s.createObject("Y");
    });
    Ref<SceneObject> x = app.engine().find("X");
    Ref<Recorder> rec = x->getComponent<Recorder>();
    Ref<SceneObject> y = app.engine().find("Y");
    ASSERT_TRUE(x && rec && y);
    app.engine().destroy(x.get());
    EXPECT_TRUE(x) << "destroy takes effect at the end of the frame";
    app.step();
    EXPECT_FALSE(x);
    EXPECT_FALSE(rec);
    // The component went with its object, so its handle is empty too, and using it throws instead
    // of reaching freed memory.
    EXPECT_THROW(rec->Ping(), MissingReference);
    app.engine().scenes().loadScene("Other");
    app.step();
    // Nobody destroyed Y; it went with its scene when the load replaced it.
    EXPECT_FALSE(y);
}

TEST_F(LifecycleTest, SurvivorsKeepTheirHandlesAcrossLoads) {
    app.loadBuilt("Keep", [](Scene& s) { s.createObject("Manager")->addComponent<Recorder>(); });
    Ref<SceneObject> m = app.engine().find("Manager");
    m->dontDestroyOnLoad();
    app.engine().scenes().loadScene("Other");
    app.step(2);
    EXPECT_TRUE(m);
    // The same address as before the load: the object itself was carried over, not a copy made in
    // the new scene.
    EXPECT_EQ(app.engine().find("Manager"), m.get());
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Manager:destroy"), 0);
}

TEST_F(LifecycleTest, GuardedOperationKeepsEarlierStepsAndLogsOneLine) {
    app.loadBuilt("Guard", [](Scene& s) { s.createObject("G")->addComponent<Recorder>(); });
    auto* r = app.engine().find("G")->getComponent<Recorder>();
    // Loading may have logged lines of its own, so the test counts from here.
    size_t before = app.log().lines().size();
    // guarded catches the exception, logs it and returns false. What Boom did before the throw
    // stays done, which is why "before" is the last journal line and "after" is missing.
    EXPECT_FALSE(r->guarded("Boom", [&] { r->Boom(); }));
    EXPECT_EQ(journal.back(), "G:before");
    EXPECT_EQ(app.log().lines().size(), before + 1);
    EXPECT_NE(app.log().lines().back().text.find("MissingReference"), std::string::npos);
}

TEST_F(LifecycleTest, AGuardWithoutANameLogsTheOperationItIsWrittenIn) {
    app.loadBuilt("Guard", [](Scene& s) { s.createObject("G")->addComponent<Recorder>(); });
    auto* r = app.engine().find("G")->getComponent<Recorder>();
    // Called the way a button or a delayed call calls it: by its registered name.
    const OpInfo* op = TypeRegistry::instance().op(r->typeInfo(), "GuardedBoom");
    ASSERT_NE(op, nullptr);
    op->call(*r, OpArg::none());
    // One line only: the guard inside the operation has already dealt with the exception, so
    // nothing is left for the caller to report.
    EXPECT_EQ(app.log().count("Recorder.GuardedBoom: MissingReference"), 1u);
}

TEST(FunctionName, TakesTheBareNameOutOfACompilersSignature) {
    struct Case {
        const char* signature;
        const char* name;
    };
    // In these signatures the wanted name lies between the last space or "::" and the first
    // opening parenthesis. "auto Bus::update()::(anonymous class)::operator()() const" is cut to
    // "auto Bus::update" and gives "update". Without a parenthesis the whole text counts, as for
    // "main".
    const Case cases[] = {
        {"void pv::Gamemanager::GameCompleat()", "GameCompleat"},
        {"virtual void Recorder::onStart()", "onStart"},
        {"bool Gamemanager::fail(const std::string&)", "fail"},
        {"Gamemanager::onStart()::<lambda()>", "onStart"},                       // a lambda (GCC)
        {"auto Bus::update()::(anonymous class)::operator()() const", "update"},  // a lambda (clang)
        {"void Pool<T>::grow() [with T = int]", "grow"},
        {"main", "main"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(functionName(c.signature), c.name) << c.signature;
}

TEST_F(LifecycleTest, AFaultyCallbackDoesNotStopTheFrame) {
    struct Faulty : Component {
        void update() override { throw IndexOutOfRange("index 3 of an array of 3"); }
    };
    app.loadBuilt("Faulty", [](Scene& s) {
        s.createObject("F")->addComponent<Faulty>();
        s.createObject("R")->addComponent<Recorder>()->logUpdates = true;
    });
    app.step();
    // Two frames have run, one in loadBuilt and one in the step. F throws in both and was made
    // before R, yet R gets its late update each time.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "R:late"), 2);
    EXPECT_TRUE(app.log().contains("IndexOutOfRange"));
}

TEST_F(LifecycleTest, DelayedCallsAndGameTimeWaitsHoldAtTimeScaleZero) {
    struct Waiter : Component {
        int game = 0, real = 0;
        Sequence gameWait() {
            co_await waitSeconds(0.5f);
            ++game;
        }
        Sequence realWait() {
            co_await waitRealSeconds(0.5f);
            ++real;
        }
    };
    app.loadBuilt("Wait", [](Scene& s) {
        s.createObject("W")->addComponent<Waiter>();
        s.createObject("R")->addComponent<Recorder>();
    });
    auto* w = app.engine().find("W")->getComponent<Waiter>();
    auto* r = app.engine().find("R")->getComponent<Recorder>();
    w->startSequence(w->gameWait());
    w->startSequence(w->realWait());
    r->callLater("Ping", 0.5f);
    EXPECT_TRUE(r->isCallPending("Ping"));
    // Stops game time only. During the second that follows, the real-time wait of 0.5 s runs out,
    // while the game-time wait and the delayed call make no progress.
    app.engine().time().timeScale = 0;
    app.run(1.0);
    EXPECT_EQ(w->game, 0);
    EXPECT_EQ(w->real, 1);
    EXPECT_TRUE(r->isCallPending("Ping"));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "R:ping"), 0);
    app.engine().time().timeScale = 1;
    // Both held waits still need their full 0.5 s, so 0.6 s of game time is enough to finish them.
    app.run(0.6);
    EXPECT_EQ(w->game, 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "R:ping"), 1);
    EXPECT_FALSE(r->isCallPending("Ping"));
}

TEST_F(LifecycleTest, RepeatingCallsAndCancel) {
    app.loadBuilt("Repeat", [](Scene& s) { s.createObject("R")->addComponent<Recorder>(); });
    auto* r = app.engine().find("R")->getComponent<Recorder>();
    // The first call comes after 0.1 s and the others every 0.25 s. A fifth would fall at 1.1 s,
    // beyond the run.
    r->callRepeating("Ping", 0.1f, 0.25f);
    app.run(1.0);  // 0.1, 0.35, 0.6, 0.85
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "R:ping"), 4);
    r->cancelCalls();
    app.run(1.0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "R:ping"), 4);
    // A name that was never registered does not throw; it shows up as a line in the log.
    r->callLater("NoSuchOperation", 0);
    app.step();
    EXPECT_TRUE(app.log().contains("NoSuchOperation"));
}

TEST_F(LifecycleTest, SequencesStopWhenTheirObjectIsHidden) {
    struct Ticker : Component {
        int ticks = 0;
        Sequence run() {
            // The endless loop is harmless because each pass hands control back at nextFrame.
            for (;;) {
                ++ticks;
                co_await nextFrame();
            }
        }
    };
    app.loadBuilt("Seq", [](Scene& s) { s.createObject("T")->addComponent<Ticker>(); });
    SceneObject* o = app.engine().find("T");
    auto* t = o->getComponent<Ticker>();
    t->startSequence(t->run());
    EXPECT_EQ(t->ticks, 1) << "a sequence runs at once up to its first wait";
    app.step(3);
    EXPECT_EQ(t->ticks, 4);
    // Hiding ends the sequence for good and showing the object does not revive it: ticks stays at
    // 4, and the scheduler no longer holds the sequence at all.
    o->setActive(false);
    o->setActive(true);
    app.step(3);
    EXPECT_EQ(t->ticks, 4);
    EXPECT_EQ(app.engine().scheduler().sequenceCount(), 0u);
}

TEST_F(LifecycleTest, FixedStepsFollowGameTime) {
    struct Stepper : Component {
        int steps = 0;
        void physicsUpdate() override { ++steps; }
    };
    app.loadBuilt("Fixed", [](Scene& s) { s.createObject("S")->addComponent<Stepper>(); });
    auto* st = app.engine().find("S")->getComponent<Stepper>();
    // loadBuilt's own frame may already have run a fixed step, so counting starts afresh.
    st->steps = 0;
    app.step(60);  // one second: 50 steps of 0.02 s
    // One step either way is allowed, since frames and fixed steps have different lengths and a
    // step can fall just across the end of the last frame.
    EXPECT_NEAR(st->steps, 50, 1);
    app.engine().time().timeScale = 0;
    int before = st->steps;
    app.step(60);
    EXPECT_EQ(st->steps, before);
}

TEST_F(LifecycleTest, DelayedDestroyCountsGameTime) {
    app.loadBuilt("Delay", [](Scene& s) { s.createObject("D")->addComponent<Recorder>(); });
    Ref<SceneObject> d = app.engine().find("D");
    // The delay is in seconds: the object is still there after 0.4 s and gone after 0.6 s in all.
    app.engine().destroy(d.get(), 0.5f);
    app.run(0.4);
    EXPECT_TRUE(d);
    app.run(0.2);
    EXPECT_FALSE(d);
}

TEST(RegistryTest, OperationsAndFieldsByName) {
    const TypeInfo* t = TypeRegistry::instance().find("Recorder");
    ASSERT_NE(t, nullptr);
    EXPECT_NE(TypeRegistry::instance().op(t, "Ping"), nullptr);
    EXPECT_EQ(TypeRegistry::instance().op(t, "ping"), nullptr) << "names are case-sensitive";
    const FieldInfo* f = TypeRegistry::instance().field(t, "logUpdates");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->typeName, "bool");
    OpArg a;
    EXPECT_TRUE(OpArg::parse(ArgKind::Int, "12", a));
    EXPECT_EQ(a.i, 12);
    // The whole text must be a number. A parser that stopped at the first odd character would
    // accept this as 12.
    EXPECT_FALSE(OpArg::parse(ArgKind::Int, "12x", a));
    EXPECT_FALSE(OpArg::parse(ArgKind::Bool, "yes", a));
}

}  // namespace
