// SDL events to engine input, without a window: hand-made events into a real Input.
#include "app/player/InputMapper.h"

#include <gtest/gtest.h>

#include "engine/platform/Input.h"

namespace pv {
namespace {

// The helpers build zeroed SDL events with just the fields a test needs, and the tests pass them
// through the mapper into a real Input. Key and pointer events are fed first and looked at after
// `beginFrame`, and `endFrame` closes the frame so that its downs and ups don't show in the next.
// Axis values are read straight after the feed, with no frame around them.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}
// `which` is 0 for an ordinary mouse; SDL_TOUCH_MOUSEID marks the mouse event SDL makes up from a
// touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x, e.button.y = y;
    return e;
}
// SDL gives finger positions as shares of the window, 0 to 1, not in pixels as for the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    return e;
}
SDL_Event axis(SDL_GameControllerAxis a, Sint16 v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = Uint8(a);
    e.caxis.value = v;
    return e;
}
SDL_Event button(Uint32 type, SDL_GameControllerButton b) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.button = Uint8(b);
    return e;
}

TEST(InputMapping, KeysHaveTheGameNames) {
    const std::pair<SDL_Keycode, const char*> table[] = {
        {SDLK_ESCAPE, "back"}, {SDLK_AC_BACK, "back"}, {SDLK_UP, "up"},         {SDLK_DOWN, "down"},
        {SDLK_LEFT, "left"},   {SDLK_RIGHT, "right"},  {SDLK_w, "w"},           {SDLK_a, "a"},
        {SDLK_s, "s"},         {SDLK_d, "d"},          {SDLK_SPACE, "space"},   {SDLK_h, "h"},
        {SDLK_RETURN, "return"}, {SDLK_KP_ENTER, "return"}, {SDLK_F3, "f3"},    {SDLK_3, "3"},
    };
    for (const auto& [sym, name] : table) {
        ASSERT_NE(keyNameFor(sym), nullptr) << name;
        EXPECT_STREQ(keyNameFor(sym), name);
    }
    // A key the game has no use for gives null, so a caller must check before using the name.
    EXPECT_EQ(keyNameFor(SDLK_CAPSLOCK), nullptr);
    EXPECT_STREQ(buttonNameFor(SDL_CONTROLLER_BUTTON_B), "back");
    EXPECT_STREQ(buttonNameFor(SDL_CONTROLLER_BUTTON_Y), "h");
}

class InputMapperTest : public ::testing::Test {
protected:
    Input input;
    // Built from `input`, so it has to stay declared after it: members are constructed in order of
    // declaration.
    InputMapper mapper{input};
    // True means the event was taken as input, even if no pointer event comes of it, as with a
    // touch's mouse copy or an unknown finger's motion.
    void feed(const SDL_Event& e) { EXPECT_TRUE(mapper.handle(e)); }
};

TEST_F(InputMapperTest, KeyPressGivesDownOnceHeldWhileRepeatingAndUpOnRelease) {
    feed(key(SDL_KEYDOWN, SDLK_ESCAPE));
    input.beginFrame();
    EXPECT_TRUE(input.getKeyDown("back"));
    EXPECT_TRUE(input.getKey("back"));
    input.endFrame();
    feed(key(SDL_KEYDOWN, SDLK_ESCAPE, 1));  // auto-repeat
    input.beginFrame();
    EXPECT_FALSE(input.getKeyDown("back"));
    EXPECT_TRUE(input.getKey("back"));
    input.endFrame();
    feed(key(SDL_KEYUP, SDLK_ESCAPE));
    input.beginFrame();
    EXPECT_TRUE(input.getKeyUp("back"));
    EXPECT_FALSE(input.getKey("back"));
}

TEST_F(InputMapperTest, MouseIsPointerZeroInDrawablePixels) {
    // The scale is 1280 / 640 = 2, so the press at (100, 50) arrives at (200, 100).
    mapper.setWindowSize(640, 360, 1280, 720);  // high-DPI: two pixels per point
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 110, move.motion.y = 60;
    feed(move);
    feed(mouseButton(SDL_MOUSEBUTTONUP, 110, 60));
    input.beginFrame();
    const auto& ev = input.pointerEvents();
    // All three arrive in one frame, in the order fed: a quick click isn't lost between two
    // frames.
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].type, PointerEvent::Type::Down);
    EXPECT_EQ(ev[0].id, 0);
    EXPECT_EQ(ev[0].position, Vector2(200, 100));
    EXPECT_EQ(ev[1].type, PointerEvent::Type::Move);
    EXPECT_EQ(ev[2].type, PointerEvent::Type::Up);
    EXPECT_EQ(ev[2].position, Vector2(220, 120));
}

