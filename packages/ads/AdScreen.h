#pragma once
// The full-screen test ad as the SDK stand-ins present it: a card over the whole window with the
// network's name, a countdown and, once allowed, a close button. The desktop player draws what
// draw() gives; a rewarded ad pays when its countdown ends and then closes by itself.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderFrame.h"

namespace pv {

class Input;

struct FullScreenAd {
    std::string network;        // "Pubra" or "Vidra"
    std::string title;          // what the card says ("Test interstitial")
    double duration = 5;        // seconds until it ends by itself (rewarded: until it pays)
    double closableAfter = 2;   // seconds until the close button appears
    bool autoClose = true;      // ends by itself when its time is up
    bool rewarded = false;      // closing before the end forfeits the reward
    // Called once on the main thread when it goes away; completed = it ran to its end.
    std::function<void(bool completed)> finished;
};

class AdScreen {
public:
    struct Rect {
        float x = 0, y = 0, w = 0, h = 0;
        bool contains(Vector2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    };

    // Shows the ad; false (nothing shown) while another full-screen ad is up.
    bool present(FullScreenAd ad);
    bool showing() const { return current_.has_value(); }
    const FullScreenAd* current() const { return current_ ? &*current_ : nullptr; }
    double elapsed() const { return elapsed_; }
    double secondsLeft() const;
    bool closable() const;
    // The player closes it; false while the close button is not shown yet.
    bool close();
    // Time moves on (real seconds); the ad ends when its time is up and it closes by itself.
    void tick(double dt);
    // Taps on the close button and the back key close it.
    void handleInput(const Input& input, int width, int height);
    Rect closeButton(int width, int height) const;
    void draw(std::vector<DrawUI>& out, int width, int height) const;
    int shownCount() const { return shown_; }

private:
    void finish(bool completed);
    std::optional<FullScreenAd> current_;
    double elapsed_ = 0;
    int shown_ = 0;
};

}  // namespace pv
