// The main menu from the real content folder: the generator's output is what is committed, the
// panels are wired as the menu expects (in process, pressing the scene's own buttons), a paint
// bought and applied in the garage reaches the gameplay buses' shared material, and a headless
// script plays the menu from a fresh store into career level 1's loading bar through the binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Material.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/CustomAds.h"
#include "game/core/Scenes.h"
#include "game/menu/gui.h"
#include "tests/support/Files.h"
#include "tests/support/GeneratedContent.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/RunBinary.h"

namespace pv {
namespace {

namespace fs = std::filesystem;

const std::string kSource = PARVOLO_SOURCE_DIR;
const std::string kContent = kSource + "/content";

using test::readFile;

TEST(MainMenuContent, TheCommittedSceneIsWhatTheGeneratorWrites) {
    EXPECT_EQ(test::expectRegeneratesCommitted("gen_menu.py"), 1);
}

TEST(MainMenuContent, AHeadlessScriptFromAFreshStoreReachesCareerLevelOnesLoadingBar) {
    test::TempDir dir;
    auto r = test::runBinary({"--headless", "--date", "2031-03-01", "--data-dir", dir.path() + "/data",
                              "--script", kSource + "/tests/game/menu/data/fresh_store_to_career.txt"},
                             "env -u PARVOLO_DATA_DIR");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("script: passed"), std::string::npos) << r.output;
}

class MainMenuScene : public ::testing::Test {
  public:
    void open() {
        installContent(app.engine(), kContent);
        app.engine().scenes().loadScene(Scenes::MainMenu);
        app.step(2);
        menu = gui::instance.get();
        ASSERT_NE(menu, nullptr);
    }
    SceneObject& at(const std::string& path) {
        SceneObject* o = app.engine().findPath(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    // Presses the scene's own button, as a tap does.
    void press(const std::string& path) {
        Button* b = at(path).getComponent<Button>();
        ASSERT_NE(b, nullptr) << path;
        ASSERT_TRUE(b->canAct()) << path << " cannot be pressed";
        b->click();
        app.step();
    }
    bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
    PreferenceStore& store() { return app.engine().store(); }
    // Whether a finger at the object's centre lands on it (nothing else drawn over it).
    bool reachable(const std::string& path) {
        return app.engine().system<UiSystem>()->pressReaches(at(path));
    }
    // A finger's tap at the object's centre, through the UI's pointer routing.
    void tap(const std::string& path) {
        auto p = app.engine().system<UiSystem>()->screenPointOf(at(path));
        ASSERT_TRUE(p.has_value()) << path;
        app.engine().input().pointer({PointerEvent::Type::Down, 1, *p});
        app.step();
        app.engine().input().pointer({PointerEvent::Type::Up, 1, *p});
        app.step();
    }

    test::HeadlessApp app;
    gui* menu = nullptr;
};

TEST_F(MainMenuScene, BackButtonsLeadBetweenThePanelsWithTheirPromotions) {
    store().SetInt("Privacy", 1);
    store().SetInt("Cash", 600);
    open();
    EXPECT_FALSE(shown("NoticeCanvas/Privacy"));
    press("MenuCanvas/Main/Play");
    EXPECT_TRUE(shown("MenuCanvas/Garage"));
    press("MenuCanvas/Garage/Next");
    EXPECT_TRUE(shown("MenuCanvas/Modes"));
    EXPECT_FALSE(shown("MenuCanvas/MainPromo")) << "the main page's promotions stay behind";
    app.step();
    EXPECT_TRUE(shown("MenuCanvas/Modes/Promotions/Promo Fire"));
    press("MenuCanvas/Modes/Back");
    EXPECT_TRUE(shown("MenuCanvas/Garage"));
    EXPECT_FALSE(shown("MenuCanvas/Modes"));
    EXPECT_TRUE(shown("MenuCanvas/MainPromo"));
    press("MenuCanvas/Garage/Next");
    press("MenuCanvas/Modes/Career");
    EXPECT_TRUE(shown("MenuCanvas/Career"));
    EXPECT_FALSE(menu->adsScript->rotating());
    press("MenuCanvas/Career/Back");
    EXPECT_TRUE(shown("MenuCanvas/Modes"));
    EXPECT_TRUE(menu->adsScript->rotating());
    // The parking mode is bought through the button inside its lock mark, then opens its levels.
    press("MenuCanvas/Modes/Parking/Lock/Unlock");
    EXPECT_EQ(store().GetInt("Cash"), 100);
    EXPECT_FALSE(shown("MenuCanvas/Modes/Parking/Lock"));
    press("MenuCanvas/Modes/Parking");
    EXPECT_TRUE(shown("MenuCanvas/Parking"));
    press("MenuCanvas/Parking/Back");
    EXPECT_TRUE(shown("MenuCanvas/Modes"));
    // Free ride costs the same and there is not enough left.
    press("MenuCanvas/Modes/FreeRide/Lock/Unlock");
    EXPECT_TRUE(shown("NoticeCanvas/NotEnough"));
    press("NoticeCanvas/NotEnough/Card/Ok");
    EXPECT_FALSE(shown("NoticeCanvas/NotEnough"));
    press("MenuCanvas/Modes/Back");
    press("MenuCanvas/Garage/Back");
    EXPECT_TRUE(shown("MenuCanvas/Main"));
}

// Each panel shows over what the player came from: the no-internet notice over the privacy card
// whose link asked for it, the quit panel over the privacy notice when the back key opens it, and
// the open settings card over the whole menu, which cannot be pressed under it.
// The main panel at the screen shapes players hold: every element inside the window and none over
// another (a wide phone once put PLAY over the tagline and the promotion card over FREE +100).
TEST_F(MainMenuScene, TheMainPanelFitsEveryPhoneShapeWithNothingOverAnything) {
    struct Box {
        float x0, y0, x1, y1;
    };
    auto boxOf = [&](const std::string& path) {
        auto* rt = at(path).getComponent<RectTransform>();
        EXPECT_NE(rt, nullptr) << path;
        auto corners = rt ? rt->windowCorners() : std::nullopt;
        EXPECT_TRUE(corners.has_value()) << path;
        Box b{1e9f, 1e9f, -1e9f, -1e9f};
        for (Vector2 c : corners.value_or(std::array<Vector2, 4>{}))
            b = {std::min(b.x0, c.x), std::min(b.y0, c.y), std::max(b.x1, c.x), std::max(b.y1, c.y)};
        return b;
    };
    store().SetInt("Privacy", 1);
    // The name and the tagline are one block (their text boxes touch by design).
    const std::vector<std::string> fixed = {
        "MenuCanvas/Main/Brand",          "MenuCanvas/Main/Play",      "MenuCanvas/Main/Garage",
        "MenuCanvas/Main/FreeCash",       "MenuCanvas/Main/Side/Settings", "MenuCanvas/Main/Side/Share",
        "MenuCanvas/Main/Side/Gift",      "MenuCanvas/Main/Side/MoreGames", "MenuCanvas/Main/Side/Exit",
        "MenuCanvas/TopBar"};
    struct Shape {
        const char* name;
        int w, h;
    };
    const Shape shapes[] = {{"16:9", 1280, 720}, {"19.5:9", 1560, 720}, {"19.5:9 phone", 2340, 1080},
                            {"20:9", 2400, 1080}, {"4:3", 1024, 768},    {"16:10", 1280, 800}};
    for (Shape shape : shapes) {
        SCOPED_TRACE(shape.name);
        app.engine().setScreenSize(shape.w, shape.h);
        open();
        std::vector<std::string> paths = fixed;
        for (const char* promo : {"Promo Trucks", "Promo Taxi", "Promo Rail"}) {
            const std::string card = std::string("MenuCanvas/MainPromo/") + promo;
            if (shown(card)) paths.push_back(card);
        }
        ASSERT_GT(paths.size(), fixed.size()) << "no promotion card is shown";
        std::vector<Box> boxes;
        for (const auto& p : paths) boxes.push_back(boxOf(p));
        for (size_t i = 0; i < boxes.size(); ++i) {
            const Box& a = boxes[i];
            EXPECT_TRUE(a.x0 >= -0.5f && a.y0 >= -0.5f && a.x1 <= shape.w + 0.5f && a.y1 <= shape.h + 0.5f)
                << paths[i] << " leaves the window";
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const Box& b = boxes[j];
                const bool apart =
                    a.x1 <= b.x0 + 0.5f || b.x1 <= a.x0 + 0.5f || a.y1 <= b.y0 + 0.5f || b.y1 <= a.y0 + 0.5f;
                EXPECT_TRUE(apart) << paths[i] << " and " << paths[j] << " overlap";
            }
        }
    }
}

TEST_F(MainMenuScene, PanelsStackInTheOrderThePlayerNeeds) {
    struct Case {
        const char* what;
        bool privacyAccepted;
        std::function<void(MainMenuScene&)> act;
        const char* onTop;   // shown, and a tap at its centre lands on it
        const char* hidden;  // under it: a tap at its centre does not land on it (null: none)
    };
    const Case cases[] = {
        {"the privacy policy link offline", false,
         [](MainMenuScene& t) {
             t.app.engine().application().internetReachability = NetworkReachability::NotReachable;
             t.tap("NoticeCanvas/Privacy/Card/Policy");
         },
         "NoticeCanvas/NoInternet", nullptr},
        {"the back key on the privacy notice", false,
         [](MainMenuScene& t) {
             t.app.engine().input().keyDown("back");
             t.app.step();
             t.app.engine().input().keyUp("back");
             t.app.step();
         },
         "NoticeCanvas/Quit/Card/No", "NoticeCanvas/Privacy/Card/Accept"},
        {"the back key over the settings card", true,
         [](MainMenuScene& t) {
             t.tap("MenuCanvas/Main/Side/Settings");
             t.app.engine().input().keyDown("back");
             t.app.step();
             t.app.engine().input().keyUp("back");
             t.app.step();
         },
         "NoticeCanvas/Quit/Card/No", "VolumeSliders/Card/Close"},
        {"the settings card", true, [](MainMenuScene& t) { t.tap("MenuCanvas/Main/Side/Settings"); },
         "VolumeSliders/Card/Close", "MenuCanvas/Main/Play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::HeadlessApp fresh;
        std::swap(app, fresh);
        if (c.privacyAccepted) store().SetInt("Privacy", 1);
        open();
        c.act(*this);
        EXPECT_TRUE(shown(c.onTop));
        EXPECT_TRUE(reachable(c.onTop)) << c.onTop << " is drawn over";
        if (c.hidden) {
            EXPECT_FALSE(reachable(c.hidden)) << c.hidden << " can still be pressed";
        }
    }
    // Under the open settings card the play button does nothing.
    tap("MenuCanvas/Main/Play");
    EXPECT_FALSE(shown("MenuCanvas/Garage"));
    tap("VolumeSliders/Card/Close");
    EXPECT_FALSE(shown("VolumeSliders/Card"));
    tap("MenuCanvas/Main/Play");
    EXPECT_TRUE(shown("MenuCanvas/Garage"));
}

// The control scheme and the steering sensitivity are chosen in the menu's settings, stored, and
// shown again when the menu opens.
TEST_F(MainMenuScene, TheSettingsCardChoosesTheControlSchemeAndTheSteeringSensitivity) {
    store().SetInt("Privacy", 1);
    open();
    tap("MenuCanvas/Main/Side/Settings");
    EXPECT_TRUE(shown("VolumeSliders/Card/Wheel/Selected")) << "the wheel until a choice is made";
    EXPECT_FALSE(shown("VolumeSliders/Card/Arrows/Selected"));
    Slider* steering = at("VolumeSliders/Card/SteeringSlider").getComponent<Slider>();
    EXPECT_FLOAT_EQ(steering->value(), 1.0f);
    tap("VolumeSliders/Card/Arrows");
    EXPECT_EQ(store().GetInt("control"), 2);
    EXPECT_TRUE(shown("VolumeSliders/Card/Arrows/Selected"));
    EXPECT_FALSE(shown("VolumeSliders/Card/Wheel/Selected"));
    steering->setValue(1.6f);
    app.step();
    EXPECT_FLOAT_EQ(store().GetFloat("sensitivity"), 1.6f);

    test::HeadlessApp again;
    again.engine().store().SetInt("Privacy", 1);
    again.engine().store().SetInt("control", 2);
    again.engine().store().SetFloat("sensitivity", 1.6f);
    std::swap(app, again);
    open();
    tap("MenuCanvas/Main/Side/Settings");
    app.step();  // the card's first frame
    EXPECT_FLOAT_EQ(at("VolumeSliders/Card/SteeringSlider").getComponent<Slider>()->value(), 1.6f);
    EXPECT_TRUE(shown("VolumeSliders/Card/Arrows/Selected"));
    EXPECT_FALSE(shown("VolumeSliders/Card/Wheel/Selected"));
}

TEST_F(MainMenuScene, AQualityToggleSetsTheLevelAndTheMenuAppliesTheStoredOneWhenItOpens) {
    store().SetInt("Privacy", 1);
    store().SetInt("quality", 2);
    open();
    EXPECT_EQ(app.engine().application().quality.level(), 3) << "the stored choice is applied at menu start";
    press("MenuCanvas/Main/Side/Settings");
    EXPECT_TRUE(shown("VolumeSliders/Card"));
    Toggle* medium = at("VolumeSliders/Card/Quality/Medium").getComponent<Toggle>();
    medium->onPointerClick({});
    app.step();
    EXPECT_EQ(store().GetInt("quality"), 1);
    EXPECT_EQ(app.engine().application().quality.level(), 2);
    EXPECT_TRUE(medium->isOn());
    EXPECT_FALSE(at("VolumeSliders/Card/Quality/High").getComponent<Toggle>()->isOn());
    EXPECT_FALSE(at("VolumeSliders/Card/Quality/Low").getComponent<Toggle>()->isOn());
}

TEST_F(MainMenuScene, ThePaintChosenInTheGarageIsOnTheGameplayBusesMaterial) {
    store().SetInt("Privacy", 1);
    store().SetInt("Cash", 250);
    open();
    press("MenuCanvas/Main/Garage");
    press("MenuCanvas/Garage/Paints/Rows/Paints0/Red/Lock");
    EXPECT_EQ(store().GetInt("red"), 1);
    EXPECT_EQ(store().GetInt("Cash"), 50);
    EXPECT_FALSE(shown("MenuCanvas/Garage/Paints/Rows/Paints0/Red/Lock"));
    press("MenuCanvas/Garage/Paints/Rows/Paints0/Red");
    MaterialPtr body = MaterialLibrary::find("BusPaint0");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mainTexture, menu->car_1[0]);
    EXPECT_EQ(MaterialLibrary::find("BusPaint0Doors")->mainTexture, menu->car_1[0]);

    // A gameplay scene describing the bus material as the menu does gets the painted one.
    nlohmann::json described = {
        {"name", "BusPaint0"},
        {"mainTexture",
         {{"texture", "paint"}, {"base", "#1f5fc8"}, {"stripe", "#f0f0f0"}, {"pattern", "stripe"}}}};
    EXPECT_EQ(MaterialLibrary::get(described)->mainTexture, menu->car_1[0]);
    // Blue is bus 0's free paint and the material's own texture: tapping it paints the bus back.
    press("MenuCanvas/Garage/Paints/Rows/Paints0/Blue");
    EXPECT_EQ(body->mainTexture, Assets::texture(described["mainTexture"]));
}

// The gameplay buses (when their prefabs exist) use the garage's materials by the same names and
// descriptions, so a paint carries over whichever scene defines the material first.
TEST(MainMenuContent, TheGameplayBusPrefabsDescribeTheGaragesMaterialsAlike) {
    nlohmann::json scene = nlohmann::json::parse(readFile(kContent + "/scenes/MainMenu.json"));
    nlohmann::json garage;
    for (const auto& o : scene["objects"])
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("component", "") == "gui") garage = c;
    ASSERT_FALSE(garage.is_null());
    std::map<std::string, nlohmann::json> ours = {{"BusPaint0", garage["car_mat1"][0]},
                                                  {"BusPaint1", garage["car_mat2"]},
                                                  {"BusPaint2", garage["car_mat3"]}};
    int compared = 0;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            if (auto m = j.find("sharedMaterial"); m != j.end() && m->is_object()) {
                auto it = ours.find(m->value("name", ""));
                if (it != ours.end()) {
                    EXPECT_EQ(*m, it->second) << it->first;
                    ++compared;
                }
            }
            for (const auto& [k, v] : j.items()) walk(v);
        } else if (j.is_array()) {
            for (const auto& v : j) walk(v);
        }
    };
    for (const auto& entry : fs::directory_iterator(kContent + "/prefabs"))
        if (entry.path().extension() == ".json") walk(nlohmann::json::parse(readFile(entry.path())));
    if (compared == 0) GTEST_SKIP() << "no gameplay bus prefab describes a bus material yet";
}

}  // namespace
}  // namespace pv
