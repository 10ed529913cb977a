/*
 * Logs each share request, then passes it to the one process-wide handler, turning whatever that
 * throws into false.
 */
#include "packages/share/ShareBridge.h"

#include <exception>

#include "engine/core/Log.h"

namespace pv {

namespace {
ShareBridge::Handler& handler() {
    static ShareBridge::Handler h;
    return h;
}
// One log line per request, whatever the text holds.
std::string oneLine(const std::string& s) {
    std::string out = s;
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative, fall
    // below 0x20 and be blanked, losing accented letters.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    return out;
}
}  // namespace

void ShareBridge::setHandler(Handler h) { handler() = std::move(h); }
bool ShareBridge::hasHandler() { return bool(handler()); }

bool ShareBridge::share(Log& log, const std::string& subject, const std::string& text) {
    log.info("Share: \"" + oneLine(subject) + "\" " + oneLine(text));
    if (!handler()) return true;
    try {
        return handler()({subject, text});
    } catch (const std::exception& e) {
        log.debug(std::string("Share failed: ") + e.what());
    } catch (...) {
        log.debug("Share failed");
    }
    return false;
}

}  // namespace pv
