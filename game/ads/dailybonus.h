#pragma once
// One day slot of the daily-gift panel: its day and gift labels and one of three states, upcoming
// (0), claimable (1, the claim button shows) and claimed (2, the claimed mark shows and the gift
// label is switched off).
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace pv {

class SceneObject;
class Text;
class dailygiftcontroller;

class dailybonus : public Component {
  public:
    Ref<dailygiftcontroller> controller;
    Ref<Text> day;
    Ref<Text> giftinfo;
    Ref<SceneObject> giftedpanel;
    Ref<SceneObject> getgiftbutton;

    void setinfo(dailygiftcontroller* owner, const std::string& daytext, const std::string& gifttext,
                 int status);
    void status0();
    void status1();
    void status2();
    void onclickgetgift();
};

}  // namespace pv
