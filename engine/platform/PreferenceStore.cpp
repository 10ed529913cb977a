/*
 * Keeps typed values in memory by key and saves them as one checksummed text file in a locked
 * folder. open() prepares the folder, takes the lock and loads the main file, or else the backup;
 * without the lock the values can still be read. Setters mark the store dirty; Save() and tick()
 * hold writes back until flushDelay has passed, while flush() does not wait. A save goes through
 * serialize() and writeFile(): new temporary file, fsync, old main file kept as backup, then
 * rename. parse() takes only a file that passes the checksum, record and count checks.
 */
#include "engine/platform/PreferenceStore.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>

#include "engine/core/Log.h"
#include "engine/platform/FileSystem.h"

namespace pv {

namespace {

constexpr const char* headerComment =
    "# Parvolo saved state. One record a line: i (int), f (float), s (string), then the key and value.\n";
constexpr const char* headerLine = "parvolo-store 1";

// Comparing bits tells 0.0 from -0.0 and finds a NaN equal to itself, which == on floats does not.
uint32_t floatBits(float f) { return std::bit_cast<uint32_t>(f); }

// The common reflected CRC-32, one table step a byte; the text "123456789" gives cbf43926. The
// table is built on the first call. Changing any part of this makes existing files fail their
// checksum.
uint32_t crc32(std::string_view bytes) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

const char hexDigits[] = "0123456789abcdef";

void appendHex32(std::string& out, uint32_t v) {
    // Takes the highest four bits first and keeps leading zeros, so the result has eight digits:
    // 10 becomes "0000000a".
    for (int shift = 28; shift >= 0; shift -= 4) out += hexDigits[(v >> shift) & 0xF];
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Capital letters are refused, since the writer uses lower case only.
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool parseHex32(std::string_view s, uint32_t& out) {
    // Exactly eight digits are taken, so the shift below cannot push out a digit and a shortened
    // checksum is refused.
    if (s.size() != 8) return false;
    out = 0;
    for (char c : s) {
        int v = hexValue(c);
        if (v < 0) return false;
        out = (out << 4) | uint32_t(v);
    }
    return true;
}

// Keys and strings are written in double quotes; quote, backslash and control bytes escaped.
void appendQuoted(std::string& out, std::string_view s) {
    out += '"';
    // The bytes must be unsigned: as a signed char, a UTF-8 byte of 0x80 or above would be
    // negative and pass the test for control bytes below. As it is, such bytes go out unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            // A raw line end would split the record, since parse() cuts the file at line ends
            // before it looks at quotes.
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    // Two digits are always written, because the reader takes exactly two: byte
                    // 0x1B becomes \x1b.
                    out += "\\x";
                    out += hexDigits[c >> 4];
                    out += hexDigits[c & 0xF];
                } else {
                    out += char(c);
                }
        }
    }
    out += '"';
}

// Reads a quoted string at the start of `s`; `s` is left after the closing quote.
bool readQuoted(std::string_view& s, std::string& out) {
    out.clear();
    if (s.empty() || s[0] != '"') return false;
    size_t i = 1;
    while (i < s.size()) {
        char c = s[i++];
        if (c == '"') {
            // The view moves only on success, so after a failure the caller still has the whole
            // text.
            s.remove_prefix(i);
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the string is cut off.
        if (i >= s.size()) return false;
        char e = s[i++];
        switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                if (i + 2 > s.size()) return false;
                int hi = hexValue(s[i]), lo = hexValue(s[i + 1]);
                if (hi < 0 || lo < 0) return false;
                out += char(hi * 16 + lo);
                i += 2;
                break;
            }
            // An unknown escape makes the record unreadable; keeping it as plain text would change
            // the value without notice.
            default: return false;
        }
    }
    // The text ended before a closing quote.
    return false;
}

// Finite values and infinities in their shortest decimal form that reads back exactly; NaNs by
// their bits, since a decimal form would lose the payload and sign.
void appendFloat(std::string& out, float f) {
    // Only a NaN differs from itself.
    if (f != f) {
        out += "nan:";
        appendHex32(out, floatBits(f));
        return;
    }
    char buf[64];
    // With no precision given, to_chars picks the shortest exact form, 0.1f as "0.1", and writes
    // infinities as "inf" and "-inf", the two words parseFloat() accepts. It adds no terminating
    // zero, so the length comes from r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    out.append(buf, r.ptr);
}

