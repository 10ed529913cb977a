/*
 * Checks web addresses and hands them to an installed opener, starts external programs, and keeps
 * the quality level in range. openURL validates first, then records the address, then calls the
 * opener if there is one. The system opener goes through startProgram, which returns as soon as
 * the child is launched.
 */
#include "engine/platform/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace pv {

QualitySettings::QualitySettings() : names_{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"} {}

void QualitySettings::setQualityLevel(int level, bool expensive) {
    // Out-of-range levels are clamped, so with six names 9 becomes 5 and -1 becomes 0. The
    // listener gets the clamped level, even when it is unchanged.
    if (level < 0) level = 0;
    if (level >= int(names_.size())) level = int(names_.size()) - 1;
    level_ = level;
    if (listener_) listener_(level, expensive);
}

bool Application::isSafeUrl(const std::string& url) {
    if (url.size() > 2048) return false;
    std::string lower;
    // Eight characters cover the longer prefix. The cast is needed because tolower is undefined
    // for negative char values.
    for (char c : url.substr(0, 8)) lower += char(std::tolower(static_cast<unsigned char>(c)));
    size_t hostStart;
    if (lower.rfind("https://", 0) == 0) hostStart = 8;
    else if (lower.rfind("http://", 0) == 0) hostStart = 7;
    else return false;
    if (url.size() <= hostStart) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool Application::openURL(const std::string& url) {
    if (!isSafeUrl(url)) {
        log_.warning("openURL ignored an address that is not a plain http or https link");
        return false;
    }
    // Recorded before the launch, so addresses whose opener fails are listed too.
    opened_.push_back(url);
    if (!opener_) return true;
    bool ok = opener_->open(url);
    if (!ok) log_.warning("could not start the web browser for " + url);
    return ok;
}

bool startProgram(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    // posix_spawnp takes non-const char pointers, hence the copy. args must not change once argv
    // points into its strings.
    std::vector<std::string> args = words;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Reaped off the calling thread, however long the program stays open (a browser, a composer),
    // so that no finished child is left behind as a zombie.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait before the child ends, so only EINTR retries.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

namespace {
class SpawnOpener : public UrlOpener {
public:
    bool open(const std::string& url) override { return startProgram({"xdg-open", url}); }
};
}  // namespace

UrlOpener& systemUrlOpener() {
    static SpawnOpener o;
    return o;
}

}  // namespace pv
