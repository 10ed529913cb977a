// Key edges and held pointers, as the frame sees them.
#include <gtest/gtest.h>

#include "engine/platform/Input.h"

namespace pv {
namespace {

TEST(InputTest, KeyEdgesLastOneFrame) {
    Input in;
    // The event arrives before beginFrame and is seen by the frame that this call opens.
    in.keyDown("back");
    in.beginFrame();
    EXPECT_TRUE(in.getKeyDown("back"));
    EXPECT_TRUE(in.getKey("back"));
    in.endFrame();
    in.beginFrame();
    // No new event came in, so the edge is gone while the key still counts as held.
    EXPECT_FALSE(in.getKeyDown("back"));
    EXPECT_TRUE(in.getKey("back"));
    in.keyUp("back");
    in.endFrame();
    in.beginFrame();
    EXPECT_TRUE(in.getKeyUp("back"));
    EXPECT_FALSE(in.getKey("back"));
}

TEST(InputTest, OnlyPressedPointersAreHeld) {
    Input in;
    in.pointer({PointerEvent::Type::Move, 0, {10, 10}});  // a hovering mouse
    in.beginFrame();
    EXPECT_TRUE(in.pointersHeld().empty());
    in.endFrame();
    in.pointer({PointerEvent::Type::Down, 1, {5, 5}});
    // Down and Move fall in the same frame; the held position is the last one, (7, 9), not where
    // the press began.
    in.pointer({PointerEvent::Type::Move, 1, {7, 9}});
    in.beginFrame();
    ASSERT_EQ(in.pointersHeld().count(1), 1u);
    EXPECT_EQ(in.pointersHeld().at(1), Vector2(7, 9));
    in.endFrame();
    in.pointer({PointerEvent::Type::Up, 1, {7, 9}});
    in.beginFrame();
    EXPECT_TRUE(in.pointersHeld().empty());
}

}  // namespace
}  // namespace pv