bool parseFloat(std::string_view s, float& out) {
    if (s.starts_with("nan:")) {
        uint32_t bits;
        if (!parseHex32(s.substr(4), bits)) return false;
        out = std::bit_cast<float>(bits);
        // Bits that are no NaN are refused: "nan:3f800000" holds the bits of 1.0, which the writer
        // puts out as a decimal.
        return out != out;
    }
    if (s.empty()) return false;
    if (s == "inf" || s == "-inf") {
        out = s[0] == '-' ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        return true;
    }
    // Plain decimal only: digits, sign, point and exponent (no "nan", "infinity" or hex forms).
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e')) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be used, so "1.5-" fails although its characters are all allowed.
    if (r.ptr != s.data() + s.size()) return false;
    if (r.ec == std::errc::result_out_of_range) {
        // Subnormals are reported as out of range by some libraries; strtof reads them exactly.
        std::string z(s);
        char* end = nullptr;
        errno = 0;
        float v = std::strtof(z.c_str(), &end);
        // Overflow comes back as an infinity and is refused, as for "1e40"; a tiny value such as
        // "1e-45" is kept.
        if (end != z.c_str() + z.size() || v == std::numeric_limits<float>::infinity() ||
            v == -std::numeric_limits<float>::infinity())
            return false;
        out = v;
        return true;
    }
    return r.ec == std::errc();
}

bool parseInt32(std::string_view s, int32_t& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // Text left over, as in "12x", and values outside 32 bits, as in "2147483648", are both
    // refused.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool isTypeWord(std::string_view s) {
    // A type word is 1 to 16 lower-case letters, which leaves room for record types this code does
    // not know while refusing stray text.
    if (s.empty() || s.size() > 16) return false;
    for (char c : s)
        if (c < 'a' || c > 'z') return false;
    return true;
}

std::string errnoText(int e) { return FileSystem::errorText(e); }

std::string octal(unsigned mode) {
    char buf[8];
    // The mask limits the text to four octal digits, which fit the buffer with the closing zero.
    std::snprintf(buf, sizeof buf, "%04o", mode & 07777);
    return buf;
}

}  // namespace

// Without a file system the shared POSIX one is used; without a log, messages are dropped. Neither
// object is deleted here, so both must outlive the store, whose destructor may still call
// unlock().
PreferenceStore::PreferenceStore(Log* log, FileSystem* fs)
    : log_(log), fs_(fs ? fs : &PosixFileSystem::instance()) {}

// Only the lock is given up here. Values still dirty are not written, so a caller that wants them
// on disk calls flush() first.
PreferenceStore::~PreferenceStore() { release(); }

void PreferenceStore::release() {
    if (lockFd_ >= 0) fs_->unlock(lockFd_);
    // Resetting the descriptor makes a second release() harmless; otherwise it could close a
    // number that has since been given to another file.
    lockFd_ = -1;
}

void PreferenceStore::logInfo(const std::string& line) {
    if (log_) log_->info(line);
}
void PreferenceStore::logError(const std::string& line) {
    if (log_) log_->error(line);
}

// ---- values ---------------------------------------------------------------------------------

int32_t PreferenceStore::GetInt(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    // There is no conversion between types: a float or string under this key reads as 0, the same
    // as a missing key.
    if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
    return 0;
}

float PreferenceStore::GetFloat(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0.0f;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return 0.0f;
}

std::string PreferenceStore::GetString(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return {};
}

// Tells a stored 0 or empty string from no value. It is also true for a key whose record type is
// unknown, which the getters read as their default.
bool PreferenceStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

void PreferenceStore::SetInt(const std::string& key, int32_t value) { set(key, value); }
void PreferenceStore::SetFloat(const std::string& key, float value) { set(key, value); }
void PreferenceStore::SetString(const std::string& key, const std::string& value) { set(key, value); }

int32_t PreferenceStore::addIntSaturating(const std::string& key, int64_t delta) {
    // Clamping the delta first keeps the 64-bit sum from overflowing; the result saturates anyway.
    constexpr int64_t span = int64_t(1) << 33;
    // The span is wider than the whole 32-bit range, so a clamped delta still reaches either end.
    // Adding 1000 to 2147483000 gives 2147484000, which is stored as 2147483647.
    int64_t sum = int64_t(GetInt(key)) + std::clamp<int64_t>(delta, -span, span);
    int32_t v = int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max()));
    SetInt(key, v);
    return v;
}

