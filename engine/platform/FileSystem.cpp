/*
 * Carries out the store's file operations with POSIX calls and hands errno back as the return
 * value. Descriptors from createNew() go through write(), sync() and close(), which the caller
 * must call in that order for data to be on disk; one from lock() is given back through unlock().
 * A failed createNew() or lock() leaves fd at -1, so nothing is left to close.
 */
#include "engine/platform/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace pv {

int PosixFileSystem::makeDirectories(const std::string& path, unsigned mode) {
    if (path.empty()) return ENOENT;
    // Create each missing component in turn; existing ones are left as they are.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        // A prefix is made at each slash and at the end: "/a/b" makes "/a", then "/a/b". Starting
        // at 1 skips the root slash.
        if (pos != path.size() && path[pos] != '/') continue;
        std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return errno;
    }
    // mkdir also reports EEXIST when a plain file has the name, so the last component is checked
    // to be a folder.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

std::string FileSystem::errorText(int error) {
    return error == notRegularFile ? "not a regular file" : std::strerror(error);
}

int PosixFileSystem::readFile(const std::string& path, std::string& out, size_t maxBytes) {
    out.clear();
    struct stat st {};
    // A device is not even opened. Should one be swapped in after this look, O_NONBLOCK keeps the
    // open of a FIFO from waiting for a writer, and fstat refuses it.
    if (::stat(path.c_str(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return notRegularFile;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    int e = ::fstat(fd, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : notRegularFile);
    // Refuses an oversized file before reading it; the check in the loop covers one that grows
    // afterwards.
    if (!e && uint64_t(st.st_size) > maxBytes) e = EFBIG;
    char buf[16384];
    while (!e) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno != EINTR) e = errno;
            // After EINTR the read is tried again; after another error e is set and the loop ends.
            continue;
        }
        if (n == 0) break;
        if (out.size() + size_t(n) > maxBytes) e = EFBIG;  // grew while being read
        else out.append(buf, size_t(n));
    }
    ::close(fd);
    // A failed read never hands back part of a file.
    if (e) out.clear();
    return e;
}

int PosixFileSystem::exists(const std::string& path, bool& out) {
    struct stat st {};
    // lstat looks at the name itself, so a symlink whose target is gone still counts as existing.
    if (::lstat(path.c_str(), &st) == 0) {
        out = true;
        return 0;
    }
    out = false;
    return errno == ENOENT ? 0 : errno;
}

int PosixFileSystem::createNew(const std::string& path, unsigned mode, int& fd) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) return errno;
    // The umask may have narrowed the mode: set it as asked.
    if (::fchmod(fd, mode) != 0) {
        int e = errno;
        ::close(fd);
        fd = -1;
        return e;
    }
    return 0;
}

int PosixFileSystem::folderMode(const std::string& path, unsigned& mode, bool& ours) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    mode = unsigned(st.st_mode & 07777);
    ours = st.st_uid == ::geteuid();
    return 0;
}

int PosixFileSystem::setMode(const std::string& path, unsigned mode) {
    return ::chmod(path.c_str(), mode) == 0 ? 0 : errno;
}

int PosixFileSystem::write(int fd, const char* data, size_t size, size_t& written) {
    written = 0;
    for (;;) {
        // Only an interrupted call is repeated here. A short write is returned as success, and the
        // caller sends the remainder.
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        written = size_t(n);
        return 0;
    }
}

int PosixFileSystem::sync(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }
int PosixFileSystem::close(int fd) { return ::close(fd) == 0 ? 0 : errno; }
int PosixFileSystem::rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
int PosixFileSystem::link(const std::string& from, const std::string& to) {
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
int PosixFileSystem::remove(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int PosixFileSystem::syncDirectory(const std::string& path) {
    // A directory is opened for reading, which is enough for fsync on it.
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int e = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return e;
}

int PosixFileSystem::lock(const std::string& path, int& fd) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return errno;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Both codes mean that the lock is taken, so callers need to test for EWOULDBLOCK alone.
        int e = errno == EAGAIN ? EWOULDBLOCK : errno;
        ::close(fd);
        fd = -1;
        return e;
    }
    return 0;
}

void PosixFileSystem::unlock(int fd) {
    if (fd < 0) return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

PosixFileSystem& PosixFileSystem::instance() {
    static PosixFileSystem fs;
    return fs;
}

}  // namespace pv
