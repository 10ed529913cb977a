// Inputs as text, recordings as files, and the state hash that a replay is compared by.
#include <gtest/gtest.h>

#include "engine/platform/PreferenceStore.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/autopilot/Recording.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using namespace pv::test;

namespace {

// These tests turn inputs and whole recordings into text and parse them back, so the writer and
// the parser check each other. Most recording tests start from the text of sample(), and the
// damage cases replace fragments of that text, so its values and those literals have to change
// together. The last test needs a live scene: it changes one part of the state at a time and
// compares the hashes before and after.
TEST(AutopilotInputText, EveryKindReadsBackAsItWasWritten) {
    // The values -0.123456789f and 1.0f / 3.0f have no short decimal form, so they test that
    // text() writes enough digits to restore the same float.
    AutopilotInput cases[] = {
        AutopilotInput::axis("steer", -0.123456789f),
        AutopilotInput::axis("throttle", 1),
        AutopilotInput::key("space", true),
        AutopilotInput::key("space", false),
        AutopilotInput::touch(PointerEvent::Type::Down, 11, {640.25f, 359.75f}),
        AutopilotInput::touch(PointerEvent::Type::Up, 12, {1.0f / 3.0f, 720}),
        AutopilotInput::touch(PointerEvent::Type::Move, 13, {0, 0}),
    };
    for (const auto& c : cases) {
        AutopilotInput back;
        ASSERT_TRUE(AutopilotInput::parse(c.text(), back)) << c.text();
        EXPECT_EQ(back, c) << c.text();
        EXPECT_EQ(back.text(), c.text());
    }
    // Each line breaks one rule: a missing field, a word where a number or state belongs, an
    // unknown kind or action, or a field too many, as in "axis steer 1 2".
    for (const char* bad : {"", "axis", "axis steer", "axis steer x", "key space sideways", "pointer down 1 2",
                            "pointer poke 1 2 3", "axis steer 1 2", "wheel 3"}) {
        AutopilotInput out;
        EXPECT_FALSE(AutopilotInput::parse(bad, out)) << bad;
    }
}

TEST(AutopilotInputText, AppliedInputIsWhatTheControlsRead) {
    Input in;
    AutopilotInput::axis("brake", 0.5f).applyTo(in);
    AutopilotInput::key("space", true).applyTo(in);
    AutopilotInput::touch(PointerEvent::Type::Down, 11, {5, 6}).applyTo(in);
    // The inputs are applied before beginFrame() and read after it, so this covers a key press and
    // a pointer event that must still be visible in the frame that follows.
    in.beginFrame();
    EXPECT_FLOAT_EQ(in.axis("brake"), 0.5f);
    EXPECT_TRUE(in.getKeyDown("space"));
    // This is an ASSERT because the next line indexes the first event.
    ASSERT_EQ(in.pointerEvents().size(), 1u);
    EXPECT_EQ(in.pointerEvents()[0].id, 11);
}

Recording sample() {
    Recording r;
    r.build = "0.1.0";
    // The leading zero matters: the text must carry all 16 hex digits, and the damage test looks
    // for them.
    r.content = 0x0123456789abcdefULL;
    r.width = 1280;
    r.height = 720;
    r.date = "2025-06-03";
    r.online = false;
    r.scene = "Boot";
    // The store is two lines, which the text announces as "store 2", and one value holds a space
    // inside its quotes.
    r.store = "i \"Cash\" 500\ns \"Name\" \"a b\"\n";
    // Two events share frame 3, so frames may repeat but not go back, and their order within the
    // frame must survive.
    r.events = {{2, AutopilotInput::touch(PointerEvent::Type::Down, 11, {10, 20})},
                {3, AutopilotInput::touch(PointerEvent::Type::Up, 11, {10, 20})},
                {3, AutopilotInput::axis("throttle", 0.6f)}};
    // The last hash falls on the end frame itself, which is allowed; the damage test moves the end
    // to 80 and expects a refusal.
    r.hashes = {{60, 0xfeedULL}, {90, 0xbeefULL}};
    r.endFrame = 90;
    return r;
}

TEST(AutopilotRecording, ARecordingReadsBackWhole) {
    Recording r = sample(), back;
    std::string error;
    ASSERT_TRUE(Recording::parse(r.text(), back, error)) << error;
    // Equal text alone would miss a field that text() leaves out, so the fields are also compared
    // one by one.
    EXPECT_EQ(back.text(), r.text());
    EXPECT_EQ(back.store, r.store);
    EXPECT_FALSE(back.online);
    ASSERT_EQ(back.events.size(), 3u);
    EXPECT_EQ(back.events[2].frame, 3);
    EXPECT_EQ(back.endFrame, 90);
    EXPECT_EQ(back.build, "0.1.0");
    EXPECT_EQ(back.content, r.content);
    EXPECT_EQ(back.hashes, r.hashes);
    // This pins the exact layout: 0.6f is written as 0.6, and hashes are padded to 16 digits.
    EXPECT_NE(r.text().find("3 axis throttle 0.6\nhash 60 000000000000feed\nhash 90 000000000000beef\nend 90\n"),
              std::string::npos)
        << r.text();
}

// A recording that went through a text editor or a mail: carriage returns before the line ends,
// once or more, in the store's lines too. It reads as the original and writes back unchanged.
TEST(AutopilotRecording, CarriageReturnsBeforeTheLineEndsAreNotPartOfTheLines) {
    const std::string good = sample().text();
    for (const char* ending : {"\r\n", "\r\r\n", "\r\r\r\r\r\r\r\r\n"}) {
        // PrintToString shows the carriage returns as escapes, so a failure names the ending that
        // caused it.
        SCOPED_TRACE(testing::PrintToString(std::string(ending)));
        std::string converted;
        for (char c : good) converted += c == '\n' ? std::string(ending) : std::string(1, c);
        Recording back, again;
        std::string error;
        ASSERT_TRUE(Recording::parse(converted, back, error)) << error;
        EXPECT_EQ(back.text(), good);
        ASSERT_TRUE(Recording::parse(back.text(), again, error)) << error;
        EXPECT_EQ(again.text(), back.text());
    }
}

TEST(AutopilotRecording, DamagedRecordingsAreRefusedWithTheLine) {
    std::string good = sample().text();
    // Each call damages a fresh copy at the first match. If the fragment is not in the text,
    // find() gives npos and replace() throws, so a changed sample cannot leave a case testing
    // undamaged text.
    auto without = [&](const std::string& what, const std::string& with = "") {
        std::string t = good;
        t.replace(t.find(what), what.size(), with);
        return t;
    };
    // The field says holds a fragment the error must contain. The order cases step back from an
    // earlier entry: an input at frame 1 after one at 3, a hash at 30 after one at 60.
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"not a recording", "hello\n", "line 1"},
        {"no end", without("end 90\n"), "no \"end\""},
        {"frames out of order", without("3 axis throttle", "1 axis throttle"), "in order"},
        {"bad input", without("axis throttle 0.6", "axis throttle lots"), "not an input"},
        {"store cut off", without("store 2", "store 9"), "line"},
        {"bad screen", without("screen 1280 720", "screen wide"), "screen"},
        {"a screen too large for an int", without("screen 1280 720", "screen 99999999999 720"), "screen"},
        {"format 1", without("parvolo-recording 2", "parvolo-recording 1"), "record it again"},
        {"no build", without("build 0.1.0\n"), "expected \"build"},
        {"bad content hash", without("content 0123456789abcdef", "content 12"), "content hash"},
        {"an end beyond any frame count", without("end 90", "end 9223372036854775807"), "bad end frame"},
        {"an end before the last hash", without("end 90", "end 80"), "bad end frame"},
        {"an input frame beyond any count", without("3 axis throttle", "999999999999 axis throttle"), "up to"},
        {"hashes out of order", without("hash 90", "hash 30"), "in order"},
        {"a hash that is not hex", without("hash 60 000000000000feed", "hash 60 nothex"), "hash FRAME HEX"},
        {"an infinite axis", without("axis throttle 0.6", "axis throttle inf"), "not an input"},
        {"an unknown key", without("axis throttle 0.6", "key nosuchkey down"), "not an input"},
        {"text after the end", good + "4 axis steer 1\n", "after the \"end\""},
    };
    for (const auto& c : cases) {
        Recording out;
        std::string error;
        EXPECT_FALSE(Recording::parse(c.text, out, error)) << c.name;
        // A refusal for the wrong reason fails too, because the message has to match the damage.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

TEST(AutopilotStateHash, FollowsTheBusTheStoreAndTheShownPanels) {
    HeadlessApp app;
    SceneObject *bus = nullptr, *panel = nullptr;
    app.loadBuilt("Hashed", [&](Scene& s) {
        bus = s.createObject("Bus");
        bus->tag = "Player";
        SceneObject* canvas = s.createObject("Canvas");
        canvas->addComponent<Canvas>();
        panel = s.createObject("Panel", canvas);
    });
    Engine& e = app.engine();
    uint64_t base = stateHash(e);
    EXPECT_EQ(stateHash(e), base) << "the same state hashes the same";
    // A move of 0.001 is enough to change the hash, so small drifts in a replay show up.
    bus->transform().setPosition({0, 0, 0.001f});
    uint64_t moved = stateHash(e);
    EXPECT_NE(moved, base);
    // The changes add up, so each hash is compared with the one just before it, not with the base.
    e.store().SetInt("Cash", 1);
    uint64_t paid = stateHash(e);
    EXPECT_NE(paid, moved);
    panel->setActive(false);
    EXPECT_NE(stateHash(e), paid);
    // Showing the panel again must bring back the earlier hash: it depends on the present state,
    // not on how often that state changed.
    panel->setActive(true);
    EXPECT_EQ(stateHash(e), paid);
    EXPECT_EQ(hashLine(120, 0xabcULL), "hash 120 0000000000000abc");
}

}  // namespace