void PreferenceStore::set(const std::string& key, Value v) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        const Value& old = it->second;
        // The same number under another type is a change: integer 1 over float 1.0 replaces the
        // value and its type.
        bool same = old.index() == v.index();
        // Floats compare by bits, so that -0.0 over 0.0 or a new NaN payload counts as a change.
        if (same && std::holds_alternative<float>(v))
            same = floatBits(std::get<float>(old)) == floatBits(std::get<float>(v));
        else if (same)
            same = old == v;
        // Setting an equal value leaves the store clean and so causes no write.
        if (same) return;
        it->second = std::move(v);
    } else {
        values_.emplace(key, std::move(v));
    }
    // The time counts from the first unsaved change and is not restarted by later ones, so a
    // steady stream of changes cannot put off the save for good.
    if (!dirty_) {
        dirty_ = true;
        dirtyFor_ = 0;
    }
}

// ---- file format ----------------------------------------------------------------------------

std::string PreferenceStore::serialize() const {
    std::string out;
    // A guess at the size to save reallocations; the string still grows when it needs to.
    out.reserve(64 + values_.size() * 32);
    out += headerComment;
    out += headerLine;
    out += '\n';
    for (const auto& [key, value] : values_) {
        if (auto* i = std::get_if<int32_t>(&value)) {
            out += "i ";
            appendQuoted(out, key);
            out += ' ';
            char buf[16];
            auto r = std::to_chars(buf, buf + sizeof buf, *i);
            out.append(buf, r.ptr);
        } else if (auto* f = std::get_if<float>(&value)) {
            out += "f ";
            appendQuoted(out, key);
            out += ' ';
            appendFloat(out, *f);
        } else if (auto* s = std::get_if<std::string>(&value)) {
            out += "s ";
            appendQuoted(out, key);
            out += ' ';
            appendQuoted(out, *s);
        } else {
            // An unknown record goes out with the type and text it was read with, so loading and
            // saving here does not lose it.
            const auto& o = std::get<Opaque>(value);
            out += o.type;
            out += ' ';
            appendQuoted(out, key);
            out += ' ';
            out += o.rest;
        }
        out += '\n';
    }
    // The count covers records only, not the comment or header line, as parse() counts them.
    return seal(std::move(out), values_.size());
}

std::string PreferenceStore::seal(std::string body, size_t records) {
    // The sum is taken before the trailer is added, so it covers exactly the bytes up to the start
    // of the last line.
    uint32_t sum = crc32(body);
    body += "end ";
    body += std::to_string(records);
    body += ' ';
    appendHex32(body, sum);
    body += '\n';
    return body;
}

