// The glyph atlas: UTF-8, measuring, layout in the rect, atlas reuse.
#include "app/player/FontAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pv {
namespace {

// Checks the way from a string to glyph quads: UTF-8 decoding, line widths, placing and wrapping
// in a rect, and the reuse of rasterised glyphs. The fixture loads the fonts, text() describes a
// text element and layout() turns the vertices made for it into bounds and a row count, which the
// layout tests compare. Measuring also rasterises, so measureLine() changes the glyph count and
// the dirty flag that the last test follows from call to call.
TEST(Utf8, DecodesAndReplacesMalformedSequences) {
    struct Case {
        std::string in;
        std::vector<uint32_t> out;
    };
    // A valid sequence joins the low bits of its bytes: C3 A9 gives 3 * 64 + 0x29 = 0xE9. A broken
    // one gives U+FFFD and decoding goes on at the byte that did not fit, so the '(' after E2
    // survives. The literal "\xFF" "a" is split because a hex escape would otherwise take the 'a'
    // as another digit.
    const Case cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9", {0xE9}},                              // é
        {"\xE2\x82\xAC", {0x20AC}},                        // €
        {"\xF0\x9F\x9A\x8C", {0x1F68C}},                   // a bus
        {"\xC3", {0xFFFD}},                                // cut short at the end
        {"\xE2\x28\xA1", {0xFFFD, '(', 0xFFFD}},           // bad continuation
        {"\xFF" "a", {0xFFFD, 'a'}},
    };
    // Shared by all cases on purpose: decodeUtf8 has to replace what the case before left in it,
    // not append.
    std::vector<uint32_t> out;
    for (const Case& c : cases) {
        decodeUtf8(c.in, out);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

class FontAtlasTest : public ::testing::Test {
protected:
    // Skipping here keeps the test bodies from running on a machine without the default fonts,
    // even the one that loads a font of its own.
    void SetUp() override {
        std::string error;
        if (!atlas.load(&error)) GTEST_SKIP() << error;
    }
    // The rect starts at (10, 10) and the font is 20 px, numbers the tests below count on. Of the
    // align values used here, 0 is upper left, 4 the middle and 8 lower right.
    DrawUI text(const std::string& s, float w, float h, int align = 4) {
        DrawUI e;
        e.kind = DrawUI::Kind::Text;
        e.text = s;
        e.fontSize = 20;
        e.x = 10, e.y = 10, e.w = w, e.h = h;
        e.align = align;
        return e;
    }
    // Glyph quads' bounds and distinct rows.
    struct Box {
        // Starts inside out so that the first vertex sets all four bounds; with no vertices it
        // stays that way and rows stays 0.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        size_t rows = 0;
    };
    Box layout(const DrawUI& e) {
        std::vector<UiVertex> v;
        atlas.appendText(e, {}, v);
        Box b;
        std::vector<float> centres;
        for (size_t i = 0; i < v.size(); ++i) {
            b.x0 = std::min(b.x0, v[i].x), b.x1 = std::max(b.x1, v[i].x);
            b.y0 = std::min(b.y0, v[i].y), b.y1 = std::max(b.y1, v[i].y);
            // Each glyph is six vertices, two triangles; the first and third lie at opposite
            // heights of the quad, so their mean is its centre.
            if (i % 6 == 2) centres.push_back((v[i - 2].y + v[i].y) / 2);
        }
        // Rows: glyph centres more than half a line (20 px font) apart.
        std::sort(centres.begin(), centres.end());
        // Sorted, each centre needs comparing only with the one before: 20, 22, 44 has one gap
        // over 11 and so gives two rows.
        for (size_t i = 0; i < centres.size(); ++i)
            if (i == 0 || centres[i] - centres[i - 1] > 11) ++b.rows;
        return b;
    }
    FontAtlas atlas;
};

TEST_F(FontAtlasTest, MissingFontFileIsNamedInTheError) {
    FontAtlas other;
    std::string error;
    EXPECT_FALSE(other.load(&error, "/no/such/font.ttf", FontAtlas::kBoldPath));
    EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos);
    EXPECT_FALSE(other.loaded());
    std::vector<UiVertex> v;
    other.appendText(text("hello", 200, 40), {}, v);
    EXPECT_TRUE(v.empty());
}

TEST_F(FontAtlasTest, WidthGrowsWithTextAndBoldIsWider) {
    float one = atlas.measureLine("Cash", false, 20), two = atlas.measureLine("CashCash", false, 20);
    EXPECT_GT(one, 20);
    // Twice the text is twice the width to within a pixel, so nothing extra is added where the two
    // halves meet.
    EXPECT_NEAR(two, 2 * one, 1.0f);
    EXPECT_GT(atlas.measureLine("Cash", true, 20), one);
    EXPECT_NEAR(atlas.measureLine("Cash", false, 40), 2 * one, 2.0f);
}

TEST_F(FontAtlasTest, AlignmentPlacesTheLineInItsRect) {
    // The rect spans x 10 to 310 and y 10 to 110, so its middle is (160, 60).
    Box left = layout(text("Level 3", 300, 100, 0)), centre = layout(text("Level 3", 300, 100, 4)),
        right = layout(text("Level 3", 300, 100, 8));
    EXPECT_NEAR(left.x0, 10, 3);
    EXPECT_NEAR(right.x1, 310, 3);
    EXPECT_NEAR((centre.x0 + centre.x1) / 2, 160, 3);
    EXPECT_LT(left.y1, 40);    // upper row
    EXPECT_GT(right.y0, 80);   // lower row
    EXPECT_NEAR((centre.y0 + centre.y1) / 2, 60, 8);
}

TEST_F(FontAtlasTest, LongTextWrapsAtSpacesAndLineBreaksStartNewLines) {
    Box oneLine = layout(text("the bus is late today", 1000, 200));
    Box wrapped = layout(text("the bus is late today", 90, 200));
    // At 1000 wide nothing needs to wrap, so the second row can come only from the line break.
    Box broken = layout(text("first\nsecond", 1000, 200));
    EXPECT_EQ(oneLine.rows, 1u);
    EXPECT_GE(wrapped.rows, 3u);
    EXPECT_LE(wrapped.x1 - wrapped.x0, 95);
    EXPECT_EQ(broken.rows, 2u);
}

TEST_F(FontAtlasTest, GlyphsAreRasterisedOnceAndTheAtlasStartsOverWhenFull) {
    // Cleared first, so that the dirty flag checked below can come only from measuring "abc".
    atlas.markUploaded();
    atlas.measureLine("abc", false, 20);
    EXPECT_TRUE(atlas.dirty());
    int glyphs = atlas.glyphCount();
    atlas.markUploaded();
    // The same letters in another order must be found in the atlas: no new glyph and nothing to
    // upload.
    atlas.measureLine("cab", false, 20);
    EXPECT_FALSE(atlas.dirty());
    EXPECT_EQ(atlas.glyphCount(), glyphs);
    // Big sizes fill the atlas; the next frame starts it over instead of drawing garbage.
    for (int px = 100; px < 256 && atlas.glyphCount() < 4000; px += 2) atlas.measureLine("ABCDEFGHIJKLMNOPQRSTUVWXYZ", true, px);
    atlas.beginFrame();
    // The loop asked for 26 letters at many sizes, so a count under 10 means the atlas was
    // emptied.
    EXPECT_LT(atlas.glyphCount(), 10);
    EXPECT_TRUE(atlas.dirty());
}

}  // namespace
}  // namespace pv
