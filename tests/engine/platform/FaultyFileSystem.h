#pragma once
// The real file system with a counter on every call and a fault that can be set on the N-th call
// from now: that call fails with an errno value, or the process "dies" there (that call and every
// later one fail without touching the disk), or writes go out a few bytes at a time.
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "engine/platform/FileSystem.h"

namespace pv::test {

class FaultyFileSystem : public FileSystem {
public:
    enum class Fault { None, Fail, Die };

    // Arms a fault for the call `n` calls from now (0: the next one).
    void failAt(int n, int error, Fault kind = Fault::Fail) {
        faultAt_ = calls + n;
        error_ = error;
        kind_ = kind;
    }
    void heal() {
        kind_ = Fault::None;
        dead_ = false;
    }
    int calls = 0;
    std::vector<std::string> log;  // call names in order
    size_t shortWrites = 0;        // > 0: each write sends at most this many bytes
    std::string foreignFolder;     // this folder reads as another user's

    int makeDirectories(const std::string& p, unsigned m) override {
        return step("makeDirectories", [&] { return real().makeDirectories(p, m); });
    }
    int readFile(const std::string& p, std::string& out, size_t maxBytes) override {
        return step("readFile", [&] { return real().readFile(p, out, maxBytes); });
    }
    int exists(const std::string& p, bool& out) override {
        return step("exists", [&] { return real().exists(p, out); });
    }
    int createNew(const std::string& p, unsigned m, int& fd) override {
        return step("createNew", [&] { return real().createNew(p, m, fd); });
    }
    int folderMode(const std::string& p, unsigned& mode, bool& ours) override {
        return step("folderMode", [&] {
            int e = real().folderMode(p, mode, ours);
            if (!e && !foreignFolder.empty() && p == foreignFolder) ours = false;
            return e;
        });
    }
    int setMode(const std::string& p, unsigned m) override {
        return step("setMode", [&] { return real().setMode(p, m); });
    }
    int write(int fd, const char* d, size_t n, size_t& w) override {
        return step("write", [&] { return real().write(fd, d, shortWrites ? std::min(n, shortWrites) : n, w); });
    }
    int sync(int fd) override {
        return step("sync", [&] { return real().sync(fd); });
    }
    int close(int fd) override {
        bool closed = false;
        int e = step("close", [&] {
            closed = true;
            return real().close(fd);
        });
        if (!closed) real().close(fd);  // the kernel closes it whatever close() reports
        return e;
    }
    int rename(const std::string& a, const std::string& b) override {
        return step("rename", [&] { return real().rename(a, b); });
    }
    int link(const std::string& a, const std::string& b) override {
        return step("link", [&] { return real().link(a, b); });
    }
    int remove(const std::string& p) override {
        return step("remove", [&] { return real().remove(p); });
    }
    int syncDirectory(const std::string& p) override {
        return step("syncDirectory", [&] { return real().syncDirectory(p); });
    }
    int lock(const std::string& p, int& fd) override {
        return step("lock", [&] { return real().lock(p, fd); });
    }
    void unlock(int fd) override { real().unlock(fd); }

private:
    static PosixFileSystem& real() { return PosixFileSystem::instance(); }

    template <class F>
    int step(const char* name, F&& f) {
        int index = calls++;
        log.push_back(name);
        if (dead_) return EIO;
        if (kind_ != Fault::None && index == faultAt_) {
            if (kind_ == Fault::Die) dead_ = true;
            else kind_ = Fault::None;
            return error_;
        }
        return f();
    }

    int faultAt_ = -1;
    int error_ = 0;
    Fault kind_ = Fault::None;
    bool dead_ = false;
};

}  // namespace pv::test