PreferenceStore::ParseResult PreferenceStore::parse(const std::string& bytes, std::string& why) {
    // Sets the reason and the result together, so that a damaged file always comes with a text for
    // the log.
    auto damaged = [&](std::string text) {
        why = std::move(text);
        return ParseResult::Damaged;
    };
    if (bytes.empty()) return damaged("the file is empty");
    if (bytes.back() != '\n') return damaged("the file is cut off (no line end at the end)");
    // The trailer is the last line: "end COUNT CRC32".
    size_t lastStart = bytes.rfind('\n', bytes.size() - 2);
    lastStart = lastStart == std::string::npos ? 0 : lastStart + 1;
    std::string_view trailer(bytes.data() + lastStart, bytes.size() - 1 - lastStart);
    std::string_view body(bytes.data(), lastStart);
    if (!trailer.starts_with("end ")) return damaged("the file is cut off (no trailer)");
    trailer.remove_prefix(4);
    size_t sp = trailer.find(' ');
    if (sp == std::string_view::npos) return damaged("the trailer is cut off");
    // Both trailer numbers must be read to their last character: "end 3x 0000000a" is refused.
    size_t count = 0;
    auto cr = std::from_chars(trailer.data(), trailer.data() + sp, count);
    uint32_t sum = 0;
    if (cr.ec != std::errc() || cr.ptr != trailer.data() + sp || !parseHex32(trailer.substr(sp + 1), sum))
        return damaged("the trailer is unreadable");
    // Checked before the records are read, so a changed byte in a comment or blank line also
    // counts as damage.
    if (crc32(body) != sum) return damaged("the checksum does not match");

    // Records gather in a local map and replace values_ only after the last check, so a damaged
    // file cannot leave half its values behind.
    std::map<std::string, Value> values;
    bool sawHeader = false;
    size_t lineNo = 0;
    while (!body.empty()) {
        size_t nl = body.find('\n');
        // The body is empty or ends with a line end, so the search finds one each time round.
        std::string_view line = body.substr(0, nl);
        body.remove_prefix(nl + 1);
        ++lineNo;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        if (line.empty() || line[0] == '#') continue;
        if (!sawHeader) {
            // Later versions may add record types; the header's first word is what counts.
            if (!line.starts_with("parvolo-store ")) return damaged(where + "not a Parvolo store file");
            sawHeader = true;
            continue;
        }
        size_t tsp = line.find(' ');
        if (tsp == std::string_view::npos) return damaged(where + "a record is cut off");
        std::string_view type = line.substr(0, tsp);
        if (!isTypeWord(type)) return damaged(where + "unknown record");
        std::string_view rest = line.substr(tsp + 1);
        std::string key;
        // For the line i "coins" 12 the type is "i", the key is coins, and rest is ' 12' until the
        // space is dropped. The space is required, so text cannot run on from the closing quote.
        if (!readQuoted(rest, key) || !rest.starts_with(' ')) return damaged(where + "unreadable key");
        rest.remove_prefix(1);
        Value v;
        if (type == "i") {
            int32_t i;
            if (!parseInt32(rest, i)) return damaged(where + "unreadable integer");
            v = i;
        } else if (type == "f") {
            float f;
            if (!parseFloat(rest, f)) return damaged(where + "unreadable float");
            v = f;
        } else if (type == "s") {
            std::string s;
            // Nothing may follow the closing quote of the value.
            if (!readQuoted(rest, s) || !rest.empty()) return damaged(where + "unreadable string");
            v = std::move(s);
        } else {
            // An unknown type is no damage: its text is kept unread for serialize() to write back.
            v = Opaque{std::string(type), std::string(rest)};
        }
        // The store never writes a key twice: a second one means the file was altered.
        if (!values.emplace(std::move(key), std::move(v)).second) return damaged(where + "a key appears twice");
    }
    if (!sawHeader) return damaged("not a Parvolo store file");
    // Comes after the duplicate check, so the size of the map is the number of records read.
    if (values.size() != count) return damaged("the record count does not match");
    values_ = std::move(values);
    return ParseResult::Ok;
}

// ---- directory and loading ------------------------------------------------------------------

std::string PreferenceStore::defaultDirectory(const std::string& override) {
    auto absolute = [](std::string p) {
        std::error_code ec;
        // An absolute path keeps pointing at the same folder if the process later changes its
        // working directory. If it cannot be made, the path is used as given.
        auto a = std::filesystem::absolute(p, ec);
        return ec ? p : a.lexically_normal().string();
    };
    // The first usable source wins: the caller's override, PARVOLO_DATA_DIR, XDG_DATA_HOME, then
    // HOME. The last two count only when they start with a slash; an empty result makes open()
    // return false.
    if (!override.empty()) return absolute(override);
    if (const char* e = std::getenv("PARVOLO_DATA_DIR"); e && *e) return absolute(e);
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') return std::string(x) + "/parvolo";
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') return std::string(h) + "/.local/share/parvolo";
    return {};
}

std::string PreferenceStore::filePath() const { return directory_ + "/" + fileName; }

