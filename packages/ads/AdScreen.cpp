/*
 * Holds at most one full-screen ad with its running time and draws both as a card. present starts
 * the clock and tick advances it; the ad leaves through an accepted close or through tick at its
 * end. Both ways pass through finish, which reports whether the ad ran to its end.
 */
#include "packages/ads/AdScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Input.h"

namespace pv {

bool AdScreen::present(FullScreenAd ad) {
    if (current_) return false;
    current_ = std::move(ad);
    elapsed_ = 0;
    ++shown_;
    return true;
}

// Clamped at zero: 6 s into a 5 s ad that stays up gives 0, not -1.
double AdScreen::secondsLeft() const { return current_ ? std::max(0.0, current_->duration - elapsed_) : 0.0; }

bool AdScreen::closable() const { return current_ && elapsed_ >= current_->closableAfter; }

bool AdScreen::close() {
    if (!closable()) return false;
    // An ad closed after its full duration still counts as completed; a 5 s ad closed at 3 s does
    // not.
    finish(elapsed_ >= current_->duration);
    return true;
}

void AdScreen::tick(double dt) {
    if (!current_) return;
    if (dt > 0) elapsed_ += dt;
    bool timeUp = elapsed_ >= current_->duration;
    // A rewarded ad always ends at its end: the reward is reported and the card closes.
    if (timeUp && (current_->autoClose || current_->rewarded)) finish(true);
}

void AdScreen::finish(bool completed) {
    // The callback is moved out and the slot emptied before the call, so the callback already sees
    // no ad showing and can present the next one. With the ad still in place, that present would
    // be refused. Requires a current ad.
    auto done = std::move(current_->finished);
    current_.reset();
    elapsed_ = 0;
    if (done) done(completed);
}

void AdScreen::handleInput(const Input& input, int width, int height) {
    if (!current_) return;
    bool hit = input.getKeyDown("back");
    Rect r = closeButton(width, height);
    for (const PointerEvent& e : input.pointerEvents())
        if (e.type == PointerEvent::Type::Down && r.contains(e.position)) hit = true;
    // close refuses until closableAfter has passed, so an early press does nothing and is not
    // remembered.
    if (hit) close();
}

AdScreen::Rect AdScreen::closeButton(int width, int height) const {
    // Sizes are for a window 720 high: at 1080, s is 1.5, so the button is 96 wide and 36 from the
    // edges.
    float s = float(height) / 720.0f;
    float size = 64 * s;
    return {float(width) - size - 24 * s, 24 * s, size, size};
}

void AdScreen::draw(std::vector<DrawUI>& out, int width, int height) const {
    if (!current_) return;
    const FullScreenAd& ad = *current_;
    float s = float(height) / 720.0f;
    auto rect = [&](float x, float y, float w, float h, Color c) {
        DrawUI d;
        d.x = x, d.y = y, d.w = w, d.h = h, d.color = c;
        out.push_back(d);
    };
    auto text = [&](float x, float y, float w, float h, const std::string& t, float size, bool bold) {
        DrawUI d;
        d.kind = DrawUI::Kind::Text;
        d.x = x, d.y = y, d.w = w, d.h = h, d.text = t, d.fontSize = size * s, d.bold = bold;
        out.push_back(d);
    };
    bool vidra = ad.network == "Vidra";
    Color back = vidra ? Color{0.10f, 0.12f, 0.22f, 1} : Color{0.08f, 0.20f, 0.14f, 1};
    Color accent = vidra ? Color{0.35f, 0.55f, 1.0f, 1} : Color{0.30f, 0.85f, 0.45f, 1};
    float W = float(width), H = float(height);
    rect(0, 0, W, H, back);
    rect(W * 0.2f, H * 0.25f, W * 0.6f, H * 0.42f, Color{1, 1, 1, 0.08f});
    text(0, H * 0.30f, W, 60 * s, ad.network + " test ad", 48, true);
    text(0, H * 0.42f, W, 40 * s, ad.title, 30, false);
    // Rounded up, so 0.2 s left still reads as 1 and the ended text waits for zero.
    int left = int(std::ceil(secondsLeft()));
    std::string status = ad.rewarded ? (left > 0 ? "Reward in " + std::to_string(left) + " s" : "Reward earned")
                                     : (left > 0 ? "Ends in " + std::to_string(left) + " s" : "Ad finished");
    text(0, H * 0.52f, W, 36 * s, status, 26, false);
    // Progress strip along the bottom.
    float p = ad.duration > 0 ? float(std::min(1.0, elapsed_ / ad.duration)) : 1.0f;
    rect(0, H - 10 * s, W, 10 * s, Color{1, 1, 1, 0.15f});
    rect(0, H - 10 * s, W * p, 10 * s, accent);
    if (closable()) {
        // The same rectangle that handleInput tests, so the drawn button and the tappable area
        // match.
        Rect r = closeButton(width, height);
        rect(r.x, r.y, r.w, r.h, Color{0, 0, 0, 0.55f});
        text(r.x, r.y, r.w, r.h, "X", 36, true);
    }
}

}  // namespace pv
