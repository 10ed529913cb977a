/*
 * Rasterises glyphs on demand into one atlas and lays text out as textured triangles. After
 * load(), both measuring and drawing go through glyph(), which returns a cached entry or packs a
 * new bitmap and widens the dirty row range. Vertices already emitted hold atlas coordinates, so
 * the atlas is emptied only in load() and beginFrame(), before a frame's text is built. The
 * codepoints_ buffer is shared scratch that each measuring or drawing call overwrites.
 */
#include "app/player/FontAtlas.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace pv {

// stb_truetype keeps a pointer into the font bytes, so data must stay unchanged for as long as
// info is used.
struct FontAtlas::Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
};

// Each malformed spot yields one U+FFFD and skips a single byte, so decoding picks up again at the
// next possible start: E2 82 41 gives two replacements and then 'A'.
void decodeUtf8(const std::string& s, std::vector<uint32_t>& out) {
    out.clear();
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Payload bits of the lead byte, to which each continuation byte adds six: E2 82 AC
        // becomes 2, then 0x82, then 0x20AC.
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
}

FontAtlas::FontAtlas() : pixels_(static_cast<size_t>(kSize) * kSize, 0) {}

FontAtlas::~FontAtlas() {
    delete faces_[0];
    delete faces_[1];
}

bool FontAtlas::load(std::string* error, const std::string& regularPath, const std::string& boldPath) {
    const std::string* paths[2] = {&regularPath, &boldPath};
    for (int i = 0; i < 2; ++i) {
        std::ifstream in(*paths[i], std::ios::binary);
        if (!in) {
            if (error) *error = "font file not found: " + *paths[i] + " (install fonts-dejavu-core)";
            return false;
        }
        // Owned locally until it has parsed, then handed to faces_, which the destructor frees.
        // loaded_ turns true after both faces have succeeded.
        auto* face = new Face;
        face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (face->data.empty() ||
            !stbtt_InitFont(&face->info, face->data.data(), stbtt_GetFontOffsetForIndex(face->data.data(), 0))) {
            delete face;
            if (error) *error = "not a TrueType font: " + *paths[i];
            return false;
        }
        stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
        delete faces_[i];
        faces_[i] = face;
    }
    loaded_ = true;
    reset();
    return true;
}

// Marks every row dirty, because the cleared pixels have to replace the old ones in the uploaded
// copy too. Shelves start at pixel 1, and glyphs are packed with a one-pixel gap so neighbours do
// not touch.
void FontAtlas::reset() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    glyphs_.clear();
    shelfX_ = shelfY_ = 1;
    shelfH_ = 0;
    full_ = false;
    dirtyY0 = 0;
    dirtyY1 = kSize;
}

void FontAtlas::beginFrame() {
    // The last eighth is headroom for glyphs first met during the frame: a shelf starting below
    // row 896 triggers the reset.
    if (full_ || shelfY_ > kSize * 7 / 8) reset();
}

const FontAtlas::Glyph& FontAtlas::glyph(int faceIndex, int px, uint32_t cp) {
    // The code point takes the low 24 bits, the size the next 16 and the face the bits above: face
    // 1, size 16, 'A' is 0x10010000041.
    uint64_t key = (static_cast<uint64_t>(faceIndex) << 40) | (static_cast<uint64_t>(px) << 24) | cp;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;

    Face& f = *faces_[faceIndex];
    int index = stbtt_FindGlyphIndex(&f.info, static_cast<int>(cp));
    // Glyph 0 means the font lacks the character. The substitute is cached under the original code
    // point, so the search is not repeated.
    if (index == 0 && cp != ' ') index = stbtt_FindGlyphIndex(&f.info, '?');
    float scale = stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(px));
    Glyph g;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f.info, index, &adv, &lsb);
    g.advance = adv * scale;
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&f.info, index, scale, scale, &x0, &y0, &x1, &y1);
    g.ix0 = x0, g.iy0 = y0, g.w = x1 - x0, g.h = y1 - y0;
    if (g.w > 0 && g.h > 0) {
        if (shelfX_ + g.w + 1 > kSize) {  // next shelf
            // A shelf is as tall as its tallest glyph; the next one begins a pixel below it.
            shelfY_ += shelfH_ + 1;
            shelfX_ = 1;
            shelfH_ = 0;
        }
        if (shelfY_ + g.h + 1 > kSize || g.w + 2 > kSize) {
            full_ = true;  // drawn blank this frame; the atlas starts over next frame
            // The advance is kept, so the layout does not shift. The blank entry stays cached
            // until reset() clears the map.
            g.w = g.h = 0;
        } else {
            g.ax = shelfX_, g.ay = shelfY_;
            stbtt_MakeGlyphBitmap(&f.info, &pixels_[static_cast<size_t>(g.ay) * kSize + g.ax], g.w, g.h, kSize,
                                  scale, scale, index);
            shelfX_ += g.w + 1;
            shelfH_ = std::max(shelfH_, g.h);
            // An empty range sits at 0..0, and taking the minimum with it would stretch the upload
            // up to row 0, so the first glyph sets the range outright.
            if (dirtyY1 <= dirtyY0) dirtyY0 = g.ay, dirtyY1 = g.ay + g.h;
            dirtyY0 = std::min(dirtyY0, g.ay);
            dirtyY1 = std::max(dirtyY1, g.ay + g.h);
        }
    }
    // References into an unordered_map survive later insertions, so this one holds until reset().
    return glyphs_.emplace(key, g).first->second;
}

