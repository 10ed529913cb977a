#pragma once
// What the web player asks of the page around it (app/web/pre.js): links in a new tab, the
// share sheet, the back gesture, audio unlocking, and the figures the page shows and tests read.
#include <string>

namespace pv {

class Engine;

// Web links open in a new tab; the share button uses the browser's share sheet where it has one.
void installWebPlatform(Engine& engine);
// Opens an address (already checked to be http or https) in a new browsing context, without
// giving the new page a handle on this one. False when the browser blocked it.
bool webOpenInNewTab(const std::string& url);

// True once for each press of the browser's back button or back gesture since the last call.
bool webTakeBackPress();
// The page was opened with ?autopilot=level: the autopilot takes the wheel when a level opens.
bool webAutopilotInLevel();
// Hands the level that is open to the autopilot (mode and level from the saved game).
void webAttachAutopilotHere(Engine& engine);

void webResumeAudio();
void webFirstFrame(double msSinceStart);
void webReportFrame(long frames, double cpuMs);
void webFailed(const std::string& why);
void webStopped();

}  // namespace pv
