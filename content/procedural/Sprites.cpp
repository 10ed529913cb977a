// UI sprites with a real alpha mask and antialiased edges; they clamp rather than tile.
// "roundrect", "circle", "ring", "arrow" and "icon". Icons are white on transparent so the UI
// colour tints them.
#include <functional>
#include <map>

#include "content/procedural/Canvas.h"
#include "content/procedural/Params.h"
#include "engine/core/Assets.h"

namespace pv::procedural {
namespace {

using sdf::arc;
using sdf::box;
using sdf::circle;
using sdf::cut;
using sdf::polygon;
using sdf::ring;
using sdf::segment;
using sdf::unite;
using V = Vector2;

// Paints a shape given as a distance in unit coordinates ([-1, 1] across the sprite, y up).
TexturePtr unitSprite(Params& p, int size, Color color, std::function<float(V)> shape) {
    // Each caller reads its own parameters before calling in here, since finish() throws on a key
    // nobody has read yet. A parameter read after this point would be reported as unknown.
    p.finish();
    // The painter captures copies because p is a local of the registering callback and holds just
    // a reference to the description. Nothing inside may use p.
    return lazyTexture(p.type(), size, size, false, [size, color, shape = std::move(shape)](Image& img) {
        // The sprite spans two units, from -1 to 1, so one unit is half the size in pixels: 64 for
        // a size of 128.
        float pxPerUnit = float(size) * 0.5f;
        img.each([&](int x, int y, float u, float v) {
            float d = shape({u * 2 - 1, v * 2 - 1});
            Color c = color;
            // The distance is turned into pixels first, so the soft edge is equally wide at any
            // size: 0.01 units is 0.64 pixels at size 128. Multiplying keeps a translucent colour
            // translucent, and the red, green and blue stay unchanged even where the alpha drops
            // to 0.
            c.a *= coverage(d * pxPerUnit);
            img.at(x, y) = c;
        });
    });
}

int spriteSize(Params& p) {
    return p.integer("size", 128, 4, 2048);
}

// Initialising this constant is what registers the type; the callback runs later, once for each
// description it is given. Here all lengths are in pixels, unlike the shapes drawn through
// unitSprite.
const bool regRoundRect = Assets::registerTexture("roundrect", [](const nlohmann::json& d) {
    Params p(d, "texture");
    int w = p.integer("width", 128, 4, 4096), h = p.integer("height", 128, 4, 4096);
    float radius = p.number("radius", 24, 0, 2048);
    float border = p.number("border", 0, 0, 2048);
    Color color = p.color("color", Color::white());
    Color borderColor = p.color("borderColor", Color::black());
    // A radius above half the shorter side would make the corners overlap. A 128 by 40 sprite with
    // radius 24 gets 20, which gives fully round ends. The painter and the nine-slice inset below
    // both use this reduced value.
    radius = std::min(radius, 0.5f * float(std::min(w, h)));
    p.finish();
    auto tex = lazyTexture("roundrect", w, h, false, [=](Image& img) {
        V half{float(w) * 0.5f, float(h) * 0.5f};
        img.each([&](int x, int y, float, float) {
            // Samples the middle of the pixel. The box has its centre and its half extents both
            // equal to half, so it fills the image exactly from 0 to w and 0 to h.
            V q{float(x) + 0.5f, float(y) + 0.5f};
            float dist = box(q, half, half, radius);
            Color c = color;
            // Distances are negative inside, so adding border shrinks the shape by that many
            // pixels. With border 4, a pixel 10 deep gives -6 and takes the fill, while one 2 deep
            // gives 2 and takes the outline. Without the test for 0, the partly covered edge
            // pixels would pick up borderColor, black by default, on a sprite that has no outline.
            if (border > 0) c = Color::lerp(borderColor, color, coverage(dist + border));
            c.a *= coverage(dist);
            img.at(x, y) = c;
        });
    });
    // The rounded corners (and the outline) are the nine-slice borders, with a pixel of edge
    // antialiasing; what is between them is flat and stretches without blur.
    auto sliced = std::const_pointer_cast<TextureData>(tex);
    // The default radius of 24 without an outline gives 25. The cap at half the shorter side keeps
    // opposite insets from overlapping, which matters for border too, as it is not limited
    // earlier.
    const float inset = std::min(std::ceil(std::max(radius, border) + 1), 0.5f * float(std::min(w, h)));
    // sliced and tex point to the same object, so the texture returned below carries these values.
    for (float& b : sliced->border) b = inset;
    return tex;
});

const bool regCircle = Assets::registerTexture("circle", [](const nlohmann::json& d) {
    Params p(d, "texture");
    int size = spriteSize(p);
    Color color = p.color("color", Color::white());
    return unitSprite(p, size, color, [](V q) { return circle(q, {0, 0}, 1); });
});

const bool regRing = Assets::registerTexture("ring", [](const nlohmann::json& d) {
    Params p(d, "texture");
    int size = spriteSize(p);
    // Given in pixels, with a default and an upper limit that depend on size, so size has to be
    // read first. Size 128 gives a default of 16 and a limit of 64.
    float thickness = p.number("thickness", float(size) / 8, 1, float(size) / 2);
    Color color = p.color("color", Color::white());
    float t = thickness / (float(size) * 0.5f);  // in unit coordinates
    // The ring is set by its middle radius and half its width, which puts the outer edge at 1 and
    // the inner edge at 1 - t. With t = 0.25 the middle is 0.875 and the band runs from 0.75 to 1;
    // t = 1 closes the hole.
    return unitSprite(p, size, color, [t](V q) { return ring(q, {0, 0}, 1 - t * 0.5f, t * 0.5f); });
});

// Points up. Each corner lies within distance 1 of the centre, so turning the arrow never pushes
// it out of the sprite.
float arrowShape(V q) {
    return polygon(
        q,
        {{-0.2f, -0.9f}, {-0.2f, 0.1f}, {-0.6f, 0.1f}, {0, 0.9f}, {0.6f, 0.1f}, {0.2f, 0.1f}, {0.2f, -0.9f}});
}

const bool regArrow = Assets::registerTexture("arrow", [](const nlohmann::json& d) {
    Params p(d, "texture");
    int size = spriteSize(p);
    Color color = p.color("color", Color::white());
    std::string dir = p.choice("direction", "up", {"up", "right", "down", "left"});
    // The angle is applied to the sample point and not to the outline, so the arrow on the sprite
    // turns the opposite way to the point. The last branch is "right".
    float turn = dir == "up" ? 0.0f : dir == "left" ? -90.0f : dir == "down" ? 180.0f : 90.0f;
    return unitSprite(p, size, color, [turn](V q) { return arrowShape(sdf::rotate(q, turn)); });
});

// --- icons ---------------------------------------------------------------------------------------

float chevron(V q, float dir) {  // dir +1 points right
    // Two strokes mirrored about the x axis that meet at the tip. dir multiplies the x
    // coordinates, so it must be 1 or -1; other values would also stretch the shape.
    return unite(segment(q, {-0.25f * dir, 0.55f}, {0.3f * dir, 0}, 0.13f),
                 segment(q, {-0.25f * dir, -0.55f}, {0.3f * dir, 0}, 0.13f));
}

float star(V q, float outer, float inner) {
    std::vector<V> pts;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, starting straight up. Even ones lie on outer and odd ones
        // on inner, which makes five points with the first at the top.
        float a = (90.0f + 36.0f * float(i)) * Mathf::Deg2Rad;
        float r = i % 2 ? inner : outer;
        pts.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return polygon(q, pts);
}

float pedalShape(V q, V half) {
    float d = box(q, {0, 0}, half, 0.12f);
    // Five grooves whose spacing follows the pad's height while their thickness stays fixed. For
    // half.y = 0.75 they sit at 0, 0.2625 and 0.525 either side of the middle. At 0.7 of the width
    // they leave the pad's rim whole.
    for (int i = -2; i <= 2; ++i) d = cut(d, box(q, {0, float(i) * half.y * 0.35f}, {half.x * 0.7f, 0.035f}));
    return d;
}

// The table is built on the first call and not changed afterwards, so references into it stay
// valid. Being local to the function, it is ready whenever a caller needs it, whatever order the
// globals are initialised in. The map keeps the names sorted.
const std::map<std::string, std::function<float(V)>>& icons() {
    static const std::map<std::string, std::function<float(V)>> table = [] {
        // Filled as a non-const map first, because the aliases at the end copy entries that must
        // already be in it.
        std::map<std::string, std::function<float(V)>> t = {
            {"pause",
             [](V q) {
                 // Boxes take a centre and half extents: the left bar runs from -0.41 to -0.15 in
                 // x.
                 return unite(box(q, {-0.28f, 0}, {0.13f, 0.62f}, 0.05f),
                              box(q, {0.28f, 0}, {0.13f, 0.62f}, 0.05f));
             }},
            {"play",
             [](V q) {
                 return polygon(q, {{-0.45f, -0.65f}, {-0.45f, 0.65f}, {0.65f, 0}});
             }},
            {"next",
             [](V q) {
                 return unite(polygon(q, {{-0.6f, -0.6f}, {-0.6f, 0.6f}, {0.35f, 0}}),
                              box(q, {0.5f, 0}, {0.1f, 0.6f}));
             }},
            {"home",
             [](V q) {
                 float roof = polygon(q, {{-0.8f, 0.05f}, {0, 0.78f}, {0.8f, 0.05f}});
                 float body = box(q, {0, -0.3f}, {0.55f, 0.38f});
                 // The door is cut after the union and reaches down to -0.68, level with the
                 // bottom of the body, so it is open below.
                 return cut(unite(roof, body), box(q, {0, -0.43f}, {0.15f, 0.25f}));
             }},
            {"restart",
             [](V q) {
                 // The end is written as 420, that is 360 + 60, so that it stays above the start.
                 // The arc covers 300 degrees and leaves a gap from 60 to 120 at the top.
                 float a = arc(q, {0, 0}, 0.55f, 0.12f, 120.0f, 420.0f);
                 // Arrow head at the arc's open end (120 degrees), pointing on around the circle.
                 return unite(a, polygon(q, {{-0.5f, 0.72f}, {-0.05f, 0.6f}, {-0.4f, 0.25f}}));
             }},
            {"horn",
             [](V q) {
                 float bell = polygon(q, {{-0.7f, -0.15f},
                                          {-0.7f, 0.15f},
                                          {0.15f, 0.25f},
                                          {0.65f, 0.6f},
                                          {0.65f, -0.6f},
                                          {0.15f, -0.25f}});
                 return unite(bell, box(q, {-0.75f, 0}, {0.08f, 0.3f}, 0.04f));
             }},
            {"gear",
             [](V q) {
                 float d = circle(q, {0, 0}, 0.55f);
                 // Turning the sample point in steps of 45 degrees repeats one tooth around the
                 // hub. Teeth begin at 0.42, inside the 0.55 disc, so no gap shows at their roots.
                 for (int i = 0; i < 8; ++i)
                     d = unite(d, box(sdf::rotate(q, 45.0f * float(i)), {0, 0.62f}, {0.14f, 0.2f}, 0.03f));
                 return cut(d, circle(q, {0, 0}, 0.24f));
             }},
            {"lock",
             [](V q) {
                 float body = box(q, {0, -0.25f}, {0.55f, 0.42f}, 0.08f);
                 // The second term is negative above y = 0.2, so the intersection keeps just the
                 // upper part of the ring and turns it into an arch.
                 float shackle = sdf::intersect(ring(q, {0, 0.25f}, 0.35f, 0.1f), -(q.y - 0.2f));
                 float hole = unite(circle(q, {0, -0.18f}, 0.11f), box(q, {0, -0.35f}, {0.05f, 0.16f}));
                 return cut(unite(body, shackle), hole);
             }},
            {"cart",
             [](V q) {
                 float basket = polygon(q, {{-0.55f, 0.45f}, {0.75f, 0.45f}, {0.55f, -0.2f}, {-0.4f, -0.2f}});
                 float handle = segment(q, {-0.85f, 0.65f}, {-0.55f, 0.45f}, 0.07f);
                 float rail = segment(q, {-0.48f, 0.1f}, {-0.35f, -0.4f}, 0.06f);
                 float base = segment(q, {-0.35f, -0.4f}, {0.55f, -0.4f}, 0.06f);
                 float wheels = unite(circle(q, {-0.25f, -0.65f}, 0.13f), circle(q, {0.45f, -0.65f}, 0.13f));
                 return unite(unite(basket, handle), unite(unite(rail, base), wheels));
             }},
            {"coin",
             [](V q) {
                 // An icon has a single colour, so inner detail can only be cut out as transparent
                 // gaps. The groove spans 0.58 to 0.66 and leaves a rim outside it.
                 float disc = cut(circle(q, {0, 0}, 0.8f), ring(q, {0, 0}, 0.62f, 0.04f));
                 return cut(disc, star(q, 0.4f, 0.17f));
             }},
            {"star", [](V q) { return star(q, 0.85f, 0.36f); }},
            {"fuel",
             [](V q) {
                 float pump =
                     cut(box(q, {-0.2f, -0.1f}, {0.4f, 0.7f}, 0.08f), box(q, {-0.2f, 0.3f}, {0.25f, 0.18f}));
                 float hose = unite(segment(q, {0.2f, 0.25f}, {0.55f, 0.1f}, 0.06f),
                                    segment(q, {0.55f, 0.1f}, {0.55f, -0.5f}, 0.06f));
                 return unite(unite(pump, hose), box(q, {-0.2f, -0.8f}, {0.5f, 0.06f}));
             }},
            {"water",
             [](V q) {
                 // The triangle's lower corners are about 0.492 from the circle's centre, just
                 // within its radius of 0.5, so the outline has no step where they meet.
                 return unite(circle(q, {0, -0.25f}, 0.5f),
                              polygon(q, {{-0.45f, -0.05f}, {0, 0.85f}, {0.45f, -0.05f}}));
             }},
            {"share",
             [](V q) {
                 V a{0.45f, 0.5f}, b{-0.45f, 0}, c{0.45f, -0.5f};
                 float dots = unite(circle(q, a, 0.22f), unite(circle(q, b, 0.22f), circle(q, c, 0.22f)));
                 return unite(dots, unite(segment(q, a, b, 0.06f), segment(q, b, c, 0.06f)));
             }},
            {"gift",
             [](V q) {
                 float boxes = unite(box(q, {0, -0.3f}, {0.6f, 0.45f}), box(q, {0, 0.28f}, {0.72f, 0.15f}));
                 float gaps = unite(box(q, {0, -0.05f}, {0.06f, 0.8f}), box(q, {0, 0.1f}, {0.8f, 0.03f}));
                 float bow =
                     unite(ring(q, {-0.2f, 0.58f}, 0.15f, 0.06f), ring(q, {0.2f, 0.58f}, 0.15f, 0.06f));
                 // The bow is added after the cut; otherwise the vertical ribbon gap, which
                 // reaches up to 0.75, would slice through its loops.
                 return unite(cut(boxes, gaps), bow);
             }},
            {"close",
             [](V q) {
                 return unite(segment(q, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.13f),
                              segment(q, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.13f));
             }},
            {"sound",
             [](V q) {
                 float speaker = polygon(q, {{-0.75f, -0.22f},
                                             {-0.75f, 0.22f},
                                             {-0.45f, 0.22f},
                                             {-0.05f, 0.6f},
                                             {-0.05f, -0.6f},
                                             {-0.45f, -0.22f}});
                 return unite(speaker, unite(arc(q, {-0.05f, 0}, 0.35f, 0.06f, -45, 45),
                                             arc(q, {-0.05f, 0}, 0.65f, 0.06f, -50, 50)));
             }},
            {"music",
             [](V q) {
                 // The right head, stem and beam end each sit 0.12 higher than the left ones.
                 // Change them together or the note comes apart.
                 float heads = unite(circle(q, {-0.38f, -0.5f}, 0.2f), circle(q, {0.42f, -0.38f}, 0.2f));
                 float stems =
                     unite(box(q, {-0.24f, 0.05f}, {0.05f, 0.55f}), box(q, {0.56f, 0.17f}, {0.05f, 0.55f}));
                 float beam = polygon(q, {{-0.29f, 0.45f}, {-0.29f, 0.7f}, {0.61f, 0.82f}, {0.61f, 0.57f}});
                 return unite(heads, unite(stems, beam));
             }},
            {"left", [](V q) { return chevron(q, -1); }},
            {"right", [](V q) { return chevron(q, 1); }},
            {"pedal",
             [](V q) {
                 return pedalShape(q, {0.32f, 0.75f});
             }},
            {"brake",
             [](V q) {
                 return pedalShape(q, {0.65f, 0.45f});
             }},
            {"wheel",
             [](V q) {
                 float rim = ring(q, {0, 0}, 0.7f, 0.12f);
                 float hub = circle(q, {0, 0}, 0.2f);
                 // The spokes end at 0.65, inside the rim's band of 0.58 to 0.82, so they join it
                 // without poking out.
                 float spokes = unite(segment(q, {-0.65f, 0.05f}, {0.65f, 0.05f}, 0.08f),
                                      segment(q, {0, 0}, {0, -0.65f}, 0.08f));
                 return unite(rim, unite(hub, spokes));
             }},
            {"camera",
             [](V q) {
                 float body = unite(box(q, {0, -0.1f}, {0.75f, 0.45f}, 0.1f),
                                    box(q, {-0.2f, 0.4f}, {0.25f, 0.12f}, 0.04f));
                 // Cutting a ring and not a disc leaves a solid centre of radius 0.2 as the lens.
                 return cut(body, ring(q, {0.05f, -0.1f}, 0.27f, 0.07f));
             }},
            {"flag",
             [](V q) {
                 float pole = box(q, {-0.55f, 0}, {0.06f, 0.85f});
                 float cloth =
                     polygon(q, {{-0.5f, 0.05f}, {-0.5f, 0.8f}, {0.7f, 0.6f}, {0.3f, 0.42f}, {0.7f, 0.2f}});
                 return unite(pole, cloth);
             }},
        };
        // The names the scenes also use for two of them.
        t["speaker"] = t.at("sound");
        t["steering"] = t.at("wheel");
        return t;
    }();
    return table;
}

const bool regIcon = Assets::registerTexture("icon", [](const nlohmann::json& d) {
    Params p(d, "texture");
    int size = spriteSize(p);
    const nlohmann::json* name = p.raw("name");
    // The order matters: a missing name must be caught before it is dereferenced, and
    // get<std::string>() throws its own JSON error on a value that is not a string.
    if (!name || !name->is_string() || !icons().count(name->get<std::string>())) {
        std::string list;
        for (const auto& [k, _] : icons()) list += (list.empty() ? "\"" : ", \"") + k + "\"";
        // fail() does not return, so below here name is a string found in the table. dump() lets
        // the message show a wrong value of any kind, such as a number.
        p.fail("name",
               "must be one of " + list + " (got " + (name ? name->dump() : std::string("nothing")) + ")");
    }
    // The colour is fixed and "color" is never read here, so finish() inside unitSprite rejects a
    // description that sets it.
    return unitSprite(p, size, Color::white(), icons().at(name->get<std::string>()));
});

}  // namespace

// The icon names, for tools and tests.
std::vector<std::string> iconNames() {
    // The list is sorted and includes the aliases, so "sound" and "speaker" both appear although
    // they draw the same shape.
    std::vector<std::string> out;
    for (const auto& [k, _] : icons()) out.push_back(k);
    return out;
}

}  // namespace pv::procedural
