#pragma once
// The menu's daily gift: one cash gift per calendar day, 100 on the first day of a streak up to 500
// on the fifth, then the cycle starts over; a missed day starts the streak again at the first day.
// The panel of day slots opens by itself 3 s after the menu opens when today's gift is waiting.
//
// The date of the last claim is saved as an ISO date ("2025-03-01") and compared as a whole date:
// a claim from an earlier year is neither today nor yesterday, and before the first claim the gift
// is offered on any day. A saved date that cannot be read counts as no claim yet.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/Clock.h"

namespace pv {

class SceneObject;
class dailybonus;

class dailygiftcontroller : public Component {
  public:
    Ref<SceneObject> rewardPanel;
    // When the last gift was claimed; before any claim the earliest date (1 January of year 1).
    LocalDateTime lastgiftdatetime = earliest();
    int dayscount = 0;
    std::string daytext = "DAY";
    std::function<void(int)> onuserwantgift;
    std::vector<Ref<dailybonus>> items;

    static constexpr int kCycleDays = 5;
    static LocalDateTime earliest() { return LocalDateTime{LocalDate{1, 1, 1}, 0, 0, 0}; }

    void onLoad() override;
    void onStart() override;

    void load();
    void daily();
    void MyStart(std::function<void(int)> callback, int maxdayscount);
    void setinfos();
    void GetGift();
    void save();

    bool giftAvailable() const { return canusergetgift; }
    int cycleLength() const { return maxdaycount; }

  private:
    Sequence onetime();

    int maxdaycount = 0;
    bool canusergetgift = false;
};

}  // namespace pv
