#pragma once
// The few file-system calls the store makes, behind an interface so that tests can fail any one
// of them (short write, disk full, failed fsync, a crash before the rename) and count them.
// Every call returns 0 or an errno value.
#include <cstddef>
#include <string>

namespace pv {

class FileSystem {
public:
    // readFile's answer for something that is not a regular file (no errno value is negative).
    static constexpr int notRegularFile = -1;
    // strerror's text, and for notRegularFile "not a regular file".
    static std::string errorText(int error);

    virtual ~FileSystem() = default;

    // Creates `path` and its missing parents with `mode`; an existing directory is fine.
    virtual int makeDirectories(const std::string& path, unsigned mode) = 0;
    // Whole file into `out`, a regular file only; ENOENT when it does not exist, notRegularFile for a
    // FIFO, device, socket or folder (never opened in a way that could block), EFBIG when it holds
    // more than `maxBytes`.
    virtual int readFile(const std::string& path, std::string& out, size_t maxBytes) = 0;
    virtual int exists(const std::string& path, bool& out) = 0;
    // Creates `path` as a new file for writing with `mode`; `fd` is valid when 0 is returned.
    // EEXIST when anything is there already (a file, a link, a symlink): nothing found in the
    // folder is ever written through.
    virtual int createNew(const std::string& path, unsigned mode, int& fd) = 0;
    // The permission bits of a folder and whether this process's user owns it.
    virtual int folderMode(const std::string& path, unsigned& mode, bool& ours) = 0;
    virtual int setMode(const std::string& path, unsigned mode) = 0;
    // Writes up to `size` bytes; `written` says how many went out (may be short).
    virtual int write(int fd, const char* data, size_t size, size_t& written) = 0;
    virtual int sync(int fd) = 0;
    virtual int close(int fd) = 0;
    virtual int rename(const std::string& from, const std::string& to) = 0;
    virtual int link(const std::string& from, const std::string& to) = 0;
    virtual int remove(const std::string& path) = 0;
    // fsync of a directory, so that a rename inside it survives a power cut.
    virtual int syncDirectory(const std::string& path) = 0;
    // An exclusive, non-blocking lock held on an open lock file until unlock() or process exit.
    // EWOULDBLOCK when another process holds it.
    virtual int lock(const std::string& path, int& fd) = 0;
    virtual void unlock(int fd) = 0;
};

// The real POSIX calls.
class PosixFileSystem : public FileSystem {
public:
    int makeDirectories(const std::string& path, unsigned mode) override;
    int readFile(const std::string& path, std::string& out, size_t maxBytes) override;
    int exists(const std::string& path, bool& out) override;
    int createNew(const std::string& path, unsigned mode, int& fd) override;
    int folderMode(const std::string& path, unsigned& mode, bool& ours) override;
    int setMode(const std::string& path, unsigned mode) override;
    int write(int fd, const char* data, size_t size, size_t& written) override;
    int sync(int fd) override;
    int close(int fd) override;
    int rename(const std::string& from, const std::string& to) override;
    int link(const std::string& from, const std::string& to) override;
    int remove(const std::string& path) override;
    int syncDirectory(const std::string& path) override;
    int lock(const std::string& path, int& fd) override;
    void unlock(int fd) override;

    // One shared instance (it holds no state).
    static PosixFileSystem& instance();
};

}  // namespace pv
