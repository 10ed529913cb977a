// World textures (they tile): "solid", "stripes", "windows", "lanes", "asphalt", "pavement", "grass",
// "water", "checker", "gradient", and the model atlases "paint" (bus and car liveries) and "palette".
#include <cmath>
#include <functional>
#include <map>

#include "content/procedural/Atlas.h"
#include "content/procedural/Canvas.h"
#include "content/procedural/Params.h"
#include "content/procedural/Random.h"
#include "engine/core/Assets.h"

namespace pv::procedural {
namespace {

// Only for colour literals written in this file: the result of fromHex is not checked here, so
// colours from a scene description are read through Params instead.
Color hex(const char* s) {
    Color c;
    Color::fromHex(s, c);
    return c;
}

// Every description is read and checked now, so a bad one fails the scene's load; the pixels are
// painted the first time something reads them (a headless run that never draws never pays).
// `fits16Bit` and `dither16Bit` (see TextureData): the flat colours, stripes, checks, window grids
// and model atlases fit 16-bit colour as they are; the ground's faint noise (asphalt, lanes,
// pavement, grass, water) bands in 16 bits unless dithered; gradients keep 8 bits.
TexturePtr lazy(Params& p, int defW, int defH, bool repeat, std::function<void(Image&)> paint,
                bool fits16Bit = false, bool dither16Bit = false) {
    int w = p.integer("width", defW, 1, 4096);
    int h = p.integer("height", defH, 1, 4096);
    // Callers read all their own parameters before calling lazy(), because finish() closes the
    // reading of the description.
    p.finish();
    // The painter runs after the registering lambda has returned, so each one captures its
    // settings by value. The lambdas inside a painter may capture by reference, as they are used
    // up while it runs.
    return lazyTexture(p.type(), w, h, repeat, std::move(paint), fits16Bit, dither16Bit);
}

// Uses floor rather than a cast, so a negative input also lands in 0..1: fract(-0.25) is 0.75, not
// -0.25.
float fract(float x) {
    return x - std::floor(x);
}

// Registration happens as a side effect of initialising this constant; nothing reads the bool. The
// other textures below register the same way. A few pixels are enough here because they all hold
// one colour.
const bool regSolid = Assets::registerTexture("solid", [](const nlohmann::json& d) {
    Params p(d, "texture");
    Color c = p.color("color", Color::white());
    return lazy(
        p, 4, 4, true, [=](Image& img) { img.each([&](int x, int y, float, float) { img.at(x, y) = c; }); }, true);
});

const bool regStripes = Assets::registerTexture("stripes", [](const nlohmann::json& d) {
    Params p(d, "texture");
    auto colors = p.colors("colors", {hex("#ffffff"), hex("#d02020")}, 1, 16);
    // The band is in pixels, so the stripes only join up across tiles when the image size is a
    // multiple of band times the number of colours. By default 128 / (16 * 2) gives 4 whole
    // repeats.
    int band = p.integer("band", 16, 1, 4096);
    bool vertical = p.flag("vertical", false);
    return lazy(p, 128, 128, true, [=](Image& img) {
        img.each([&](int x, int y, float, float) {
            int along = vertical ? x : y;
            img.at(x, y) = colors[size_t(along / band) % colors.size()];
        });
    }, true);
});

const bool regChecker = Assets::registerTexture("checker", [](const nlohmann::json& d) {
    Params p(d, "texture");
    auto colors = p.colors("colors", {hex("#ffffff"), hex("#202020")}, 2, 2);
    int cells = p.integer("cells", 8, 1, 1024);
    return lazy(p, 128, 128, true, [=](Image& img) {
        img.each([&](int x, int y, float u, float v) {
            // v rises upward while cells count down from the top, hence 1 - v. The parity of cx +
            // cy picks the colour: cell (3, 2) gives 5, which is odd, so the second one. An even
            // cell count is needed for the colours to alternate across the seam.
            int cx = int(u * float(cells)), cy = int((1 - v) * float(cells));
            img.at(x, y) = colors[size_t((cx + cy) & 1)];
        });
    }, true);
});

const bool regGradient = Assets::registerTexture("gradient", [](const nlohmann::json& d) {
    Params p(d, "texture");
    Color top = p.color("top", hex("#7fb8ff"));
    Color bottom = p.color("bottom", hex("#ffffff"));
    bool vertical = p.flag("vertical", true);  // false: "top" is the left edge, "bottom" the right
    // Only the long side carries the ramp, so the other needs just 4 pixels. Repeat is off because
    // the two ends differ and wrapping would bring one against the other.
    return lazy(p, vertical ? 4 : 256, vertical ? 256 : 4, false, [=](Image& img) {
        img.each([&](int x, int y, float u, float v) {
            // The blend runs from bottom to top, so a weight of 1 gives "top": that is v = 1 when
            // vertical, and u = 0 when horizontal.
            img.at(x, y) = Color::lerp(bottom, top, vertical ? v : 1 - u);
        });
    });
});

const bool regWindows = Assets::registerTexture("windows", [](const nlohmann::json& d) {
    Params p(d, "texture");
    Color wall = p.color("wall", hex("#b5a48e"));
    Color glass = p.color("glass", hex("#2b3b4d"));
    Color lit = p.color("lit", hex("#ffe7a3"));
    int rows = p.integer("rows", 8, 1, 256);
    int cols = p.integer("cols", 6, 1, 256);
    float litFraction = p.number("litFraction", 0.3f, 0, 1);
    uint64_t seed = p.seed("seed", 1);
    return lazy(p, 256, 256, true, [=](Image& img) {
        // The lit panes are drawn row by row before any pixel is painted, so they depend on the
        // seed, the grid and litFraction but not on the image size. Changing cols moves the
        // pattern, since a pane's index is cy * cols + cx.
        std::vector<bool> on(size_t(rows) * size_t(cols));
        Rng rng(seed);
        for (size_t i = 0; i < on.size(); ++i) on[i] = rng.unit() < litFraction;
        Color frame = shade(wall, 0.75f);
        TileFractal noise(seed, 8, 3);
        img.each([&](int x, int y, float u, float v) {
            float fx = u * float(cols), fy = (1 - v) * float(rows);
            // The clamp keeps the index into `on` in range at the far edges: with 8 rows, v = 0
            // gives fy = 8, which must still count as row 7.
            int cx = std::min(int(fx), cols - 1), cy = std::min(int(fy), rows - 1);
            float lx = fx - float(cx), ly = fy - float(cy);  // 0..1 inside the cell, ly down
            // Two nested boxes make three zones: outside both is wall, inside both is glass, and
            // the ring between them keeps the frame colour. At mid-height, lx = 0.1 is wall, 0.18
            // is frame and 0.3 is glass.
            bool inFrame = lx > 0.16f && lx < 0.84f && ly > 0.18f && ly < 0.8f;
            bool inGlass = lx > 0.2f && lx < 0.8f && ly > 0.22f && ly < 0.76f;
            Color c = frame;
            if (!inFrame) c = shade(wall, 0.93f + 0.07f * noise(u, v));  // grainy wall round the frames
            if (inGlass) {
                // Unlit panes catch a little sky at the top; lit ones glow warmer at the bottom.
                bool isLit = on[size_t(cy) * size_t(cols) + size_t(cx)];
                // 0.54 is the height of the glass, 0.76 - 0.22, so t goes from 0 at the top of the
                // pane to 1 at the bottom. Change it together with the inGlass limits.
                float t = (ly - 0.22f) / 0.54f;
                c = isLit ? Color::lerp(lit, shade(lit, 0.8f), 1 - t)
                          : Color::lerp(shade(glass, 1.5f), glass, t);
                if (std::fabs(lx - 0.5f) < 0.015f) c = frame;  // mullion
            }
            // Starts where the frame box ends, at 0.8, and is a little wider than it. It comes
            // after the wall colour is set because it paints over it.
            if (ly > 0.8f && ly < 0.86f && lx > 0.12f && lx < 0.88f) c = shade(wall, 1.12f);  // sill
            img.at(x, y) = c;
        });
    }, true);
});

const bool regLanes = Assets::registerTexture("lanes", [](const nlohmann::json& d) {
    Params p(d, "texture");
    Color asphalt = p.color("asphalt", hex("#3b3c3e"));
    Color line = p.color("line", hex("#eeeeee"));
    Color centre = p.color("centre", hex("#f2c230"));
    int lanes = p.integer("lanes", 2, 1, 8);
    int dashes = p.integer("dashes", 2, 1, 64);
    uint64_t seed = p.seed("seed", 7);
    return lazy(p, 256, 256, true, [=](Image& img) {
        // u runs across the road and v along it; dashes repeat a whole number of times per tile.
        TileFractal noise(seed, 16, 3);
        img.each([&](int x, int y, float u, float v) {
            float n = noise(u, v);
            Color c = shade(asphalt, 0.85f + 0.3f * n);
            // The width of one pixel in u. Dividing by it turns a distance from a line's edge into
            // pixels, negative inside the line, so edges stay about a pixel soft at any image
            // width.
            float px = 1.0f / float(img.width());
            auto band = [&](float centreU, float halfW) {
                return coverage((std::fabs(u - centreU) - halfW) / px);
            };
            // The two edge lines are joined with max into one weight and blended once, since they
            // share a colour and never overlap.
            float edge = std::max(band(0.04f, 0.012f), band(0.96f, 0.012f));
            c = Color::lerp(c, line, edge);
            // Each dash period is half on and half off: with 2 dashes, the paint shows for v in
            // 0..0.25 and 0.5..0.75.
            bool dashOn = fract(v * float(dashes)) < 0.5f;
            for (int k = 1; k < lanes; ++k) {
                float at = float(k) / float(lanes);
                bool isCentre = lanes % 2 == 0 && k == lanes / 2;
                // With 2 lanes the single divider is dashed in the centre colour. With 4, k = 2 is
                // a solid centre line and k = 1 and 3 are dashed. An odd count has no centre line,
                // and 1 lane has no dividers at all.
                if (dashOn || (isCentre && lanes > 2))
                    c = Color::lerp(c, isCentre ? centre : line, band(at, 0.01f));
            }
            img.at(x, y) = c;
        });
    }, true, true);
});

const bool regAsphalt = Assets::registerTexture("asphalt", [](const nlohmann::json& d) {
    Params p(d, "texture");
    Color color = p.color("color", hex("#3b3c3e"));
    float grain = p.number("grain", 0.3f, 0, 1);
    uint64_t seed = p.seed("seed", 13);
    return lazy(p, 256, 256, true, [=](Image& img) {
        TileFractal noise(seed, 8, 3);
        img.each([&](int x, int y, float u, float v) {
            float broad = noise(u, v);
            // Taken per pixel rather than from u and v, so the grain stays one pixel in size
            // whatever the image size.
            float fine = latticeValue(seed + 3, x, y);
            // Light specks of stone in the dark binder.
            float speck = fine > 0.97f ? 0.25f : 0.0f;
            // Both noises are centred on 0.5, so they brighten and darken about the chosen colour.
            // The speck is not scaled by grain: at grain 0 the factor is still 1.25 on a speck and
            // 1 elsewhere.
            img.at(x, y) = shade(color, 1 + grain * (broad - 0.5f) + grain * 0.5f * (fine - 0.5f) + speck);
        });
    }, true, true);
});

const bool regPavement = Assets::registerTexture("pavement", [](const nlohmann::json& d) {
    Params p(d, "texture");
    Color color = p.color("color", hex("#a9a59c"));
    Color joint = p.color("joint", hex("#6e6a63"));
    int tiles = p.integer("tiles", 4, 1, 128);
    uint64_t seed = p.seed("seed", 3);
    return lazy(p, 256, 256, true, [=](Image& img) {
        TileFractal noise(seed + 1, 32, 2);
        img.each([&](int x, int y, float u, float v) {
            float fx = u * float(tiles), fy = v * float(tiles);
            int cx = int(fx), cy = int(fy);
            // Looked up by slab number, not by position, so a whole slab shares one tone and
            // differs from its neighbours.
            float tint = 0.92f + 0.12f * latticeValue(seed, cx, cy);
            float grain = 0.9f + 0.2f * noise(u, v);
            float ex = std::min(fract(fx), 1 - fract(fx)), ey = std::min(fract(fy), 1 - fract(fy));
            // The distance to the nearest slab edge goes from slab widths to pixels: at 256 pixels
            // and 4 tiles a slab is 64 wide, so 0.25 becomes 16. The blend below is pure joint up
            // to 1 pixel, half at 1.5 and pure slab from 2.
            float distPx = std::min(ex, ey) * float(img.width()) / float(tiles);
            Color c = shade(color, tint * grain);
            img.at(x, y) = Color::lerp(joint, c, Mathf::clamp01(distPx - 1.0f));
        });
    }, true, true);
});

const bool regGrass = Assets::registerTexture("grass", [](const nlohmann::json& d) {
    Params p(d, "texture");
    Color color = p.color("color", hex("#4f8a3a"));
    uint64_t seed = p.seed("seed", 5);
    return lazy(p, 256, 256, true, [=](Image& img) {
        TileFractal noise(seed, 4, 3);
        img.each([&](int x, int y, float u, float v) {
            float broad = noise(u, v);
            float fine = latticeValue(seed + 9, x, y);
            float k = 0.75f + 0.35f * broad + 0.15f * (fine - 0.5f);
            Color c = shade(color, k);
            // Bright patches lean greener and dark ones less so: broad = 0.9 adds 0.02 to green.
            // The cap stops the addition from passing full intensity.
            c.g = std::min(1.0f, c.g + 0.05f * (broad - 0.5f));
            img.at(x, y) = c;
        });
    }, true, true);
});

const bool regWater = Assets::registerTexture("water", [](const nlohmann::json& d) {
    Params p(d, "texture");
    Color color = p.color("color", hex("#2c6e9b"));
    Color highlight = p.color("highlight", hex("#9fd3f0"));
    uint64_t seed = p.seed("seed", 11);
    return lazy(p, 256, 256, true, [=](Image& img) {
        const float tau = 2 * Mathf::PI;
        TileFractal noise(seed, 4, 2);
        img.each([&](int x, int y, float u, float v) {
            // Whole-number frequencies so the waves tile.
            float w = std::sin(tau * (3 * u + 2 * v) + 6 * noise(u, v)) +
                      0.6f * std::sin(tau * (5 * u - 4 * v)) + 0.4f * std::sin(tau * (7 * v));
            // The three waves sum to at most 1 + 0.6 + 0.4 = 2, so only high peaks count as
            // crests: the highlight starts at w = 1.2 and is full from 1.8. At w = 1.5 the crest
            // is 0.5, which mixes in 35% highlight.
            float crest = Mathf::clamp01((w - 1.2f) / 0.6f);
            Color c = shade(color, 0.9f + 0.08f * w);
            img.at(x, y) = Color::lerp(c, highlight, crest * 0.7f);
        });
    }, true, true);
});

// --- model atlases --------------------------------------------------------------------------------

void swatches(Image& img, const Color (&slots)[kSwatchCount]) {
    img.each([&](int x, int y, float u, float v) {
        // Fills only the strip below kSwatchTop with equal columns, and callers paint the rest.
        // With eight slots, u = 0.3 gives 2.4, so slot 2. The clamp keeps the last column in range
        // if the product rounds up.
        if (v < kSwatchTop) img.at(x, y) = slots[std::min(int(u * kSwatchCount), kSwatchCount - 1)];
    });
}

const bool regPaint = Assets::registerTexture("paint", [](const nlohmann::json& d) {
    Params p(d, "texture");
    Color base = p.color("base", hex("#f0b400"));
    Color stripe = p.color("stripe", hex("#1c4f9c"));
    Color accent = p.color("accent", hex("#ffffff"));
    Color glass = p.color("glass", hex("#1f2d3a"));
    Color trim = p.color("trim", hex("#1a1a1a"));
    std::string pattern = p.choice("pattern", "plain", {"plain", "stripe", "wave", "dots", "flame", "split"});
    return lazy(p, 512, 256, true, [=](Image& img) {
        // Same slot order as palettePresets(). The light, tail and metal colours are fixed here
        // and cannot be set from the scene.
        const Color slots[kSwatchCount] = {base, stripe,         accent,         glass,
                                           trim, hex("#fff4d6"), hex("#c81e1e"), hex("#9aa0a6")};
        swatches(img, slots);
        const float tau = 2 * Mathf::PI;
        // Distances below are in livery units (t spans the panel height), converted to pixels for the
        // antialiased edges.
        float pxPerT = float(img.height()) * (1 - kSwatchTop);
        img.each([&](int x, int y, float s, float v) {
            if (v < kSwatchTop) return;
            float t = (v - kSwatchTop) / (1 - kSwatchTop);  // 0 at the skirt, 1 at the roof line
            Color c = base;
            // A negative distance is inside the shape. Each call blends over what is already in c,
            // so later layers cover earlier ones and the order of calls matters.
            auto paint = [&](Color col, float dist) { c = Color::lerp(c, col, coverage(dist * pxPerT)); };
            auto line = [&](Color col, float centreT, float halfW) {
                paint(col, std::fabs(t - centreT) - halfW);
            };
            if (pattern == "plain") {
                line(accent, 0.16f, 0.015f);
            } else if (pattern == "stripe") {
                line(stripe, 0.48f, 0.12f);
                line(accent, 0.32f, 0.012f);
                line(accent, 0.64f, 0.012f);
            } else if (pattern == "wave") {
                // Three whole waves fit across s, so the ends meet. The edge swings between 0.26
                // and 0.5, and everything below it takes the stripe colour.
                float edge = 0.38f + 0.12f * std::sin(tau * 3 * s);
                paint(stripe, t - edge);
                line(accent, edge + 0.05f, 0.012f);
            } else if (pattern == "dots") {
                // Round dots in pixel space, shrinking toward the roof line.
                float cellPx = float(img.width()) / 24.0f;
                float gx = s * float(img.width()) / cellPx, gy = t * pxPerT / cellPx;
                float dPx = std::hypot(fract(gx) - 0.5f, fract(gy) - 0.5f) * cellPx;
                // The radius falls from 0.38 of a cell at the skirt to 0.18 at the roof line,
                // about 8.1 to 3.8 pixels at width 512. It must stay under half a cell or dots
                // would be cut off at cell borders.
                float r = cellPx * (0.18f + 0.2f * (1 - t));
                // Calls coverage directly because dPx is already in pixels; paint() would scale it
                // by pxPerT again.
                c = Color::lerp(c, stripe, coverage(dPx - r));
                line(accent, 0.06f, 0.012f);
            } else if (pattern == "flame") {
                // Tongues of fire licking up from the skirt, a hotter core inside each.
                float k = fract(s * 10);
                float tongue =
                    0.25f + 0.35f * std::pow(1 - std::fabs(2 * k - 1), 1.6f) + 0.05f * std::sin(tau * s * 23);
                paint(stripe, t - tongue);
                // Painted after the stripe colour so that it covers the lower 60% of each tongue:
                // a peak of 0.6 has a core up to 0.36.
                paint(accent, t - tongue * 0.6f);
            } else {  // split: two tones parted by a slanted accent band
                // The slant climbs from 0.35 at s = 0 to 0.65 at s = 1. The accent band goes on
                // last, 0.02 to either side, and hides the border between the two tones.
                float edge = 0.35f + 0.3f * s;
                paint(stripe, t - edge);
                paint(accent, std::fabs(t - edge) - 0.02f);
            }
            if (t < 0.06f) c = shade(c, 0.85f);  // skirt shadow
            img.at(x, y) = c;
        });
    }, true);
});

// The table is built on the first call and then shared. Each preset must list a colour for every
// swatch slot, as the palette painter reads them by index without checking the length.
const std::map<std::string, std::vector<const char*>>& palettePresets() {
    // Slot order: body, stripe, accent, glass, trim, light, tail, metal (see Atlas.h).
    static const std::map<std::string, std::vector<const char*>> presets = {
        {"default", {"#c8c8c8", "#3060b0", "#f0f0f0", "#25323f", "#1c1c1c", "#fff4d6", "#c81e1e", "#9aa0a6"}},
        {"tree", {"#3f8a3a", "#2f6e2c", "#5aa04a", "#25323f", "#6b4a2b", "#fff4d6", "#c81e1e", "#9aa0a6"}},
        {"streetlight",
         {"#5a5f66", "#3060b0", "#f0f0f0", "#25323f", "#2a2d31", "#fff2b0", "#c81e1e", "#6f757c"}},
        {"trafficcone",
         {"#ff6a13", "#ff6a13", "#ffffff", "#25323f", "#1c1c1c", "#f4f4f4", "#c81e1e", "#9aa0a6"}},
        {"barrier", {"#d0d0d0", "#d02020", "#ffffff", "#25323f", "#1c1c1c", "#f4f4f4", "#d02020", "#8a9096"}},
        {"bench", {"#8a5a32", "#6e4626", "#f0f0f0", "#25323f", "#1c1c1c", "#fff4d6", "#c81e1e", "#3c4046"}},
        {"busstop", {"#2d5da8", "#3060b0", "#ffd000", "#9cc4d8", "#1c1c1c", "#fff4d6", "#c81e1e", "#8a9096"}},
        {"hydrant", {"#c81e1e", "#c81e1e", "#f0f0f0", "#25323f", "#1c1c1c", "#fff4d6", "#c81e1e", "#c9b037"}},
        {"person", {"#3a78c2", "#3b2a1e", "#e2b48c", "#25323f", "#2b2f3a", "#fff4d6", "#c81e1e", "#202020"}},
        {"gate", {"#e8e8e8", "#d02020", "#f0f0f0", "#25323f", "#1c1c1c", "#ffd000", "#c81e1e", "#9aa0a6"}},
        {"wheel", {"#c8c8c8", "#3060b0", "#f0f0f0", "#25323f", "#161616", "#fff4d6", "#c81e1e", "#b9bec4"}},
        {"watertank",
         {"#d8d2c4", "#c03028", "#7a3b2e", "#25323f", "#2a2d31", "#fff4d6", "#c81e1e", "#6f757c"}},
        {"firehydrant",
         {"#c81e1e", "#c81e1e", "#f0f0f0", "#25323f", "#1c1c1c", "#fff4d6", "#c81e1e", "#c9b037"}},
        {"car", {"#c03030", "#3060b0", "#f0f0f0", "#25323f", "#1c1c1c", "#fff4d6", "#c81e1e", "#9aa0a6"}},
        {"bus", {"#f0b400", "#1c4f9c", "#ffffff", "#1f2d3a", "#1a1a1a", "#fff4d6", "#c81e1e", "#9aa0a6"}},
        {"arrow", {"#20c040", "#20c040", "#30e050", "#25323f", "#1c1c1c", "#fff4d6", "#c81e1e", "#9aa0a6"}},
    };
    return presets;
}

const bool regPalette = Assets::registerTexture("palette", [](const nlohmann::json& d) {
    Params p(d, "texture");
    std::string preset = "default";
    if (const nlohmann::json* v = p.raw("preset")) {
        // The type is tested first so that the string is only taken from a value that is one.
        // Without a "preset" key this block is skipped and "default" stays.
        if (!v->is_string() || !palettePresets().count(v->get<std::string>())) {
            std::string names;
            for (const auto& [k, _] : palettePresets()) names += (names.empty() ? "\"" : ", \"") + k + "\"";
            p.fail("preset", "must be one of " + names + " (got " + v->dump() + ")");
        }
        preset = v->get<std::string>();
    }
    Color slots[kSwatchCount];
    const auto& names = palettePresets().at(preset);
    for (int i = 0; i < kSwatchCount; ++i) slots[i] = hex(names[size_t(i)]);
    auto given = p.colors("colors", {}, 1, kSwatchCount);
    // Given colours replace slots from the front and the rest keep the preset: two colours change
    // body and stripe only.
    for (size_t i = 0; i < given.size(); ++i) slots[i] = given[i];
    return lazy(p, 128, 128, true, [=](Image& img) {
        swatches(img, slots);
        img.each([&](int x, int y, float, float v) {
            // Above the swatch strip there is no livery, just the body colour.
            if (v >= kSwatchTop) img.at(x, y) = slots[0];
        });
    }, true);
});

}  // namespace
}  // namespace pv::procedural
