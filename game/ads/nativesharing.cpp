#include "game/ads/nativesharing.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "packages/share/ShareBridge.h"

namespace pv {

PV_COMPONENT(nativesharing) {
    t.field("subject", &nativesharing::subject)
        .field("body", &nativesharing::body)
        .op("shareText", &nativesharing::shareText);
}

void nativesharing::shareText() {
    // A platform without a taker (or one that refuses) is not the player's business.
    guarded([&] { ShareBridge::share(log(), subject, body); });
}

std::vector<std::string> emailArguments(const ShareRequest& request) {
    // Options and values are separate words, so a value that starts with "-" stays a value.
    return {"xdg-email", "--utf8", "--subject", request.subject, "--body", request.text};
}

bool shareByEmail(const ShareRequest& request) { return startProgram(emailArguments(request)); }

}  // namespace pv
