#pragma once
// Texture layout shared by the named models and the "paint" and "palette" textures, so one texture
// colours a whole model. The top three quarters of the image (v 0.25..1) is the livery, mapped onto
// the big body panels; the bottom quarter is a row of eight colour swatches, one per Slot. Models map
// each part into the middle of its swatch, so filtering never bleeds into the neighbour.
#include "content/procedural/MeshBuild.h"

namespace pv::procedural {

enum class Slot { Body = 0, Stripe, Accent, Glass, Trim, Light, Tail, Metal, Livery };

inline constexpr int kSwatchCount = 8;
inline constexpr float kSwatchTop = 0.25f;  // v where the livery starts

inline UvRect slotRect(Slot s) {
    if (s == Slot::Livery) return {0.0f, kSwatchTop + 0.02f, 1.0f, 1.0f};
    float i = float(int(s));
    return {(i + 0.3f) / kSwatchCount, kSwatchTop * 0.3f, (i + 0.7f) / kSwatchCount, kSwatchTop * 0.7f};
}

}  // namespace pv::procedural