float FontAtlas::measureLine(const std::string& utf8, bool bold, int px) {
    if (!loaded_) return 0;
    decodeUtf8(utf8, codepoints_);
    float w = 0;
    // Sums advances without kerning, as appendText() does. Measuring also rasterises glyphs that
    // are not cached yet and so uses atlas space.
    for (uint32_t cp : codepoints_) w += glyph(bold ? 1 : 0, px, cp).advance;
    return w;
}

void FontAtlas::appendText(const DrawUI& e, const UiTransform& t, std::vector<UiVertex>& out) {
    if (!loaded_ || e.text.empty() || e.color.a <= 0) return;
    int face = e.bold ? 1 : 0;
    // Text is rasterised at its final pixel size instead of being stretched: size 16 at scale 1.5
    // uses 24-pixel glyphs.
    int px = std::clamp(static_cast<int>(std::lround(e.fontSize * t.scaleY)), 4, 256);
    Face& f = *faces_[face];
    float scale = stbtt_ScaleForMappingEmToPixels(&f.info, static_cast<float>(px));
    float ascent = f.ascent * scale, lineH = (f.ascent - f.descent + f.lineGap) * scale;
    float rx = e.x * t.scaleX, ry = e.y * t.scaleY, rw = e.w * t.scaleX, rh = e.h * t.scaleY;

    decodeUtf8(e.text, codepoints_);
    // Break into lines: explicit '\n', and at the last space before a line overflows the rect.
    struct Line {
        size_t begin, end;
        float width;
    };
    Line lines[64];
    int lineCount = 0;
    size_t begin = 0;
    // The <= lets text that ends in '\n' produce a last empty line, which counts towards the block
    // height. Lines past the 64th are dropped.
    while (begin <= codepoints_.size() && lineCount < 64) {
        float w = 0, wAtSpace = 0;
        size_t i = begin, lastSpace = std::string::npos;
        for (; i < codepoints_.size() && codepoints_[i] != '\n'; ++i) {
            float a = glyph(face, px, codepoints_[i]).advance;
            // Records the width before the space, so a wrapped line is aligned without its
            // trailing blank.
            if (codepoints_[i] == ' ') lastSpace = i, wAtSpace = w;
            // With advances of 10 and a width of 50, "ab cdef" overflows at 'e' and breaks after
            // "ab", width 20. A word with no space before it on its line runs over the edge, and a
            // width of zero or less turns wrapping off.
            if (rw > 0 && w + a > rw + 0.5f && lastSpace != std::string::npos) break;
            w += a;
        }
        if (i < codepoints_.size() && codepoints_[i] != '\n') {  // wrapped at a space
            lines[lineCount++] = {begin, lastSpace, wAtSpace};
            begin = lastSpace + 1;
        } else {
            lines[lineCount++] = {begin, i, w};
            begin = i + 1;
        }
    }

    // Alignment counts row by row through a 3x3 grid: 3 is middle left, 8 is bottom right.
    int row = std::clamp(e.align, 0, 8) / 3, col = std::clamp(e.align, 0, 8) % 3;
    float blockH = lineCount * lineH;
    float top = row == 0 ? ry : row == 1 ? ry + (rh - blockH) * 0.5f : ry + rh - blockH;
    // out may already hold other elements; this index tells rotateAboutPivot where the current one
    // starts.
    size_t first = out.size();
    const float inv = 1.0f / kSize;
    for (int li = 0; li < lineCount; ++li) {
        const Line& L = lines[li];
        float pen = col == 0 ? rx : col == 1 ? rx + (rw - L.width) * 0.5f : rx + rw - L.width;
        float baseline = std::round(top + li * lineH + ascent);
        for (size_t i = L.begin; i < L.end; ++i) {
            const Glyph& g = glyph(face, px, codepoints_[i]);
            if (g.w > 0) {
                // Rounding here puts texels on whole pixels, while pen itself stays fractional so
                // the error does not build up along the line.
                float x0 = std::round(pen) + g.ix0, y0 = baseline + g.iy0;
                float x1 = x0 + g.w, y1 = y0 + g.h;
                float u0 = g.ax * inv, v0 = g.ay * inv, u1 = (g.ax + g.w) * inv, v1 = (g.ay + g.h) * inv;
                out.push_back({x0, y0, u0, v0, e.color});
                out.push_back({x1, y0, u1, v0, e.color});
                out.push_back({x1, y1, u1, v1, e.color});
                out.push_back({x0, y0, u0, v0, e.color});
                out.push_back({x1, y1, u1, v1, e.color});
                out.push_back({x0, y1, u0, v1, e.color});
            }
            pen += g.advance;
        }
    }
    rotateAboutPivot(e, t, out, first);
}

}  // namespace pv
