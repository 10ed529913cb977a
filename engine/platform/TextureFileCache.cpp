/*
 * Keeps painted RGBA pixels on disk so that load() can hand them back in place of painting them
 * again. A file is a text header, the raw pixels and an 8-byte checksum over both. save() writes
 * that layout and load() rebuilds the same header to compare, so the two must change together.
 * Both find the file through pathFor(), which hashes the generator version and the description.
 * Failures are quiet: load() returns false, and save() returns without a word.
 */
#include "engine/platform/TextureFileCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pv {

namespace {

// First line of the header, so changing it turns existing files into misses. Change it whenever
// the file layout or checksum() changes.
constexpr char kMagic[] = "parvolo texture 2\n";

uint64_t fnv1a(const void* data, size_t n, uint64_t h = 0xcbf29ce484222325ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// The file's checksum: FNV-1a's steps over eight bytes at a time (a quarter of a megabyte a
// texture), then the tail byte by byte.
uint64_t checksum(const char* data, size_t n) {
    // A multiplication carries bits upwards only, so the shift after it brings high bits back down
    // to where they affect the whole word. The memcpy allows data that is not aligned to eight
    // bytes. With n = 20, two words go through the loop and four bytes through fnv1a().
    uint64_t h = 0xcbf29ce484222325ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    return fnv1a(data + i, n - i, h);
}

std::string hex64(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

bool writeAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        // A result of 0 counts as failure too, so the loop cannot spin without progress. A short
        // write just moves on to the remaining bytes.
        if (w <= 0) return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace

TextureFileCache::TextureFileCache(std::string folder, std::string generatorsVersion)
    : folder_(std::move(folder)), version_(std::move(generatorsVersion)) {}

std::string TextureFileCache::defaultFolder() {
    // An empty or relative value fails the '/' test and falls through to HOME.
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && x[0] == '/')
        return std::string(x) + "/parvolo/textures";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.cache/parvolo/textures";
    return {};
}

std::string TextureFileCache::header(const std::string& description, int width, int height) const {
    return std::string(kMagic) + version_ + "\n" + std::to_string(width) + "x" + std::to_string(height) +
           "\n" + description + "\n";
}

std::string TextureFileCache::pathFor(const std::string& description) const {
    // The size is not part of the name: two sizes of one description share a file, and the header
    // tells them apart.
    std::string key = version_ + "\n" + description;
    return folder_ + "/" + hex64(fnv1a(key.data(), key.size())) + ".tex";
}

bool TextureFileCache::load(const std::string& description, int width, int height,
                            std::vector<uint8_t>& rgba) {
    // Leaves without counting a miss, since no file was looked for.
    if (folder_.empty() || width <= 0 || height <= 0) return false;
    const std::string head = header(description, width, height);
    const size_t pixelBytes = size_t(width) * size_t(height) * 4;
    const size_t expected = head.size() + pixelBytes + 8;
    // Only a regular file of exactly the right size is read: a FIFO or device never blocks us.
    int fd = ::open(pathFor(description).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        ++misses;
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) == expected;
    std::string bytes;
    if (ok) {
        bytes.resize(expected);
        size_t got = 0;
        while (got < expected) {
            ssize_t n = ::read(fd, bytes.data() + got, expected - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        ok = got == expected;
    }
    ::close(fd);
    // The name is only a hash, so the header text must match in full before the pixels are taken
    // as this description's.
    ok = ok && bytes.compare(0, head.size(), head) == 0;
    if (ok) {
        uint64_t sum;
        std::memcpy(&sum, bytes.data() + head.size() + pixelBytes, 8);
        ok = sum == checksum(bytes.data(), head.size() + pixelBytes);
    }
    if (!ok) {
        ++misses;
        return false;
    }
    // The caller's vector is touched only here, after the checks have passed.
    rgba.assign(bytes.begin() + std::ptrdiff_t(head.size()),
                bytes.begin() + std::ptrdiff_t(head.size() + pixelBytes));
    ++hits;
    return true;
}

void TextureFileCache::save(const std::string& description, int width, int height,
                            const std::vector<uint8_t>& rgba) {
    if (folder_.empty() || rgba.size() != size_t(width) * size_t(height) * 4) return;
    if (!folderMade_) {
        // Makes the parents one by one: "/a/b" gives "/a", then "/a/b". Starting at 1 skips the
        // leading slash. folderMade_ is set after the last one, so a failed attempt is tried again
        // at the next save.
        for (size_t pos = 1; pos <= folder_.size(); ++pos) {
            if (pos != folder_.size() && folder_[pos] != '/') continue;
            if (::mkdir(folder_.substr(0, pos).c_str(), 0700) != 0 && errno != EEXIST) return;
        }
        folderMade_ = true;
    }
    std::string head = header(description, width, height);
    std::string bytes = head;
    bytes.append(reinterpret_cast<const char*>(rgba.data()), rgba.size());
    uint64_t sum = checksum(bytes.data(), bytes.size());
    // Stored in the machine's own byte order, the way load() copies it back.
    bytes.append(reinterpret_cast<const char*>(&sum), 8);
    // A temporary file of our own (always new, never a link someone left there), then a rename, so
    // a reader sees the old file or the whole new one; two games saving at once both succeed.
    static std::atomic<unsigned> counter{0};
    std::string path = pathFor(description);
    std::string tmp = path + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    // close() stands first so that it runs even after a failed write; its own error also counts as
    // failure.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) {
        ++writes;
        return;
    }
    ::unlink(tmp.c_str());
}

}  // namespace pv
