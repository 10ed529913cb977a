/*
 * Looks up render settings in a constant table indexed by quality level, bringing the level into
 * range first.
 */
#include "app/player/RenderQuality.h"

namespace pv {

namespace {
// Values are positional, in RenderQuality's field order, so a field added or moved there must be
// matched in each row.
const RenderQuality kLevels[kQualityLevelCount] = {
    {"Very Low", false, 0, false, 0, 150, 64, 0.6f, 40, false},
    {"Low", false, 0, false, 0, 220, 128, 0.75f, 60, false},
    {"Medium", true, 1024, false, 0, 320, 384, 1.0f, 90, true},
    {"High", true, 2048, true, 4, 450, 1024, 1.0f, 140, true},
    {"Very High", true, 2048, true, 4, 700, 2048, 1.0f, 220, true},
    {"Ultra", true, 4096, true, 8, 1000, 4096, 1.0f, 0, true},
};
}  // namespace

const RenderQuality& renderQualityFor(int level) {
    if (level < 0) level = 0;
    if (level >= kQualityLevelCount) level = kQualityLevelCount - 1;
    // Refers to static storage, so the reference stays valid between calls.
    return kLevels[level];
}

}  // namespace pv
