#include "app/player/PngWriter.h"

#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pv {

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              std::string* error) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        if (error) *error = "no image to write to " + path;
        return false;
    }
    // Encoded in memory first, then written with every step checked: the encoder's own file
    // writing does not look at what the writes and the close return, so a full disk would pass.
    std::string png;
    auto append = [](void* to, void* data, int size) {
        static_cast<std::string*>(to)->append(static_cast<char*>(data), size_t(size));
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4)) {
        if (error) *error = "cannot encode the image for " + path;
        return false;
    }
    auto failed = [&](int e) {
        if (error) *error = "cannot write " + path + (e ? std::string(": ") + std::strerror(e) : std::string());
        return false;
    };
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return failed(errno);
    errno = 0;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size() && std::fflush(f) == 0;
    const int writeError = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return true;
    return failed(written ? errno : writeError);
}

}  // namespace pv