bool PreferenceStore::open(const std::string& directory) {
    if (isOpen()) {
        logError("the store is already open on " + directory_);
        return false;
    }
    if (directory.empty()) return false;
    // Mode 0700 applies only to folders made here; one that was there already is looked at by
    // checkFolderMode().
    if (int e = fs_->makeDirectories(directory, 0700)) {
        logError("cannot use the data directory " + directory + ": " + errnoText(e) +
                 "; progress from this run will not be saved");
        return false;
    }
    if (!checkFolderMode(directory)) return false;
    directory_ = directory;
    int fd = -1;
    // The lock comes before load(), because loading may rename damaged files and moveAside() does
    // that only with the lock held.
    if (int e = fs_->lock(directory_ + "/" + lockName, fd)) {
        if (e == EWOULDBLOCK)
            logError("another Parvolo is running with " + directory_ +
                     "; this one reads the saved state but saves nothing");
        else
            logError("cannot lock " + directory_ + "/" + lockName + ": " + errnoText(e) +
                     "; progress from this run will not be saved");
        lockFd_ = -1;
    } else {
        lockFd_ = fd;
    }
    // Open succeeds without the lock and with no usable file too: the game then runs on the values
    // it could read, or on none.
    load();
    return true;
}

// The saved game is the player's alone: a folder that others may read or write is tightened when
// it is ours, and not used when it belongs to someone else.
bool PreferenceStore::checkFolderMode(const std::string& directory) {
    unsigned mode = 0;
    bool ours = false;
    if (int e = fs_->folderMode(directory, mode, ours)) {
        logError("cannot use the data directory " + directory + ": " + errnoText(e) +
                 "; progress from this run will not be saved");
        return false;
    }
    // The mask picks the bits for group and others: 0700 gives 0 and passes, 0755 leaves 055 and
    // does not.
    if ((mode & 077) == 0) return true;
    if (!ours) {
        logError("the data directory " + directory + " belongs to another user and is open to others (mode " +
                 octal(mode) + "); it is not used, progress from this run will not be saved");
        return false;
    }
    // Drops only the bits for group and others; the owner's and the special bits stay, so 0755
    // becomes 0700 and 02755 becomes 02700.
    if (int e = fs_->setMode(directory, mode & 07700)) {
        logError("the data directory " + directory + " is open to others (mode " + octal(mode) +
                 ") and cannot be made private: " + errnoText(e) + "; progress from this run will not be saved");
        return false;
    }
    if (log_)
        log_->warning("the data directory " + directory + " was open to others (mode " + octal(mode) + "); made it " +
                      octal(mode & 07700));
    return true;
}

PreferenceStore::FileState PreferenceStore::readAndParse(const std::string& path, std::string& bytes,
                                                         std::string& why) {
    // The answer decides what load() does next: Missing is normal on a first run, Damaged lets the
    // file be moved aside, and Unreadable leaves it alone because its contents are unknown.
    int e = fs_->readFile(path, bytes, maxFileBytes);
    if (e == ENOENT) return FileState::Missing;
    // Not a file the store wrote: moved aside like a damaged one, never read from or written into.
    if (e == FileSystem::notRegularFile) {
        why = "not a regular file";
        return FileState::Damaged;
    }
    if (e == EFBIG) {
        why = "larger than the " + std::to_string(maxFileBytes >> 20) + " MiB a saved game may hold";
        return FileState::Damaged;
    }
    if (e) {
        why = errnoText(e);
        return FileState::Unreadable;
    }
    return parse(bytes, why) == ParseResult::Ok ? FileState::Ok : FileState::Damaged;
}

void PreferenceStore::moveAside(const std::string& name, const std::string& why) {
    const std::string from = directory_ + "/" + name;
    // Without the lock another process may be using the folder, so its files are not renamed.
    if (lockFd_ < 0) {
        logError(from + " is damaged (" + why + "); left as it is");
        return;
    }
    for (int n = 1; n < 1000; ++n) {
        std::string to = from + ".damaged-" + std::to_string(n);
        bool taken = true;
        // A name that cannot be checked counts as taken, because rename would replace whatever is
        // there.
        if (fs_->exists(to, taken) != 0 || taken) continue;
        if (int e = fs_->rename(from, to)) {
            logError(from + " is damaged (" + why + ") and could not be moved aside: " + errnoText(e) +
                     "; progress from this run will not be saved");
            // The damaged file still has its name, and a save would replace it.
            blocked_ = true;
            return;
        }
        fs_->syncDirectory(directory_);
        logError(from + " is damaged (" + why + "); moved aside to " + to);
        return;
    }
    logError(from + " is damaged (" + why + ") and there is no free name to move it to");
    blocked_ = true;
}

