#pragma once
// Text from the system's DejaVu Sans (regular and bold) through stb_truetype: glyphs are rasterised on
// first use into one 8-bit atlas that the renderer uploads when it changed.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/player/UiGeometry.h"

namespace pv {

class FontAtlas {
public:
    static constexpr int kSize = 1024;
    static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Loads both faces; on failure says which file is missing or unreadable (text is then not drawn).
    bool load(std::string* error, const std::string& regularPath = kRegularPath,
              const std::string& boldPath = kBoldPath);
    bool loaded() const { return loaded_; }

    // Appends the glyph quads of a text element laid out in its rect (alignment, wrapping at spaces,
    // explicit line breaks). UVs address the atlas.
    void appendText(const DrawUI& e, const UiTransform& t, std::vector<UiVertex>& out);
    // Width in pixels of one line at a pixel size.
    float measureLine(const std::string& utf8, bool bold, int pixelSize);

    // Starts a frame: an atlas that is nearly full is emptied here, never in the middle of a frame.
    void beginFrame();
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Rows changed since the last upload ([y0, y1)), empty when nothing changed.
    bool dirty() const { return dirtyY1 > dirtyY0; }
    int dirtyY0 = 0, dirtyY1 = 0;
    void markUploaded() { dirtyY0 = dirtyY1 = 0; }
    int glyphCount() const { return static_cast<int>(glyphs_.size()); }

private:
    struct Face;
    struct Glyph {
        int ix0 = 0, iy0 = 0, w = 0, h = 0;  // bitmap box relative to the pen on the baseline
        int ax = 0, ay = 0;                  // atlas position
        float advance = 0;
    };
    const Glyph& glyph(int face, int pixelSize, uint32_t codepoint);
    void reset();

    Face* faces_[2] = {nullptr, nullptr};
    bool loaded_ = false;
    std::vector<uint8_t> pixels_;
    std::unordered_map<uint64_t, Glyph> glyphs_;
    int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
    bool full_ = false;
    std::vector<uint32_t> codepoints_;  // scratch, kept to avoid per-frame allocation
};

// Decodes UTF-8, replacing malformed sequences with U+FFFD.
void decodeUtf8(const std::string& s, std::vector<uint32_t>& out);

}  // namespace pv
