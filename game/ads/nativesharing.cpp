#include "game/ads/nativesharing.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "packages/share/ShareBridge.h"

extern char** environ;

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

bool shareByEmail(const ShareRequest& request) {
    std::vector<std::string> args = emailArguments(request);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Reaped off the main thread: the composer may stay open for as long as the player likes.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace pv