bool PreferenceStore::load() {
    values_.clear();
    written_.clear();
    dirty_ = false;
    std::string bytes, why;
    FileState main = readAndParse(filePath(), bytes, why);
    if (main == FileState::Ok) {
        // These bytes are kept for flush(), which skips the write when the values still serialize
        // to them.
        written_ = std::move(bytes);
        return true;
    }
    if (main == FileState::Unreadable) {
        // The file may be fine (a permission problem): never write over it.
        logError("cannot read " + filePath() + ": " + why + "; progress from this run will not be saved");
        blocked_ = true;
    } else if (main == FileState::Damaged) {
        moveAside(fileName, why);
    }

    std::string backupWhy;
    values_.clear();
    // The backup is tried after a missing main file too: a save that stopped between its two
    // renames leaves only the backup.
    FileState backup = readAndParse(directory_ + "/" + backupName, bytes, backupWhy);
    if (backup == FileState::Ok) {
        logInfo("loaded the saved state from the backup " + directory_ + "/" + backupName);
        dirty_ = true;  // write the main file again from it
        dirtyFor_ = 0;
        return true;
    }
    values_.clear();
    if (backup == FileState::Damaged) moveAside(backupName, backupWhy);
    if (backup == FileState::Unreadable)
        logError("cannot read " + directory_ + "/" + backupName + ": " + backupWhy);
    if (main != FileState::Missing || backup != FileState::Missing)
        logError("no usable saved state in " + directory_ + "; starting with an empty one");
    // With neither file present this is a first run and counts as success, although the store is
    // empty.
    return main == FileState::Missing && backup == FileState::Missing;
}

// ---- saving ---------------------------------------------------------------------------------

void PreferenceStore::fail(const std::string& step, int error) {
    // Kept apart from the log text so that unsavedReport() can name the step that failed; a later
    // successful flush() clears it.
    lastFailure_ = step + ": " + errnoText(error);
    std::string text = "could not save " + filePath() + " (" + lastFailure_ +
                       "); the previous file is kept and saving will be retried";
    if (text != lastError_) logError(text);  // one line per kind of failure, not one a second
    lastError_ = text;
}

bool PreferenceStore::writeFile(const std::string& bytes) {
    // The temporary file is in the same folder as the main one, since rename works only within one
    // file system.
    const std::string tmp = directory_ + "/" + tempName;
    const std::string main = filePath();
    const std::string backup = directory_ + "/" + backupName;
    int fd = -1;
    // The temporary file is always a new one. Whatever has its name (left by a crash, or planted:
    // a hard link to another file, a symlink) loses only the name and is never written through.
    int created = fs_->createNew(tmp, 0600, fd);
    // A leftover file is removed and creation tried once more. If the name is taken again by then,
    // the save fails instead of looping.
    if (created == EEXIST) {
        if (int e = fs_->remove(tmp); e && e != ENOENT) {
            fail("remove the old " + std::string(tempName), e);
            return false;
        }
        created = fs_->createNew(tmp, 0600, fd);
    }
    if (created) {
        fail("create " + std::string(tempName), created);
        return false;
    }
    // The way out for failures before the new file is in place: it closes the descriptor if still
    // open, removes the temporary file, records the failure and returns false.
    auto abandon = [&](const char* step, int e) {
        if (fd >= 0) fs_->close(fd);
        fs_->remove(tmp);
        fail(step, e);
        return false;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        size_t n = 0;
        int e = fs_->write(fd, bytes.data() + done, bytes.size() - done, n);
        if (e) return abandon("write", e);
        // A write that reports success but takes no bytes would keep this loop going for ever, so
        // it counts as an I/O error.
        if (n == 0) return abandon("write", EIO);
        done += n;
    }
    // The data must be on disk before the rename. Otherwise a power cut could leave the main name
    // on an empty or partial file.
    if (int e = fs_->sync(fd)) return abandon("fsync", e);
    int closeError = fs_->close(fd);
    // The descriptor is spent even when close fails; -1 keeps abandon() from closing it a second
    // time.
    fd = -1;
    if (closeError) return abandon("close", closeError);

    // The file being replaced becomes the backup. A hard link keeps the main file in place the
    // whole time; where links are not supported it is renamed (a load then finds the backup).
    // With no main file (first save, or a damaged one moved aside) the backup stays as it is.
    bool mainExists = false;
    if (int e = fs_->exists(main, mainExists)) return abandon("look for the old file", e);
    bool keepBackup = mainExists;
    if (mainExists) {
        // A backup that cannot be removed (a folder in its place, an immutable file) stays as it
        // is; the save goes on, since the main file can still be replaced.
        if (int e = fs_->remove(backup); e && e != ENOENT) {
            std::string text = "cannot replace the backup " + backup + " (" + errnoText(e) + "); saving without it";
            if (text != lastBackupError_) logError(text);
            lastBackupError_ = text;
            keepBackup = false;
        }
    }
    if (keepBackup) {
        if (int e = fs_->link(main, backup)) {
            // These codes mean that a link cannot be made here, and the rename below stands in for
            // it. Others, such as a full disk, end the save with the main file still in place.
            if (e != EPERM && e != ENOTSUP && e != EOPNOTSUPP && e != EXDEV && e != EMLINK)
                return abandon("keep the backup", e);
            if (int r = fs_->rename(main, backup)) return abandon("keep the backup", r);
        }
    }
    // The rename swaps the name in one step, so a reader finds the old file or the new one, never
    // a mixture.
    if (int e = fs_->rename(tmp, main)) return abandon("rename", e);
    if (int e = fs_->syncDirectory(directory_)) {
        fail("fsync of the directory", e);
        // The new file has its name but may lose it in a power cut. Returning false keeps the
        // store dirty, so the save is made again.
        return false;
    }
    return true;
}

