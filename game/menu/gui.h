#pragma once
// The main menu's controller: the privacy notice on first use, the level buttons unlocked from the
// saved progress, the way from the main panel through the garage and the mode panel to a level and
// the loading bar, buying the parking and free-ride modes, the quality choice, the quit panel on the
// back key, web pages and the menu's ads. It also runs the garage: the three buses, buying buses
// and paints, and painting a bus.
//
// Shared bus materials. A paint is put on the bus's shared material, so every scene that draws the
// bus with that material shows it for the rest of the run (the next run starts from the material's
// own texture, the bus's free paint). Gameplay scenes draw bus k with the material "BusPaint<k>",
// described exactly as the menu does (see docs/scene-format.md, "Shared materials"):
//   "BusPaint0"      bus 0 (city bus, free paint blue), and "BusPaint0Doors" for its door leaves
//                    when they are separate objects; the garage paints both
//   "BusPaint1"      bus 1 (double-decker, free paint green)
//   "BusPaint2"      bus 2 (coach, free paint red)
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/TextureData.h"
#include "game/core/AdEntryPoints.h"
#include "game/core/Keys.h"

namespace pv {

class SceneObject;
class Transform;
class Button;
class Toggle;
class Slider;
class Text;
class Camera;
class CustomAds;
class TouchOrbit;

class gui : public Component {
  public:
    // The live menu controller, and the run's flags (kept across scene loads).
    static Ref<gui> instance;
    static bool& showrewarded;  // the menu's rewarded video pays 100 cash when earned
    static bool adsInit;        // the banner has been created in this run

    // Panels and notices
    Ref<SceneObject> MainMenu_Panel, Garrage_Panel, Mode_panel, level_Panel, Parking_panel, Loading_Bar, quit,
        PrivacyPanel, NoInternet, NotEnoughPanel;
    Ref<Toggle> privacytogle;
    Ref<Button> Privacybtn;
    // Level buttons (element k is level k + 1) and their lock marks
    Array<Ref<Button>> level;
    Array<Ref<SceneObject>> Locked;
    Array<Ref<Button>> levelparking;
    Array<Ref<SceneObject>> Locked_Parking;
    Array<Ref<Text>> Cash;
    // Modes for sale
    Ref<Button> ParkingButton;
    Ref<SceneObject> lockedParkingButton;
    Ref<Button> FreeButton;
    Ref<SceneObject> lockedFreeButton;
    Ref<Toggle> gualitylow, gualitymedium, gualityhigh;
    // Promotion panels
    Ref<CustomAds> adsScript;
    Array<Ref<SceneObject>> MainAds, ModeAds;

    // Garage
    Array<Ref<SceneObject>> Car;
    Ref<Camera> cam;
    Ref<Transform> campPosition;
    Ref<SceneObject> Lock, unlock, buybtn, GarageNextbtn, textcar1, textcar2;
    Ref<Slider> slider_speed, slider_brake, slider_control;
    Ref<SceneObject> color1, color2, color3;
    Ref<SceneObject> lockredimage, lockgreenimage, lockpurpleimage, lockwhiteimage, lockyellowimage;
    Ref<SceneObject> lockredimage_1, lockblueimage_1, lockpurpleimage_1, lockwhiteimage_1, lockyellowimage_1;
    Ref<SceneObject> lockgreenimage_2, lockblueimage_2, lockpurpleimage_2, lockwhiteimage_2,
        lockyellowimage_2;
    Array<MaterialPtr> car_mat1;
    MaterialPtr car_mat2, car_mat3;
    Array<TexturePtr> car_1, car_2, car_3;

    void onLoad() override;
    void onStart() override;
    void update() override;

    // Menu flow
    void next();
    void SelectCareer();
    void SelectParking();
    void SelectModern();
    void SelectLevel(int level);
    void SelectParkingLevel(int level);
    void AdsBackStop();
    void BuyParkingMode();
    void BuyFreeMode();
    void qualitysettinglow();
    void qualitysettingmedium();
    void qualitysettinghigh();
    void Acceptprivacytoggle();
    void Acceptprivacy();
    void openurl(const std::string& url);
    void showAD();
    void showADVidra();
    void reardedvideo();
    void OffIntrnetPanel();
    void yesQuit();
    void unlocklevel();
    void instializaunlock();

    // Garage
    void OnGarrage();
    void OnGarrageBack();
    void CarChangeNext();
    void CarChangePrevious();
    void Buycar();
    void buy_colorred();
    void buy_colorgreen();
    void buy_colorblue();
    void buy_coloryellow();
    void buy_colorwhite();
    void buy_colorpurple();
    void red();
    void green();
    void blue();
    void yellow();
    void white();
    void purple();

    // The bus shown in the garage (tests, the inspector).
    int shownBus() const { return i; }

  private:
    // Runs the online action when the device is online; otherwise shows the notice for 1 s.
    bool online();
    void garageStep();
    void showOnly(int bus);
    void buyMode(const IntKey& key, int price, Ref<SceneObject>& lockMark, Ref<Button>& button);
    void setQuality(int choice);
    void buyPaint(Keys::Paint paint);
    void applyPaint(Keys::Paint paint);
    Ref<SceneObject>& paintLock(int bus, Keys::Paint paint);
    TouchOrbit& orbit() const;

    int i = 0;  // the bus shown in the garage
};

}  // namespace pv
