/*
 * Runs the simulated ad networks inside the engine's frame. Before the game updates, the
 * full-screen ad gets its input and time, then timeline jobs that are due run; after the late
 * update, banners and the full-screen ad are appended to the UI list. While an ad holds the game,
 * heldFrame does both steps and replaces the ad part of the last picture.
 */
#include "packages/ads/AdNetworks.h"

#include "engine/core/Engine.h"

namespace pv {

namespace {
// Initialising this constant registers the factory; its value is not read.
[[maybe_unused]] const bool registered =
    registerEngineSystem("AdNetworks", [](Engine& e) { return std::make_unique<AdNetworks>(e); });

// Banner rectangle in window pixels for its size and position.
void bannerRect(const PubraBanner& b, int W, int H, float& x, float& y, float& w, float& h) {
    b.size().pixels(W, H, w, h);
    // In a window 1280 wide, a banner 320 wide gets cx 480 and right 960.
    float cx = (float(W) - w) * 0.5f, right = float(W) - w, bottom = float(H) - h;
    switch (b.position()) {
        case AdPosition::Top: x = cx, y = 0; break;
        case AdPosition::Bottom: x = cx, y = bottom; break;
        case AdPosition::TopLeft: x = 0, y = 0; break;
        case AdPosition::TopRight: x = right, y = 0; break;
        case AdPosition::BottomLeft: x = 0, y = bottom; break;
        case AdPosition::BottomRight: x = right, y = bottom; break;
        case AdPosition::Center: x = cx, y = (float(H) - h) * 0.5f; break;
    }
}
}  // namespace

bool AdRuntime::fills() {
    // Both extremes return without drawing a random number, so the generator does not advance.
    if (settings.fillRate >= 1.0) return true;
    if (settings.fillRate <= 0.0) return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < settings.fillRate;
}

void AdRuntime::completeLoad(std::function<void(bool filled)> onDone) {
    // The outcome is decided when the job runs, not when it is queued.
    timeline.after(settings.loadLatency, [this, onDone = std::move(onDone)] { onDone(fills()); });
}

AdNetworks::AdNetworks(Engine& engine) : engine_(engine), rt_(engine), pubra_(rt_), vidra_(rt_) {
    applySettings(AdSimulationSettings{});
}

AdNetworks::~AdNetworks() = default;

AdNetworks* AdNetworks::of(Engine& engine) { return engine.system<AdNetworks>(); }

void AdNetworks::applySettings(const AdSimulationSettings& fromScene) {
    rt_.settings = fromScene;
    // Overrides come before seeding so that a command-line seed takes effect. Each call restarts
    // the random sequence.
    adSimulationOverrides().applyTo(rt_.settings);
    rt_.rng.seed(rt_.settings.seed);
}

void AdNetworks::advance(double dt) {
    // Input comes before the tick, so a press is judged by the time elapsed up to the previous
    // frame.
    rt_.screen.handleInput(engine_.input(), engine_.screenWidth(), engine_.screenHeight());
    rt_.screen.tick(dt);
    rt_.timeline.advance(dt);
}

void AdNetworks::preUpdate() { advance(engine_.time().unscaledDeltaTime); }

void AdNetworks::postLateUpdate() {
    // Marks where the ad entries start, so heldFrame can cut them off again.
    uiBase_ = engine_.renderFrame().ui.size();
    draw();
}

void AdNetworks::draw() {
    auto& ui = engine_.renderFrame().ui;
    int W = engine_.screenWidth(), H = engine_.screenHeight();
    for (const auto& b : pubra_.banners()) {
        if (!b->onScreen()) continue;
        DrawUI d;
        bannerRect(*b, W, H, d.x, d.y, d.w, d.h);
        d.color = Color{0.95f, 0.95f, 0.92f, 1};
        ui.push_back(d);
        DrawUI t = d;
        t.kind = DrawUI::Kind::Text;
        t.color = Color{0.15f, 0.15f, 0.15f, 1};
        t.text = "Pubra test banner";
        t.fontSize = d.h * 0.45f;
        ui.push_back(t);
    }
    rt_.screen.draw(ui, W, H);
}

void AdNetworks::heldFrame(double realDt) {
    advance(realDt);
    // Redraw the ad over the game's last picture.
    auto& ui = engine_.renderFrame().ui;
    // Without this cut, each held frame would stack another copy of the ad on the list.
    if (uiBase_ <= ui.size()) ui.resize(uiBase_);
    draw();
}

}  // namespace pv
