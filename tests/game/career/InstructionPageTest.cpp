// The instruction page covers the driving controls at the start of every career level, so it
// holds the level while it is up: the countdown does not move, no key or pad drives the bus, and
// the thief, the vans, the runaway and the rivals wait for the player. Closing it starts the
// countdown and gives the bus its controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "tests/game/career/CareerScene.h"

namespace pv::test {
namespace {

class InstructionPage : public CareerScene {
  public:
    SceneObject& bus() { return *app.engine().findWithTag("Player"); }
    void holdEveryDrivingInput(bool held) {
        Input& in = app.engine().input();
        if (held) {
            in.keyDown("up");
            in.keyDown("right");
        } else {
            in.keyUp("up");
            in.keyUp("right");
        }
        in.setAxis("throttle", held ? 1 : 0);
        in.setAxis("steer", held ? 1 : 0);
    }
};

TEST_F(InstructionPage, HoldsTheLevelWhileItIsUpAndClosingItStartsTheDrive) {
    struct Case {
        int level;
        std::vector<const char*> waiting;  // what must not set off while the page is up
    };
    const Case cases[] = {
        {1, {}},
        {2, {}},
        {3, {}},
        {4, {"Level04/Thief"}},
        {5, {"Level05/Van1", "Level05/Van2"}},
        {6, {"Level06/Runaway"}},
        {7, {"Level07/Rival0", "Level07/Rival1"}},
        {8, {}},
        {9, {}},
        {10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        HeadlessApp fresh;
        std::swap(app, fresh);
        load(c.level);
        app.step();
        ASSERT_TRUE(shown("Panels/Instructions"));
        Vector3 busAt = bus().transform().position();
        std::vector<Vector3> waitingAt;
        for (const char* path : c.waiting) {
            ASSERT_NE(find(path), nullptr) << path;
            waitingAt.push_back(find(path)->transform().position());
        }

        // A slow reader with a key and the pad held all the while.
        holdEveryDrivingInput(true);
        app.run(12);
        EXPECT_TRUE(shown("Panels/Instructions"));
        EXPECT_FALSE(shown("vico_Canvas")) << "no driving controls under the page";
        EXPECT_EQ(countdownFill(), 0) << "the countdown ran behind the page";
        EXPECT_LT(Vector3::distance(bus().transform().position(), busAt), 0.2f) << "the bus moved";
        for (size_t i = 0; i < c.waiting.size(); ++i)
            EXPECT_LT(Vector3::distance(find(c.waiting[i])->transform().position(), waitingAt[i]), 0.1f)
                << c.waiting[i] << " set off behind the page";
        EXPECT_TRUE(gm->running());

        start();
        app.run(2);
        EXPECT_FALSE(shown("Panels/Instructions"));
        EXPECT_TRUE(shown("vico_Canvas"));
        EXPECT_GT(countdownFill(), 0) << "the countdown starts with the drive";
        EXPECT_GT(Vector3::distance(bus().transform().position(), busAt), 0.5f) << "the held key drives";
        holdEveryDrivingInput(false);
    }
}

}  // namespace
}  // namespace pv
