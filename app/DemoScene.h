#pragma once
// "Demo": a tiny scene built in code, so the binary has something to run before any scene file.
namespace pv::app {

inline constexpr const char* demoSceneName = "Demo";
// Registers the "Demo" builder with the scene manager.
void registerDemoScene();

}  // namespace pv::app