TEST_F(InputMapperTest, TouchesAreSeparatePointersAndTheirMouseCopiesAreIgnored) {
    mapper.setWindowSize(1280, 720, 1280, 720);
    feed(finger(SDL_FINGERDOWN, 9001, 0.25f, 0.5f));
    // The same touch again as a mouse press: 0.25 * 1280 = 320 and 0.5 * 720 = 360. If it were let
    // through there would be three events below.
    feed(mouseButton(SDL_MOUSEBUTTONDOWN, 320, 360, SDL_TOUCH_MOUSEID));
    feed(finger(SDL_FINGERDOWN, 42, 0.75f, 0.5f));
    input.beginFrame();
    ASSERT_EQ(input.pointerEvents().size(), 2u);
    // SDL's finger ids can be any number; they are mapped to small ones from 1 up, as 0 is the
    // mouse.
    EXPECT_EQ(input.pointerEvents()[0].id, 1);
    EXPECT_EQ(input.pointerEvents()[0].position, Vector2(320, 360));
    EXPECT_EQ(input.pointerEvents()[1].id, 2);
    EXPECT_EQ(input.pointersHeld().size(), 2u);
    input.endFrame();

    // The first finger lifts; the second keeps its id; a new finger takes the free id 1.
    feed(finger(SDL_FINGERUP, 9001, 0.25f, 0.5f));
    feed(finger(SDL_FINGERMOTION, 42, 0.8f, 0.5f));
    // Fed after the lift, since id 1 is free only from then on.
    feed(finger(SDL_FINGERDOWN, 7, 0.1f, 0.1f));
    input.beginFrame();
    const auto& ev = input.pointerEvents();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].type, PointerEvent::Type::Up);
    EXPECT_EQ(ev[0].id, 1);
    EXPECT_EQ(ev[1].id, 2);
    EXPECT_EQ(ev[1].type, PointerEvent::Type::Move);
    EXPECT_EQ(ev[2].id, 1);
    EXPECT_EQ(input.pointersHeld().size(), 2u);
    input.endFrame();

    // Motion of a finger that went down before we watched is dropped, not invented as a pointer.
    feed(finger(SDL_FINGERMOTION, 555, 0.5f, 0.5f));
    input.beginFrame();
    EXPECT_TRUE(input.pointerEvents().empty());
}

TEST_F(InputMapperTest, ControllerSticksAndTriggersDriveWithADeadZone) {
    struct Case {
        SDL_GameControllerAxis axis;
        Sint16 raw;
        const char* name;
        float value;
    };
    // Half a trigger's pull, 16384 of 32767, reads 0.41 and not 0.5: the range beyond the dead
    // zone is stretched to start from 0, so there is no step at its edge. A dead zone of 0.15
    // would give (0.5 - 0.15) / 0.85 = 0.41.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 32767, "steer", 1.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, "steer", -1.0f},
        {SDL_CONTROLLER_AXIS_LEFTX, 3000, "steer", 0.0f},  // inside the dead zone: no drift
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, "throttle", 1.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0, "throttle", 0.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384, "brake", 0.41f},
    };
    for (const Case& c : cases) {
        feed(axis(c.axis, c.raw));
        EXPECT_NEAR(input.axis(c.name), c.value, 0.01f) << c.name << " " << c.raw;
    }
    feed(button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_B));
    input.beginFrame();
    EXPECT_TRUE(input.getKeyDown("back"));
}

TEST_F(InputMapperTest, ReleaseAllLetsGoOfKeysAxesAndFingers) {
    feed(key(SDL_KEYDOWN, SDLK_UP));
    feed(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    feed(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    // An empty frame uses up the presses, so the next one shows what `releaseAll` did alone.
    input.beginFrame();
    input.endFrame();
    mapper.releaseAll();
    input.beginFrame();
    EXPECT_FALSE(input.getKey("up"));
    // The release is reported as a normal key up, so code waiting for one still gets it.
    EXPECT_TRUE(input.getKeyUp("up"));
    EXPECT_EQ(input.axis("throttle"), 0.0f);
    EXPECT_TRUE(input.pointersHeld().empty());
    input.endFrame();
    // The finger's later lift is not an Up for a pointer nobody holds.
    feed(finger(SDL_FINGERUP, 3, 0.5f, 0.5f));
    input.beginFrame();
    EXPECT_TRUE(input.pointerEvents().empty());
}

TEST_F(InputMapperTest, WindowEventsAreNotInput) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // False tells the caller that the event is still its own to deal with.
    EXPECT_FALSE(mapper.handle(e));
}

}  // namespace
}  // namespace pv
