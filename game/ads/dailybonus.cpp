/*
 * Fills one day slot when its controller hands it new labels and a state, and passes a press of
 * the claim button back to that controller. Each state sets all three parts, so a slot can go from
 * any state to any other.
 */
#include "game/ads/dailybonus.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/ads/dailygiftcontroller.h"

namespace pv {

PV_COMPONENT(dailybonus) {
    t.optionalField("controller", &dailybonus::controller)
        .field("day", &dailybonus::day)
        .field("giftinfo", &dailybonus::giftinfo)
        .field("giftedpanel", &dailybonus::giftedpanel)
        .field("getgiftbutton", &dailybonus::getgiftbutton)
        .op("status0", &dailybonus::status0)
        .op("status1", &dailybonus::status1)
        .op("status2", &dailybonus::status2)
        .op("onclickgetgift", &dailybonus::onclickgetgift);
}

void dailybonus::setinfo(dailygiftcontroller* owner, const std::string& daytext, const std::string& gifttext,
                         int status) {
    controller = owner;
    day->text = daytext;
    giftinfo->text = gifttext;
    switch (status) {
        case 0:
            status0();
            break;
        case 1:
            status1();
            break;
        case 2:
            status2();
            break;
        // Another status still changes the labels but leaves the three state parts as they were.
        default:
            break;
    }
}

void dailybonus::status0() {
    giftedpanel->setActive(false);
    giftinfo->setEnabled(true);
    getgiftbutton->setActive(false);
}

void dailybonus::status1() {
    giftedpanel->setActive(false);
    giftinfo->setEnabled(true);
    getgiftbutton->setActive(true);
}

void dailybonus::status2() {
    giftedpanel->setActive(true);
    giftinfo->setEnabled(false);
    getgiftbutton->setActive(false);
}

void dailybonus::onclickgetgift() {
    // Needs a controller, which setinfo stores; the controller refreshes its slots before this
    // call returns.
    controller->GetGift();
}

}  // namespace pv
