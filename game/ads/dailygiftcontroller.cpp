/*
 * Decides on load whether today's gift can be taken, shows that in the day slots, and on a claim
 * pays it, moves the streak on and saves. onLoad reads the saved state and collects the slots
 * before it runs daily, since MyStart judges the saved date and draws the slots. GetGift and
 * setinfos both work from dayscount, the zero-based day of the streak, and canusergetgift.
 */
#include "game/ads/dailygiftcontroller.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/ads/dailybonus.h"
#include "game/core/Keys.h"
#include "game/core/Progression.h"

namespace pv {

PV_COMPONENT(dailygiftcontroller) {
    t.field("rewardPanel", &dailygiftcontroller::rewardPanel)
        .field("dayscount", &dailygiftcontroller::dayscount)
        .field("daytext", &dailygiftcontroller::daytext)
        .op("GetGift", &dailygiftcontroller::GetGift)
        .op("setinfos", &dailygiftcontroller::setinfos)
        .op("save", &dailygiftcontroller::save);
}

void dailygiftcontroller::onLoad() {
    load();
    items.clear();
    for (dailybonus* slot : gameObject().getComponentsInChildren<dailybonus>()) items.emplace_back(slot);
    daily();
}

void dailygiftcontroller::onStart() {
    startSequence(onetime());
}

Sequence dailygiftcontroller::onetime() {
    co_await waitSeconds(3);
    if (canusergetgift) rewardPanel->setActive(true);
}

void dailygiftcontroller::load() {
    dayscount = Keys::dayscount.get(*this);
    if (!Keys::lastgiftdatetime.exists(store())) return;
    LocalDate date;
    if (LocalDate::parseIso(Keys::lastgiftdatetime.get(store()), date)) {
        lastgiftdatetime = LocalDateTime{date, 0, 0, 0};
    } else {
        // Unreadable (edited by hand, or written by an old build): as if no gift was ever taken.
        log().debug("daily gift: the saved date of the last gift cannot be read; treated as none");
    }
}

void dailygiftcontroller::daily() {
    MyStart(
        [this](int day) {
            if (int cash = Progression::dailyGiftCash(day); cash > 0)
                Progression::earnCash(store(), cash, &log());
        },
        kCycleDays);
}

void dailygiftcontroller::MyStart(std::function<void(int)> callback, int maxdayscount) {
    // A null callback keeps the one set before, so a call can change the cycle length and judge
    // the date again without replacing the payout.
    if (callback) onuserwantgift = std::move(callback);
    maxdaycount = maxdayscount;
    LocalDate today = engine().clock().now().date;
    if (today.addDays(-1) == lastgiftdatetime.date) {
        canusergetgift = true;  // claimed yesterday: the streak goes on
    } else if (today == lastgiftdatetime.date) {
        canusergetgift = false;  // claimed today already
    } else {
        dayscount = 0;  // a day was missed (or never claimed): the streak starts over
        canusergetgift = true;
    }
    setinfos();
}

void dailygiftcontroller::setinfos() {
    for (size_t k = 1; k <= items.size(); ++k) {
        int day = int(k) - 1;
        // With dayscount 2 and a gift waiting, slots 1 and 2 are claimed, slot 3 is claimable and
        // the rest upcoming; once it is taken, dayscount 3 makes slot 3 claimed and slot 4
        // upcoming.
        int status = day == dayscount && canusergetgift ? 1 : day < dayscount ? 2 : 0;
        std::string dayLabel = daytext + " " + std::to_string(k);
        std::string giftLabel = std::to_string(100 * k) + "Coins" + " ";
        items[k - 1]->setinfo(this, dayLabel, giftLabel, status);
    }
}

void dailygiftcontroller::GetGift() {
    if (canusergetgift) {
        if (onuserwantgift) onuserwantgift(dayscount);
        // Comes after the callback, which needs the day being claimed. In a cycle of 5, day 4
        // wraps to 0, so after the fifth claim the slots all show as upcoming.
        dayscount = dayscount + 1 == maxdaycount ? 0 : dayscount + 1;
        lastgiftdatetime = engine().clock().now();
        canusergetgift = false;
    }
    save();
    setinfos();
}

void dailygiftcontroller::save() {
    Keys::dayscount.set(store(), dayscount);
    Keys::lastgiftdatetime.set(store(), lastgiftdatetime.date.iso());
}

}  // namespace pv
