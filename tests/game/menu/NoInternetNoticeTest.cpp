// The no-internet notice shows over the panel whose link asked for it, in the gameplay scenes as
// on the menu: a player offline who taps "More games" on the career's pause panel or on parking's
// complete panel sees the whole notice, drawn above the panel and reachable by a finger.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Scenes.h"
#include "tests/support/HeadlessApp.h"

namespace pv {
namespace {

const std::string kContent = std::string(PARVOLO_SOURCE_DIR) + "/content";

TEST(NoInternetNotice, ShowsOverThePanelThatAskedForIt) {
    struct Case {
        const char* scene;
        const char* panel;  // shown first, as play shows it
        const char* link;
    };
    const Case cases[] = {
        {Scenes::Career, "Panels/Pause", "Panels/Pause/Card/MoreGames"},
        {Scenes::Parking, "Panels/Complete", "Panels/Complete/Card/MoreGames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        test::HeadlessApp app;
        installContent(app.engine(), kContent);
        app.engine().store().SetInt("Level", 1);
        app.engine().store().SetInt("Parking", 1);
        app.engine().scenes().loadScene(c.scene);
        app.run(1);
        ASSERT_EQ(app.engine().scenes().activeSceneName(), c.scene);
        app.engine().findPath(c.panel)->setActive(true);
        app.step();
        app.engine().application().internetReachability = NetworkReachability::NotReachable;

        UiSystem& ui = *app.engine().system<UiSystem>();
        auto p = ui.screenPointOf(*app.engine().findPath(c.link));
        ASSERT_TRUE(p.has_value());
        app.engine().input().pointer({PointerEvent::Type::Down, 1, *p});
        app.step();
        app.engine().input().pointer({PointerEvent::Type::Up, 1, *p});
        app.step();

        SceneObject& notice = *app.engine().findPath("Panels/NoInternet");
        EXPECT_TRUE(notice.activeInHierarchy());
        EXPECT_TRUE(ui.pressReaches(notice)) << "the notice is drawn under something";
        EXPECT_TRUE(app.engine().findPath(c.panel)->activeInHierarchy()) << "the panel stays under it";
    }
}

}  // namespace
}  // namespace pv
