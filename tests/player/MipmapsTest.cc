// Mipmap levels made on the CPU: their sizes and filtering, and that they are the levels the
// driver's own glGenerateMipmap makes (so textures look the same as before).
#include "app/player/Mipmaps.h"

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <random>

#include "tests/player/PlayerTestScene.h"

namespace pv::test {
namespace {

std::vector<uint8_t> noise(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (auto& v : px) v = uint8_t(rng());
    return px;
}

TEST(Mipmaps, HalvesToTheGlLevelSizesDownToOne) {
    struct Case {
        int w, h, outW, outH;
    } cases[] = {{4, 4, 2, 2}, {5, 3, 2, 1}, {1, 6, 1, 3}, {7, 1, 3, 1}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        int ow = 0, oh = 0;
        std::vector<uint8_t> out = halveRgba(noise(c.w, c.h, 1), c.w, c.h, ow, oh);
        EXPECT_EQ(ow, c.outW) << c.w << "x" << c.h;
        EXPECT_EQ(oh, c.outH) << c.w << "x" << c.h;
        EXPECT_EQ(out.size(), size_t(c.outW) * size_t(c.outH) * 4);
    }
}

TEST(Mipmaps, EvenSizesAverageEachTwoByTwoRoundingEachPair) {
    // Red: across first, (119 + 172) / 2 = 145.5 -> 146 and (117 + 124) / 2 = 120.5 -> 121, then
    // 133.5 -> 134, where the plain mean of the four is 133. Green: 0 and 255 in each row give 128.
    // Blue, down: 255 over 0 gives 128. Alpha: all equal stays.
    std::vector<uint8_t> src = {119, 0, 255, 7, 172, 255, 255, 7, 117, 0, 0, 7, 124, 255, 0, 7};
    int ow = 0, oh = 0;
    std::vector<uint8_t> out = halveRgba(src, 2, 2, ow, oh);
    EXPECT_EQ(out, (std::vector<uint8_t>{134, 128, 128, 7}));
}

class MipmapsGl : public GlFixture {
protected:
    static std::vector<uint8_t> readLevel(GLuint tex, int level, int w, int h) {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, level);
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        return px;
    }
    static GLuint texture(const std::vector<uint8_t>& px, int w, int h) {
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return tex;
    }
};

// Every level of a noisy texture, uploaded from the CPU, against the driver's glGenerateMipmap:
// the largest difference in any channel of any texel.
TEST_F(MipmapsGl, UploadedLevelsMatchTheDriversOwn) {
    struct Case {
        int w, h;
        int tolerance;  // even sizes filter exactly alike; odd ones may round a weight otherwise
    } cases[] = {{64, 32, 0}, {16, 16, 0}, {2, 8, 0}, {13, 7, 1}, {1, 5, 1}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> src = noise(c.w, c.h, unsigned(c.w * 100 + c.h));
        const GLuint theirs = texture(src, c.w, c.h);
        glGenerateMipmap(GL_TEXTURE_2D);
        GLuint ours = 0;
        glGenTextures(1, &ours);
        glBindTexture(GL_TEXTURE_2D, ours);
        glTexStorage2D(GL_TEXTURE_2D, mipLevels(c.w, c.h), GL_RGBA8, c.w, c.h);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, c.w, c.h, GL_RGBA, GL_UNSIGNED_BYTE, src.data());
        uploadMipmaps(src, c.w, c.h);
        int w = c.w, h = c.h, level = 1;
        for (; w > 1 || h > 1; ++level) {
            w = std::max(1, w / 2), h = std::max(1, h / 2);
            const std::vector<uint8_t> a = readLevel(ours, level, w, h), b = readLevel(theirs, level, w, h);
            int most = 0;
            for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
            EXPECT_LE(most, c.tolerance) << c.w << "x" << c.h << " level " << level;
        }
        EXPECT_EQ(level, mipLevels(c.w, c.h)) << c.w << "x" << c.h;
        GLuint both[] = {ours, theirs};
        glDeleteTextures(2, both);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace pv::test
