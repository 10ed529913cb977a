#pragma once
// The two ad networks of one engine, with what they share: the simulated settings, the worker
// thread and its timeline, and the full-screen ad on screen. Each engine gets one (an engine
// system), so every test starts with fresh networks.
//
// While a full-screen ad is up the engine holds the game behind it (Engine::held), as a phone
// suspends a game behind such an ad: no game frame runs (its sound is held by the player), only the
// ad's countdown, its close button and the SDKs' work; the game goes on where it was once the ad
// closes.
#include <memory>
#include <random>

#include "engine/core/EngineSystem.h"
#include "packages/ads/AdScreen.h"
#include "packages/ads/AdSimulation.h"
#include "packages/ads/PubraSdk.h"
#include "packages/ads/VidraSdk.h"

namespace pv {

class Engine;

// Shared by both SDKs. `fills()` and the ads' state are touched on the worker thread only while
// the main thread waits for it.
struct AdRuntime {
    explicit AdRuntime(Engine& e) : engine(e) {}
    Engine& engine;
    AdSimulationSettings settings;
    AdTimeline timeline;
    AdScreen screen;
    std::mt19937 rng;
    // Decides one load's outcome.
    bool fills();
    // Schedules one load's outcome after the latency: onDone(filled) on the worker thread.
    void completeLoad(std::function<void(bool filled)> onDone);
};

class AdNetworks : public EngineSystem {
public:
    explicit AdNetworks(Engine& engine);
    ~AdNetworks() override;
    static AdNetworks* of(Engine& engine);

    PubraSdk& pubra() { return pubra_; }
    VidraSdk& vidra() { return vidra_; }
    AdScreen& screen() { return rt_.screen; }
    AdTimeline& timeline() { return rt_.timeline; }
    const AdSimulationSettings& settings() const { return rt_.settings; }
    // Scene values; the command line's overrides are applied on top.
    void applySettings(const AdSimulationSettings& fromScene);

    int order() const override { return 1000; }  // draws after the game's own UI
    void preUpdate() override;
    void postLateUpdate() override;

    // A full-screen ad is up: the engine holds the game behind it.
    bool holdsGame() const override { return rt_.screen.showing(); }
    // One frame while the game is held: the ad's clock, its close button, the SDKs' work, drawing.
    void heldFrame(double realDt) override;

private:
    void advance(double dt);
    void draw();
    Engine& engine_;
    AdRuntime rt_;
    PubraSdk pubra_;
    VidraSdk vidra_;
    size_t uiBase_ = 0;  // where this frame's ad drawing starts in the render frame's UI list
};

}  // namespace pv
