#pragma once
// The persistent key-value store: 32-bit ints, 32-bit floats and strings by case-sensitive key.
// Reads of a missing key (or of a key holding another type) give 0, 0.0f or "". Writes are
// visible at once; keys are never deleted.
//
// On disk (when opened on a directory): one human-readable record a line, floats written so they
// read back bit for bit, and a trailer with the record count and a checksum so that a cut-off file
// is known as damaged. A flush writes only when the bytes changed, and then atomically (temporary
// file, fsync, previous file kept as the backup, rename, fsync of the directory). A damaged file
// falls back to the backup; damaged files are moved aside, never overwritten. One process writes
// a directory at a time (a lock file); another one reads it and saves nothing.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace pv {

class Log;
class FileSystem;

class PreferenceStore {
public:
    static constexpr const char* fileName = "preferences.txt";
    static constexpr const char* backupName = "preferences.txt.bak";
    static constexpr const char* tempName = "preferences.txt.tmp";
    static constexpr const char* lockName = "parvolo.lock";
    // Values changed this long ago (seconds of real time) are written by tick().
    static constexpr double flushDelay = 1.0;
    // A saved game or backup larger than this is not read (it is moved aside as damaged), and the
    // store does not write one.
    static constexpr size_t maxFileBytes = size_t(16) << 20;

    // `fs` null: the real POSIX file system.
    explicit PreferenceStore(Log* log = nullptr, FileSystem* fs = nullptr);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // ---- what the game calls ----
    int32_t GetInt(const std::string& key) const;
    float GetFloat(const std::string& key) const;
    std::string GetString(const std::string& key) const;
    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    // Asks for the values to be written. Writes at once unless a write happened less than a second
    // ago; then tick() writes within the second (callers may ask every frame).
    void Save();
    // Adds `delta` to the int under `key`, stopping at the int32 limits instead of wrapping.
    // Returns the new value.
    int32_t addIntSaturating(const std::string& key, int64_t delta);

    // ---- what the engine calls ----
    // Uses `directory` (created 0700 when missing) for the file: takes the lock and loads it.
    // An existing directory open to others is made 0700 when this user owns it and refused
    // otherwise. False when the directory cannot be used; the store then keeps working in memory
    // only. A saved game or backup that is not a regular file, or too large, is moved aside like
    // a damaged one.
    bool open(const std::string& directory);
    bool isOpen() const { return !directory_.empty(); }
    // True when this process holds the lock (it is the one writer).
    bool writable() const { return isOpen() && lockFd_ >= 0 && !blocked_; }
    // True when some value differs from what is on disk.
    bool dirty() const { return dirty_; }
    // Writes now if anything changed. True when the file holds the current values afterwards
    // (always true for a store in memory).
    bool flush();
    // Called once a frame with the frame's real time: writes values that have been dirty for
    // flushDelay seconds.
    void tick(double realDeltaSeconds);
    // After the last flush: one line saying that this run's changes are not on disk, and why;
    // empty when everything is saved (or the store lives in memory).
    std::string unsavedReport() const;
    const std::string& directory() const { return directory_; }
    std::string filePath() const;
    size_t size() const { return values_.size(); }

    // ---- file format ----
    // The store's whole file for the current values (what a flush would write).
    std::string serialize() const;
    // Appends the trailer ("end COUNT CRC32") to the records in `body`.
    static std::string seal(std::string body, size_t records);
    enum class ParseResult { Ok, Damaged };
    // Reads a whole file into `out` (replacing it); on Damaged, `why` says what was wrong.
    ParseResult parse(const std::string& bytes, std::string& why);

    // The data directory to use: `override` if given, else $PARVOLO_DATA_DIR, else
    // $XDG_DATA_HOME/parvolo (only an absolute XDG_DATA_HOME counts), else $HOME/.local/share/parvolo.
    // Empty when none of them can be found.
    static std::string defaultDirectory(const std::string& override = "");

private:
    // A record of a type this build does not know, kept as written so that it survives a save.
    struct Opaque {
        std::string type, rest;
        bool operator==(const Opaque&) const = default;
    };
    using Value = std::variant<int32_t, float, std::string, Opaque>;

    void set(const std::string& key, Value v);
    bool load();
    bool checkFolderMode(const std::string& directory);
    enum class FileState { Ok, Missing, Damaged, Unreadable };
    FileState readAndParse(const std::string& path, std::string& bytes, std::string& why);
    void moveAside(const std::string& name, const std::string& why);
    bool writeFile(const std::string& bytes);
    void fail(const std::string& step, int error);
    void release();
    void logInfo(const std::string& line);
    void logError(const std::string& line);

    Log* log_ = nullptr;
    FileSystem* fs_ = nullptr;
    std::map<std::string, Value> values_;
    std::string directory_;
    std::string written_;  // bytes of the file as last read or written
    int lockFd_ = -1;
    bool dirty_ = false;
    bool blocked_ = false;  // a file we could not read or move aside: never overwrite it
    bool warnedReadOnly_ = false;
    std::string lastError_;    // the log line of the last failed save
    std::string lastFailure_;  // its step and reason ("rename: No space left on device")
    std::string lastBackupError_;
    double dirtyFor_ = 0;       // real seconds since the first unsaved change
    double sinceAttempt_ = 1e9;  // real seconds since the last write attempt
};

}  // namespace pv
