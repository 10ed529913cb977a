#pragma once
// The menu's share button: hands the platform a plain-text send request whose subject is the
// game's title and whose text is the game's store page address (a setting). Where nothing takes
// the request, nothing visible happens.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace pv {

struct ShareRequest;

class nativesharing : public Component {
  public:
    std::string subject = "Parvolo";
    std::string body = "https://parvolo.example.org/store/parvolo";  // the store page

    void shareText();
};

// The desktop player's share handler: opens the system's e-mail composer (`xdg-email`) with the
// subject and text as separate arguments, no shell in between. False when it cannot be started.
bool shareByEmail(const ShareRequest& request);
// The argument list shareByEmail starts (tests).
std::vector<std::string> emailArguments(const ShareRequest& request);

}  // namespace pv
