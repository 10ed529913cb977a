#pragma once
// The device as the game sees it: internet reachability, opening web pages, quitting, the target
// frame rate and the quality levels.
#include <functional>
#include <string>
#include <vector>

namespace pv {

class Log;

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// Starts the system's opener for an address that already passed validation.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const std::string& url) = 0;
};
// Runs `xdg-open URL` without a shell (posix_spawnp, the address as one argument).
UrlOpener& systemUrlOpener();
// Starts the program words[0] (looked up on PATH) with the other words as its arguments, no shell
// in between, and reaps it when it ends; false when it cannot be started.
bool startProgram(const std::vector<std::string>& words);

// Named quality levels; setting one notifies the renderer (its expensive changes apply at once).
class QualitySettings {
public:
    QualitySettings();
    const std::vector<std::string>& names() const { return names_; }
    int level() const { return level_; }
    void setQualityLevel(int level, bool applyExpensiveChanges = true);
    void onChange(std::function<void(int level, bool expensive)> fn) { listener_ = std::move(fn); }

private:
    std::vector<std::string> names_;
    int level_ = 2;
    std::function<void(int, bool)> listener_;
};

class Application {
public:
    explicit Application(Log& log) : log_(log) {}

    NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    bool online() const { return internetReachability != NetworkReachability::NotReachable; }

    // Accepts only http and https addresses without spaces or control characters and at most
    // 2048 bytes long; anything else is logged and ignored. Returns whether the opener was started.
    bool openURL(const std::string& url);
    static bool isSafeUrl(const std::string& url);
    void setUrlOpener(UrlOpener* opener) { opener_ = opener; }
    const std::vector<std::string>& openedUrls() const { return opened_; }

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    int targetFrameRate = 60;
    QualitySettings quality;

private:
    Log& log_;
    UrlOpener* opener_ = nullptr;  // null: record only (tests, headless)
    std::vector<std::string> opened_;
    bool quitRequested_ = false;
};

}  // namespace pv