bool PreferenceStore::flush() {
    if (!isOpen()) {
        // With no folder there is nowhere to write; the changes stay in memory and the call counts
        // as done.
        dirty_ = false;
        return true;
    }
    if (!dirty_) return true;
    if (!writable()) {
        if (!warnedReadOnly_) logError("not saving " + filePath() + " in this run (see the earlier message)");
        // The message appears once, while dirty_ stays set so that unsavedReport() still tells of
        // the changes.
        warnedReadOnly_ = true;
        return false;
    }
    // Both times restart before the attempt, so that after a failure tick() waits flushDelay again
    // before it retries.
    sinceAttempt_ = 0;
    dirtyFor_ = 0;
    std::string bytes = serialize();
    // A value that was changed and then set back gives the same bytes, and no file is touched.
    if (bytes == written_) {
        dirty_ = false;
        return true;
    }
    if (bytes.size() > maxFileBytes) {
        // It could not be read back: keep the file that can.
        fail("the file would be larger than " + std::to_string(maxFileBytes >> 20) + " MiB", EFBIG);
        return false;
    }
    if (!writeFile(bytes)) return false;
    // Updated only after a complete save, so a failed one is not mistaken for saved data.
    written_ = std::move(bytes);
    dirty_ = false;
    // Logged only when an earlier failure was, to close that message. Clearing the text lets the
    // same failure be logged again if it returns.
    if (!lastError_.empty()) logInfo("saved " + filePath() + " again");
    lastError_.clear();
    lastFailure_.clear();
    return true;
}

std::string PreferenceStore::unsavedReport() const {
    // An empty text means there is nothing to report.
    if (!isOpen() || !dirty_) return {};
    std::string why = !writable()           ? "the saved game was read-only in this run (see the first message)"
                      : lastFailure_.empty() ? "it was not saved"
                                             : "the last save failed (" + lastFailure_ + ")";
    return "changes from this run are not in " + filePath() + ": " + why;
}

void PreferenceStore::Save() {
    if (!dirty_) return;
    // When the last attempt is too recent the request is not lost: the store stays dirty and a
    // later tick() writes it.
    if (sinceAttempt_ >= flushDelay) flush();
}

void PreferenceStore::tick(double realDeltaSeconds) {
    // Written as a negation so that NaN is caught with negative steps; a NaN added to the counters
    // would make their comparisons false from then on.
    if (!(realDeltaSeconds > 0)) realDeltaSeconds = 0;
    // Counted while the store is clean too, so the first Save() after a quiet spell can write at
    // once.
    sinceAttempt_ += realDeltaSeconds;
    if (!dirty_) return;
    dirtyFor_ += realDeltaSeconds;
    // Waiting lets changes made close together share one write.
    if (dirtyFor_ >= flushDelay && sinceAttempt_ >= flushDelay) flush();
}

}  // namespace pv
