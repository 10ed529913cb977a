/*
 * Checks the preference store against real temporary folders: values are set in memory, written by
 * flush, and read back by another store that opens the same folder. Where a failure is wanted, the
 * store is given a FaultyFileSystem, which counts and logs its calls and breaks a chosen one. An
 * open store holds the folder's lock, so the tests end one store's scope before another has to
 * write, though a second one can still read meanwhile. Damaged or planted files are put in place
 * with plain file calls before the store that must cope with them opens.
 */
#include "engine/platform/PreferenceStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

#include "engine/core/Log.h"
#include "tests/engine/platform/FaultyFileSystem.h"
#include "tests/support/Files.h"
#include "tests/support/HeadlessApp.h"

using namespace pv;
using pv::test::FaultyFileSystem;
using pv::test::readFile;
using pv::test::TempDir;

namespace {

// Comparing bit patterns tells -0.0 from 0.0 and lets NaN values be compared, which == on floats
// cannot do.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }
float fromBits(uint32_t b) { return std::bit_cast<float>(b); }

// Replaces the file's contents directly, past the store, so that the tests can plant bytes the
// store would not write.
void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
// Uses lstat, so a symbolic link counts as existing even when its target does not.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Gives each test a folder and a log of its own. The stores are locals of the test bodies, so they
// are destroyed before the log they point to.
class StoreTest : public ::testing::Test {
protected:
    std::string file(const char* name = PreferenceStore::fileName) const { return dir.path() + "/" + name; }
    // A store with values {"Cash": 100, "musicVol": 0.5, "name": "first"} saved to disk.
    void saveFirstValues() {
        // This store ends with the helper and gives up the lock, so the calling test can open the
        // folder as its writer. A failed ASSERT here leaves only the helper; the test itself goes
        // on.
        PreferenceStore s(&log);
        ASSERT_TRUE(s.open(dir.path()));
        s.SetInt("Cash", 100);
        s.SetFloat("musicVol", 0.5f);
        s.SetString("name", "first");
        ASSERT_TRUE(s.flush());
    }
    TempDir dir;
    Log log;
};

// ---- values -----------------------------------------------------------------------------------

TEST(PreferenceStoreValues, MissingKeysAndOtherTypesReadAsTheMissingValue) {
    // Never opened, so it works in memory and needs no folder.
    PreferenceStore s;
    EXPECT_EQ(s.GetInt("Cash"), 0);
    EXPECT_EQ(s.GetFloat("musicVol"), 0.0f);
    EXPECT_EQ(s.GetString("lastgiftdatetime"), "");
    EXPECT_FALSE(s.HasKey("Cash"));
    s.SetInt("Cash", 5);
    EXPECT_TRUE(s.HasKey("Cash"));
    EXPECT_FALSE(s.HasKey("cash")) << "keys are case-sensitive";
    // The key holds the int 5. Reading it as another type gives that type's missing value, not a
    // converted 5.
    EXPECT_EQ(s.GetFloat("Cash"), 0.0f);
    EXPECT_EQ(s.GetString("Cash"), "");
    s.SetFloat("Cash", 2.5f);  // a key holds one value of one type: the last one written
    EXPECT_EQ(s.GetInt("Cash"), 0);
    EXPECT_EQ(s.GetFloat("Cash"), 2.5f);
}

TEST(PreferenceStoreValues, IntAdditionsSaturate) {
    constexpr int32_t mx = std::numeric_limits<int32_t>::max(), mn = std::numeric_limits<int32_t>::min();
    // The delta has 64 bits and must not be cut to 32 before the sum is clamped: the largest
    // int64_t would turn into -1 and the smallest into 0, which gives -1 and 5 where the table
    // wants the two limits.
    struct Case {
        int32_t start;
        int64_t delta;
        int32_t want;
    } cases[] = {
        {100, 200, 300},           {100, -150, -50},       {mx - 1, 5, mx}, {mn + 1, -5, mn},
        {0, std::numeric_limits<int64_t>::max(), mx},      {5, std::numeric_limits<int64_t>::min(), mn},
        {mx, 1, mx},               {mx, -1, mx - 1},
    };
    for (const auto& c : cases) {
        PreferenceStore s;
        s.SetInt("Cash", c.start);
        EXPECT_EQ(s.addIntSaturating("Cash", c.delta), c.want) << c.start << " + " << c.delta;
        EXPECT_EQ(s.GetInt("Cash"), c.want);
    }
    PreferenceStore s;
    EXPECT_EQ(s.addIntSaturating("coins", 10), 10) << "a missing key counts as 0";
}

TEST_F(StoreTest, EveryTypeRoundTripsBitForBitWithOddKeys) {
    // Keys chosen to look like the file's own syntax: quotes, line breaks, a comment, an end line
    // and an int record. The last one is built with its length, 6, because the text would
    // otherwise stop at the zero byte.
    const std::vector<std::string> keys = {"",           " ",          "Cash",        "with space",
                                           "quote\"in",  "back\\slash", "new\nline",  "cr\rtab\t",
                                           "\x01\x1f\x7f", "ünïcødé",   "# not a comment", "end 3 00000000",
                                           "i \"x\" 5",  std::string("nul\0in", 6)};
    // Includes both zeros, the smallest and largest magnitudes, infinities, and NaNs with
    // different payload bits, which a round trip through ordinary number text could merge.
    const std::vector<uint32_t> floatBits = {
        bits(0.0f), bits(-0.0f), bits(0.1f), bits(1.0f / 3.0f), bits(std::numeric_limits<float>::min()),
        bits(std::numeric_limits<float>::denorm_min()), bits(-std::numeric_limits<float>::denorm_min()),
        bits(std::numeric_limits<float>::max()), bits(-std::numeric_limits<float>::max()),
        bits(std::numeric_limits<float>::infinity()), bits(-std::numeric_limits<float>::infinity()),
        0x7fc00000u, 0x7fc00123u, 0xffc00001u, 0x7f800001u /* signalling */, 0x00000001u, 0x807fffffu};
    const std::vector<int32_t> ints = {0, -1, 1, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()};
    // Holds the byte values 1 to 255; the zero byte is covered by the last string in the list
    // below.
    std::string allBytes;
    for (int c = 1; c < 256; ++c) allBytes += char(c);
    const std::vector<std::string> strings = {"", "Tuesday, 3 June 2025", "\"quoted\"", "multi\nline\n",
                                              allBytes, std::string(10000, 'x'), std::string("a\0b", 3)};
    {
        // The inner scope ends this store before the next one opens, so the values checked further
        // down can only have come from the file.
        PreferenceStore s(&log);
        ASSERT_TRUE(s.open(dir.path()));
        for (size_t i = 0; i < keys.size(); ++i) s.SetInt(keys[i], ints[i % ints.size()]);
        for (size_t i = 0; i < floatBits.size(); ++i) s.SetFloat("f" + std::to_string(i), fromBits(floatBits[i]));
        // The suffix gives each string a key of its own. Under the plain key it would replace the
        // int stored just above, since a key holds one value, and the size check at the end would
        // fail.
        for (size_t i = 0; i < strings.size(); ++i) s.SetString(keys[i] + "/s", strings[i]);
        ASSERT_TRUE(s.flush());
    }
    PreferenceStore s(&log);
    ASSERT_TRUE(s.open(dir.path()));
    EXPECT_FALSE(s.dirty());
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(s.GetInt(keys[i]), ints[i % ints.size()]) << keys[i];
    for (size_t i = 0; i < floatBits.size(); ++i)
        EXPECT_EQ(bits(s.GetFloat("f" + std::to_string(i))), floatBits[i]) << std::hex << floatBits[i];
    for (size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(s.GetString(keys[i] + "/s"), strings[i]) << i;
    EXPECT_EQ(s.size(), keys.size() + floatBits.size() + strings.size());
    EXPECT_EQ(log.errorCount(), 0u);
}

TEST_F(StoreTest, FileIsOneReadableRecordALineWithPrivateModes) {
    TempDir parent;
    const std::string where = parent.path() + "/a/parvolo";  // missing parents are made too
    PreferenceStore s(&log);
    ASSERT_TRUE(s.open(where));
    s.SetInt("Cash", 1200);
    s.SetFloat("musicVol", 0.75f);
    s.SetString("lastgiftdatetime", "Tuesday, 3 June 2025");
    ASSERT_TRUE(s.flush());
    std::string text = readFile(where + "/" + PreferenceStore::fileName);
    EXPECT_NE(text.find("\ni \"Cash\" 1200\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nf \"musicVol\" 0.75\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ns \"lastgiftdatetime\" \"Tuesday, 3 June 2025\"\n"), std::string::npos) << text;
    // Finds the start of the last end line and compares six characters: the word, the number of
    // records, 3, and the space before what follows.
    EXPECT_EQ(text.substr(text.rfind("\nend ") + 1, 6), "end 3 ");
    struct stat st {};
    ASSERT_EQ(::stat(where.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((where + "/" + PreferenceStore::fileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(PreferenceStoreDirectory, OverrideThenEnvironmentThenXdgThenHome) {
    // The rows drop one source at a time. A relative XDG path is passed over, an empty variable
    // counts as unset, and with no source left the result is an empty path.
    struct Case {
        const char* override;
        const char* dataDir;
        const char* xdg;
        const char* home;
        std::string want;
    } cases[] = {
        {"/tmp/o", "/tmp/env", "/xdg", "/home/u", "/tmp/o"},
        {"", "/tmp/env", "/xdg", "/home/u", "/tmp/env"},
        {"", nullptr, "/xdg", "/home/u", "/xdg/parvolo"},
        {"", nullptr, "relative/xdg", "/home/u", "/home/u/.local/share/parvolo"},
        {"", "", "", "/home/u", "/home/u/.local/share/parvolo"},
        {"", nullptr, nullptr, nullptr, ""},
    };
    // A null value removes the variable, which the table keeps apart from one set to an empty
    // string.
    auto put = [](const char* name, const char* v) { v ? ::setenv(name, v, 1) : ::unsetenv(name); };
    for (const auto& c : cases) {
        put("PARVOLO_DATA_DIR", c.dataDir);
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(PreferenceStore::defaultDirectory(c.override), c.want) << c.want;
    }
}

// ---- when it writes -----------------------------------------------------------------------------

TEST_F(StoreTest, UnchangedFlushMakesNoFileSystemCall) {
    FaultyFileSystem fs;
    PreferenceStore s(&log, &fs);
    ASSERT_TRUE(s.open(dir.path()));
    s.SetInt("Cash", 10);
    s.SetFloat("musicVol", 1.0f);
    ASSERT_TRUE(s.flush());
    // The count after the first real save. Whatever follows in this test must leave it unchanged.
    const int calls = fs.calls;

    EXPECT_TRUE(s.flush());
    s.SetInt("Cash", 10);  // the same value: nothing changed
    EXPECT_FALSE(s.dirty());
    s.Save();
    s.SetFloat("musicVol", 0.0f);  // changed and changed back: the same bytes as on disk
    s.SetFloat("musicVol", 1.0f);
    // Setting a value marks the store dirty even though the second call restored the old one. It
    // is flush that finds the bytes equal to the last written ones and clears the mark without
    // touching the disk.
    EXPECT_TRUE(s.dirty());
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(s.dirty());
    for (int i = 0; i < 600; ++i) {
        s.Save();
        s.tick(1.0 / 60.0);
    }
    EXPECT_EQ(fs.calls, calls) << "bytes equal to the last written ones need no system call";
}

TEST_F(StoreTest, DirtyValuesReachDiskWithinASecondAndSaveDoesNotWriteEveryFrame) {
    FaultyFileSystem fs;
    PreferenceStore s(&log, &fs);
    ASSERT_TRUE(s.open(dir.path()));
    auto countWrites = [&] {
        int n = 0;
        // Counts saves by their rename, the step that puts a new file in place of the old one.
        for (const auto& c : fs.log) n += c == "rename";
        return n;
    };
    // A volume slider dragged for two seconds: a new value and Save() every frame.
    for (int frame = 0; frame < 120; ++frame) {
        s.SetFloat("musicVol", float(frame) / 120.0f);
        s.Save();
        s.tick(1.0 / 60.0);
    }
    // The drag lasts 120 / 60 = 2 seconds. At about one write a second that makes two to four
    // saves, not 120.
    int writes = countWrites();
    EXPECT_GE(writes, 2);
    EXPECT_LE(writes, 4) << "saving every frame must not write every frame";
    // The last value reaches the disk within one second of real time.
    for (int frame = 0; frame < 61 && s.dirty(); ++frame) s.tick(1.0 / 60.0);
    EXPECT_FALSE(s.dirty());
    // Opens while the first store still holds the lock, which is enough for reading.
    PreferenceStore reader(nullptr);
    ASSERT_TRUE(reader.open(dir.path()));
    EXPECT_EQ(reader.GetFloat("musicVol"), 119.0f / 120.0f);
}

// ---- failures while writing ---------------------------------------------------------------------

// Every call of a save, failed in turn (with an error, or with the process dying there), leaves a
// file that loads with either the old or the new values; the store stays dirty and a later save
// with a working disk writes the new values.
TEST_F(StoreTest, FailureAtEveryWriteStepLosesNothing) {
    saveFirstValues();
    // How many calls one save makes.
    int steps = 0;
    {
        // A trial run without faults, to learn how many file system calls one save makes. The
        // loops below then break each of them in turn.
        FaultyFileSystem fs;
        PreferenceStore s(&log, &fs);
        ASSERT_TRUE(s.open(dir.path()));
        s.SetInt("Cash", 100);
        // Cash is already 100 on disk, so it takes a different value to make the flush write at
        // all.
        s.SetInt("Cash", 101);
        int before = fs.calls;
        ASSERT_TRUE(s.flush());
        steps = fs.calls - before;
        // Puts the first value back, because every round below starts by expecting Cash to be 100.
        s.SetInt("Cash", 100);
        ASSERT_TRUE(s.flush());
    }
    // Keeps the loops from passing on a save that makes hardly any calls.
    ASSERT_GE(steps, 7);
    const int errors[] = {EIO, ENOSPC, EDQUOT};
    for (auto kind : {FaultyFileSystem::Fault::Fail, FaultyFileSystem::Fault::Die}) {
        for (int step = 0; step < steps; ++step) {
            SCOPED_TRACE("step " + std::to_string(step) + (kind == FaultyFileSystem::Fault::Die ? " (dies)" : ""));
            FaultyFileSystem fs;
            Log runLog;
            {
                PreferenceStore s(&runLog, &fs);
                ASSERT_TRUE(s.open(dir.path()));
                ASSERT_EQ(s.GetInt("Cash"), 100);
                s.SetInt("Cash", 200);
                s.SetString("name", "second");
                // Armed after open and after the values are set, so step 0 is the first call of
                // the save itself.
                fs.failAt(step, errors[step % 3], kind);
                // Marks where the save's calls begin in the log; the entry at first + step is then
                // the call that was made to fail.
                const size_t first = fs.log.size();
                bool ok = s.flush();
                // Only the old backup's removal may fail without failing the save: the main file
                // is replaced all the same.
                const bool backupOnly = fs.log.size() > first + size_t(step) && fs.log[first + size_t(step)] == "remove";
                if (kind == FaultyFileSystem::Fault::Fail && backupOnly) {
                    EXPECT_TRUE(ok);
                    EXPECT_TRUE(runLog.contains("cannot replace the backup"));
                } else if (kind == FaultyFileSystem::Fault::Fail) {
                    // A failed save must keep the store dirty, or the new values would not be
                    // tried again.
                    EXPECT_FALSE(ok);
                    EXPECT_TRUE(s.dirty());
                    EXPECT_TRUE(runLog.contains("could not save"));
                }
                // What is on disk now is whole: the old values or the new ones.
                PreferenceStore reader(nullptr);
                // This reader uses the real file system while the store under test is still open.
                // Both values are allowed, because a failure after the rename, in the directory
                // sync, leaves the new file in place although flush reports false.
                ASSERT_TRUE(reader.open(dir.path()));
                int cash = reader.GetInt("Cash");
                EXPECT_TRUE(cash == 100 || cash == 200) << cash;
                // The name must belong to the same save as the cash: 100 goes with "first" and 200
                // with "second". A mixture would mean a half-written file was loaded.
                EXPECT_EQ(reader.GetString("name"), cash == 100 ? "first" : "second");
                EXPECT_EQ(reader.GetFloat("musicVol"), 0.5f);
                if (kind == FaultyFileSystem::Fault::Fail) {
                    // After a plain failure the store lives on and must write its values at the
                    // next attempt. A store whose process died gets no such second chance.
                    fs.heal();
                    ASSERT_TRUE(s.flush());
                    EXPECT_FALSE(s.dirty());
                }
            }
            // A fresh run (as after a crash) loads whole values; put the first ones back.
            PreferenceStore after(&runLog);
            // The store above is out of scope, so this one can take the lock and write.
            // FaultyFileSystem passes unlock straight through even after Die, as a dying process
            // would also lose its lock.
            ASSERT_TRUE(after.open(dir.path()));
            int cash = after.GetInt("Cash");
            // The healed store saved its values, so nothing but 200 is right here. After a death
            // either value may be on disk.
            if (kind == FaultyFileSystem::Fault::Fail) {
                EXPECT_EQ(cash, 200);
            }
            EXPECT_TRUE(cash == 100 || cash == 200) << cash;
            EXPECT_FALSE(runLog.contains("damaged"));
            // Restores the starting values for the next round, which asserts that it loads 100.
            after.SetInt("Cash", 100);
            after.SetString("name", "first");
            ASSERT_TRUE(after.flush());
        }
    }
}

TEST_F(StoreTest, ShortWritesStillWriteTheWholeFile) {
    FaultyFileSystem fs;
    // At 7 bytes a call the 500-character value alone takes more than 70 writes. A store that
    // ignored the count each write returns would leave pieces out.
    fs.shortWrites = 7;
    {
        PreferenceStore s(&log, &fs);
        ASSERT_TRUE(s.open(dir.path()));
        s.SetString("lastgiftdatetime", std::string(500, 'd'));
        ASSERT_TRUE(s.flush());
    }
    PreferenceStore s(&log);
    ASSERT_TRUE(s.open(dir.path()));
    EXPECT_EQ(s.GetString("lastgiftdatetime"), std::string(500, 'd'));
}

TEST_F(StoreTest, RepeatedFailuresAreLoggedOnceAndRetriedOncePerSecond) {
    saveFirstValues();
    FaultyFileSystem fs;
    PreferenceStore s(&log, &fs);
    ASSERT_TRUE(s.open(dir.path()));
    s.SetInt("Cash", 300);
    const size_t before = log.count("could not save");
    int attempts = 0;
    for (int frame = 0; frame < 300; ++frame) {  // five seconds with a full disk
        // A fault fires once and then clears itself, so it is set again each frame on the next
        // call. Any attempt in these five seconds therefore fails at its first step.
        if (s.dirty()) fs.failAt(0, ENOSPC);
        int calls = fs.calls;
        s.Save();
        s.tick(1.0 / 60.0);
        // Adds one for a frame in which the store made any file system call, however many it made.
        attempts += fs.calls != calls;
    }
    // One attempt at the start and about one a second after it give at most six in five seconds,
    // although Save is called in all 300 frames.
    EXPECT_LE(attempts, 6);
    EXPECT_EQ(log.count("could not save") - before, 1u);
    fs.heal();
    // 70 frames are about 1.17 seconds, enough for the next retry to fall due without another call
    // to Save.
    for (int frame = 0; frame < 70; ++frame) s.tick(1.0 / 60.0);
    EXPECT_FALSE(s.dirty());
    EXPECT_TRUE(log.contains("saved"));
}

// A child saves a counter in a loop and reports each save that returned; killed at a random moment,
// the file it leaves loads and holds at least the last reported value.
TEST_F(StoreTest, KilledWhileSavingLeavesTheLastAcknowledgedValues) {
    // A fixed seed repeats the chosen counts and delays; where in a save the kill lands still
    // depends on timing.
    std::mt19937 rng(12345);
    for (int round = 0; round < 6; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            PreferenceStore s(nullptr);
            // Leaves through _exit, so the child does not run the parent's exit handlers or flush
            // its copied output buffers. The codes 3 and 4 tell the two failures apart.
            if (!s.open(dir.path())) ::_exit(3);
            // Goes on from the value the previous round left, so the counter keeps rising over the
            // rounds.
            for (int32_t i = s.GetInt("counter") + 1;; ++i) {
                s.SetInt("counter", i);
                s.SetString("copy", std::to_string(i));
                s.SetFloat("half", float(i) / 2.0f);
                // The number is sent only after flush has returned true. A value the parent reads
                // is thus one that the store has declared saved.
                if (s.flush() && ::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
            }
        }
        ::close(fds[1]);
        // Holds the highest value the child reported. The parent closed its own writing end first,
        // as otherwise the reads would not see the end of the pipe when the child dies.
        int32_t acked = 0, v = 0;
        // Let it save a while, then kill it at a random point of a save.
        int wanted = 20 + int(rng() % 40);
        // Waits for 20 to 59 reported saves; a child that stops early ends the loop through a
        // short read.
        for (int n = 0; n < wanted && ::read(fds[0], &v, sizeof v) == sizeof v; ++n) acked = v;
        ::usleep(useconds_t(rng() % 3000));
        ::kill(child, SIGKILL);
        // The pipe is drained after the child has been reaped, so reports sent just before the
        // kill also count in acked.
        int status = 0;
        ::waitpid(child, &status, 0);
        while (::read(fds[0], &v, sizeof v) == sizeof v) acked = v;
        ::close(fds[0]);
        // A child that left by _exit was not ended by a signal, and its round would prove nothing
        // about being killed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

        Log runLog;
        PreferenceStore s(&runLog);
        ASSERT_TRUE(s.open(dir.path()));
        ASSERT_TRUE(s.writable()) << "the lock dies with its process";
        // The stored counter may be ahead of the last report, because the kill can land between a
        // finished save and its message.
        EXPECT_GE(s.GetInt("counter"), acked) << "round " << round;
        // The copy and the half were set together with the counter, so all three must come from
        // the same save.
        EXPECT_EQ(s.GetString("copy"), std::to_string(s.GetInt("counter")));
        EXPECT_EQ(s.GetFloat("half"), float(s.GetInt("counter")) / 2.0f);
        EXPECT_FALSE(runLog.contains("damaged"));
    }
}

// ---- damaged files ------------------------------------------------------------------------------

std::string validFile() {
    // Built in memory, with the same values as saveFirstValues, so these are also the bytes which
    // that helper leaves on disk.
    PreferenceStore s;
    s.SetInt("Cash", 100);
    s.SetFloat("musicVol", 0.5f);
    s.SetString("name", "first");
    return s.serialize();
}
std::string backupFile() {
    // Cash is 90 here and 100 in the main file, so a loaded value shows which of the two it came
    // from.
    PreferenceStore s;
    s.SetInt("Cash", 90);
    return s.serialize();
}

// The first line of a store file. Tests put records after it and let seal add the closing line for
// the record count they pass.
const std::string header = std::string("parvolo-store 1\n");

// What loading does with each kind of damaged main file when there is no backup, and then with a
// good backup: a damaged file is never taken as a (partial or empty) saved game, and it is moved
// aside, never overwritten.
TEST_F(StoreTest, DamagedFilesAreMovedAsideAndTheBackupIsUsed) {
    std::mt19937 rng(7);
    std::string randomBytes(700, '\0');
    for (auto& c : randomBytes) c = char(rng());
    std::string badChecksum = validFile();
    // Changes 100 to 900 without changing the length. The text still parses, so the checksum is
    // what has to give it away.
    badChecksum.replace(badChecksum.find("100"), 3, "900");
    struct Case {
        std::string name, bytes;
    };
    // The sealed entries have a proper closing line, so it is their content that must be refused:
    // a key given twice, a count of 2 for one record, an int one above the largest int32_t, a key
    // without its closing quote.
    std::vector<Case> cases = {
        {"empty", ""},
        {"all zero bytes", std::string(4096, '\0')},
        {"random bytes", randomBytes},
        {"bad checksum", badChecksum},
        {"duplicate key", PreferenceStore::seal(header + "i \"Cash\" 1\ni \"Cash\" 2\n", 2)},
        {"count too high", PreferenceStore::seal(header + "i \"Cash\" 1\n", 2)},
        {"int out of range", PreferenceStore::seal(header + "i \"Cash\" 2147483648\n", 1)},
        {"unterminated key", PreferenceStore::seal(header + "i \"Cash 1\n", 1)},
        {"no header", PreferenceStore::seal("i \"Cash\" 1\n", 1)},
        {"float as text nan", PreferenceStore::seal(header + "f \"musicVol\" nan\n", 1)},
    };
    const std::string valid = validFile();
    // Cuts the valid file at every length from 0 to one byte short of complete, so an interrupted
    // copy must be noticed wherever it stopped.
    for (size_t cut = 0; cut < valid.size(); ++cut)
        cases.push_back({"cut at " + std::to_string(cut), valid.substr(0, cut)});

    for (bool withBackup : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + (withBackup ? " with a backup" : ""));
            TempDir d;
            const std::string main = d.path() + "/" + PreferenceStore::fileName;
            const std::string bak = d.path() + "/" + PreferenceStore::backupName;
            writeAll(main, c.bytes);
            if (withBackup) writeAll(bak, backupFile());
            Log runLog;
            PreferenceStore s(&runLog);
            ASSERT_TRUE(s.open(d.path()));
            // The cut files began as a store with Cash 100, so a result of 100 would mean that
            // part of a damaged file was accepted.
            EXPECT_EQ(s.GetInt("Cash"), withBackup ? 90 : 0);
            EXPECT_EQ(s.size(), withBackup ? 1u : 0u);
            EXPECT_TRUE(runLog.contains("damaged"));
            EXPECT_TRUE(runLog.contains("moved aside to " + main + ".damaged-1"));
            EXPECT_EQ(readFile(main + ".damaged-1"), c.bytes);
            // Saving afterwards writes a fresh file and leaves the damaged one alone.
            s.SetInt("coins", 5);
            ASSERT_TRUE(s.flush());
            EXPECT_EQ(readFile(main + ".damaged-1"), c.bytes);
            if (withBackup) {
                // The damaged file has been moved away, so this save finds no main file to turn
                // into a backup and must leave the good one alone.
                EXPECT_EQ(readFile(bak), backupFile()) << "a good backup is not replaced";
            }
        }
    }
}

TEST_F(StoreTest, BothFilesDamagedAreBothMovedAsideAndTheGameStartsEmpty) {
    writeAll(file(), "garbage\n");
    writeAll(file(PreferenceStore::backupName), validFile().substr(0, 20));
    // With this name taken, the main file has to become .damaged-2, while the backup counts its
    // own names and gets .damaged-1.
    writeAll(file() + ".damaged-1", "an older one");  // names already taken are skipped
    PreferenceStore s(&log);
    ASSERT_TRUE(s.open(dir.path()));
    EXPECT_EQ(s.size(), 0u);
    EXPECT_TRUE(log.contains("moved aside to " + file() + ".damaged-2"));
    EXPECT_TRUE(log.contains("moved aside to " + file(PreferenceStore::backupName) + ".damaged-1"));
    EXPECT_TRUE(log.contains("starting with an empty one"));
    EXPECT_EQ(readFile(file() + ".damaged-1"), "an older one");
    EXPECT_EQ(readFile(file() + ".damaged-2"), "garbage\n");
    EXPECT_FALSE(exists(file()));
    EXPECT_FALSE(exists(file(PreferenceStore::backupName)));
}

TEST_F(StoreTest, MissingMainFileLoadsTheBackupAndWritesItBack) {
    writeAll(file(PreferenceStore::backupName), backupFile());
    PreferenceStore s(&log);
    ASSERT_TRUE(s.open(dir.path()));
    EXPECT_EQ(s.GetInt("Cash"), 90);
    EXPECT_TRUE(log.contains("from the backup"));
    // No value was changed, yet the store must count as dirty: its contents exist only in the
    // backup until the main file is written.
    EXPECT_TRUE(s.dirty());
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(readFile(file()), backupFile());
}

TEST_F(StoreTest, NoFilesIsAFreshInstallWithoutComplaint) {
    PreferenceStore s(&log);
    ASSERT_TRUE(s.open(dir.path()));
    EXPECT_EQ(s.size(), 0u);
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(log.errorCount(), 0u);
    // Succeeds without writing, as the check below shows: an empty store that was not changed
    // creates no file.
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(exists(file())) << "nothing to save yet";
}

TEST_F(StoreTest, UnknownKeysAndRecordTypesAreKeptAndWrittenBack) {
    // The count of 4 covers the two records of unknown type but not the comment line, which may
    // even stand before the header.
    writeAll(file(), PreferenceStore::seal("# comment\n" + header +
                                               "i \"Cash\" 100\n"
                                               "i \"fromANewerVersion\" 7\n"
                                               "b \"someFlag\" true\n"
                                               "v \"where\" 1 2 3\n",
                                           4));
    {
        PreferenceStore s(&log);
        ASSERT_TRUE(s.open(dir.path()));
        EXPECT_EQ(log.errorCount(), 0u);
        EXPECT_EQ(s.GetInt("fromANewerVersion"), 7);
        EXPECT_TRUE(s.HasKey("someFlag"));
        // The key is present, as HasKey says, but its value cannot be read as an int, so the
        // missing value comes back.
        EXPECT_EQ(s.GetInt("someFlag"), 0) << "a type this build does not know reads as missing";
        s.SetInt("Cash", 150);
        ASSERT_TRUE(s.flush());
    }
    std::string text = readFile(file());
    // The unknown records must come out of a later save word for word, though only Cash was
    // changed.
    EXPECT_NE(text.find("\nb \"someFlag\" true\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nv \"where\" 1 2 3\n"), std::string::npos) << text;
    PreferenceStore s(&log);
    ASSERT_TRUE(s.open(dir.path()));
    EXPECT_EQ(s.GetInt("Cash"), 150);
    EXPECT_EQ(s.GetInt("fromANewerVersion"), 7);
    EXPECT_EQ(s.size(), 4u);
}

TEST_F(StoreTest, BackupHoldsThePreviousFile) {
    saveFirstValues();
    const std::string first = readFile(file());
    PreferenceStore s(&log);
    ASSERT_TRUE(s.open(dir.path()));
    s.SetInt("Cash", 250);
    ASSERT_TRUE(s.flush());
    // The backup holds the bytes of the file that was current before this save, not a copy of the
    // new one.
    EXPECT_EQ(readFile(file(PreferenceStore::backupName)), first);
    EXPECT_FALSE(exists(file(PreferenceStore::tempName)));
}

// ---- one writer ---------------------------------------------------------------------------------

TEST_F(StoreTest, SecondInstanceReadsButDoesNotWrite) {
    saveFirstValues();
    PreferenceStore first(&log);
    // This store keeps the lock until the end of the test, which is what makes the next one a mere
    // reader.
    ASSERT_TRUE(first.open(dir.path()));
    ASSERT_TRUE(first.writable());

    Log secondLog;
    PreferenceStore second(&secondLog);
    // Opening still succeeds for a second store; it is writable() that tells the two apart.
    ASSERT_TRUE(second.open(dir.path()));
    EXPECT_FALSE(second.writable());
    EXPECT_TRUE(secondLog.contains("another Parvolo is running"));
    EXPECT_EQ(second.GetInt("Cash"), 100);
    second.SetInt("Cash", 999);
    EXPECT_FALSE(second.flush());
    EXPECT_FALSE(second.flush());
    // Two flushes were refused, but the two phrases together appear just twice in the log, so the
    // second flush added no line.
    EXPECT_EQ(secondLog.count("saves nothing") + secondLog.count("not saving"), 2u) << "said once each";

    first.SetInt("Cash", 120);
    ASSERT_TRUE(first.flush());
    PreferenceStore reader(nullptr);
    ASSERT_TRUE(reader.open(dir.path()));
    // The value is the first store's 120; the 999 set in the second stayed in its memory.
    EXPECT_EQ(reader.GetInt("Cash"), 120);
}

TEST_F(StoreTest, SecondInstanceLeavesADamagedFileAsItIs) {
    PreferenceStore first(&log);
    ASSERT_TRUE(first.open(dir.path()));
    // Written after the first store opened, so the second is the one to find the damage. Without
    // the lock it may report it but must not move the file.
    writeAll(file(), "garbage\n");
    Log secondLog;
    PreferenceStore second(&secondLog);
    ASSERT_TRUE(second.open(dir.path()));
    EXPECT_TRUE(secondLog.contains("left as it is"));
    EXPECT_EQ(readFile(file()), "garbage\n");
}

TEST_F(StoreTest, UnreadableFileIsNeverOverwritten) {
    saveFirstValues();
    FaultyFileSystem fs;
    // Counting starts at 0, so 3 is the fourth call. The assertion on the log below fails if the
    // order of calls in open ever changes and the fault lands elsewhere.
    fs.failAt(3, EACCES);  // open: make the directory, look at its mode, take the lock, then read the file
    PreferenceStore s(&log, &fs);
    ASSERT_TRUE(s.open(dir.path()));
    ASSERT_EQ(fs.log.at(3), "readFile");
    EXPECT_TRUE(log.contains("cannot read"));
    s.SetInt("Cash", 1);
    // The old values could not be read, so a save would replace them with a store that lacks them.
    // The flush is therefore refused, and the file keeps the bytes of the first save.
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(readFile(file()), validFile());
}

// The order that makes a save survive a power cut: the data is on disk before the rename makes it
// the file, and the rename is on disk before the save reports success.
TEST_F(StoreTest, SaveSyncsTheFileBeforeTheRenameAndTheDirectoryAfter) {
    saveFirstValues();
    FaultyFileSystem fs;
    PreferenceStore s(&log, &fs);
    ASSERT_TRUE(s.open(dir.path()));
    s.SetInt("Cash", 5);
    // Drops the calls made by open, so that the positions below refer to the save alone.
    fs.log.clear();
    ASSERT_TRUE(s.flush());
    // Gives the position of the first call with that name, or the size of the log when there is
    // none.
    auto at = [&](const char* name) { return std::find(fs.log.begin(), fs.log.end(), name) - fs.log.begin(); };
    EXPECT_LT(at("write"), at("sync"));
    EXPECT_LT(at("sync"), at("rename"));
    // The link keeps the old file as the backup and must come first, because the rename gives its
    // name to the new file.
    EXPECT_LT(at("link"), at("rename"));
    EXPECT_EQ(fs.log.back(), "syncDirectory");
}

}  // namespace

namespace {

// ---- what the store finds in its folder ---------------------------------------------------------

// Each case plants something in the data folder; the store must open, save the new values into a
// fresh regular file and leave what it found (and what that points at) untouched, with one line in
// the log naming the problem.
TEST(PreferenceStoreFolder, NothingFoundInTheFolderIsTrustedOrWrittenThrough) {
    const std::string precious = "precious bytes of another file\n";
    struct Case {
        const char* name;
        // Runs before the store opens; its counterpart check runs after two saves and a fresh
        // load.
        std::function<void(const std::string& dir, const std::string& outside)> plant;
        // An empty text means the case asks for no particular line; otherwise the text must appear
        // exactly once over both saves.
        const char* says;  // in the log
        std::function<void(const std::string& dir, const std::string& outside)> check;
    };
    auto outsideUntouched = [&](const std::string&, const std::string& outside) {
        // The other file must keep its bytes, so nothing was written through the link, and a link
        // count of 1 shows that a planted hard link was removed.
        EXPECT_EQ(readFile(outside + "/victim"), precious);
        struct stat st {};
        ASSERT_EQ(::stat((outside + "/victim").c_str(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u) << "the planted link is gone";
    };
    auto movedAside = [&](const std::string& dir, const std::string&) {
        EXPECT_TRUE(exists(dir + "/preferences.txt.damaged-1"));
    };
    const std::string tmpName = PreferenceStore::tempName;
    const Case cases[] = {
        {"a hard link planted as the temporary file",
         [&](const std::string& d, const std::string& o) {
             ASSERT_EQ(::link((o + "/victim").c_str(), (d + "/" + tmpName).c_str()), 0);
         },
         "", outsideUntouched},
        {"a symlink planted as the temporary file",
         [&](const std::string& d, const std::string& o) {
             ASSERT_EQ(::symlink((o + "/victim").c_str(), (d + "/" + tmpName).c_str()), 0);
         },
         "", outsideUntouched},
        {"a FIFO as the saved game",
         [](const std::string& d, const std::string&) { ASSERT_EQ(::mkfifo((d + "/preferences.txt").c_str(), 0600), 0); },
         "not a regular file", movedAside},
        {"a FIFO as the backup",
         [](const std::string& d, const std::string&) {
             // Opening a FIFO for reading normally waits for a writer, so a store that did not
             // look at the kind of file could hang here.
             ASSERT_EQ(::mkfifo((d + "/preferences.txt.bak").c_str(), 0600), 0);
         },
         "preferences.txt.bak is damaged (not a regular file)",
         [](const std::string& d, const std::string&) { EXPECT_TRUE(exists(d + "/preferences.txt.bak.damaged-1")); }},
        {"a device as the backup",
         [](const std::string& d, const std::string&) {
             // Reading /dev/zero has no end, so the store has to refuse the device behind the link
             // before it tries to load it.
             ASSERT_EQ(::symlink("/dev/zero", (d + "/preferences.txt.bak").c_str()), 0);
         },
         "preferences.txt.bak is damaged (not a regular file)",
         [](const std::string& d, const std::string&) { EXPECT_TRUE(exists(d + "/preferences.txt.bak.damaged-1")); }},
        {"a backup past the size cap",
         [](const std::string& d, const std::string&) {
             writeAll(d + "/preferences.txt.bak", "x");
             // Extends the file to one byte over the limit without writing that much data.
             std::filesystem::resize_file(d + "/preferences.txt.bak", PreferenceStore::maxFileBytes + 1);
         },
         "larger than the 16 MiB",
         [](const std::string& d, const std::string&) { EXPECT_TRUE(exists(d + "/preferences.txt.bak.damaged-1")); }},
        {"a device as the saved game",
         [](const std::string& d, const std::string&) {
             ASSERT_EQ(::symlink("/dev/zero", (d + "/preferences.txt").c_str()), 0);
         },
         "not a regular file", movedAside},
        {"a FIFO as the lock file",
         [](const std::string& d, const std::string&) { ASSERT_EQ(::mkfifo((d + "/parvolo.lock").c_str(), 0600), 0); },
         "", [](const std::string&, const std::string&) {}},
        {"a saved game past the size cap",
         [](const std::string& d, const std::string&) {
             writeAll(d + "/preferences.txt", "x");
             std::filesystem::resize_file(d + "/preferences.txt", PreferenceStore::maxFileBytes + 1);
         },
         "larger than the 16 MiB", movedAside},
        {"a folder open to others",
         [](const std::string& d, const std::string&) { ASSERT_EQ(::chmod(d.c_str(), 0777), 0); },
         "was open to others (mode 0777); made it 0700",
         [](const std::string& d, const std::string&) {
             struct stat st {};
             ASSERT_EQ(::stat(d.c_str(), &st), 0);
             EXPECT_EQ(st.st_mode & 0777, 0700u);
         }},
        {"a backup that cannot be removed",
         [](const std::string& d, const std::string&) {
             // A valid main file must already exist, because only then does a save have a previous
             // version to keep as the backup.
             writeAll(d + "/preferences.txt", PreferenceStore().serialize());
             // A directory in the backup's place cannot be unlinked like a file, so replacing the
             // backup fails while the save itself must still succeed.
             std::filesystem::create_directory(d + "/preferences.txt.bak");
         },
         "cannot replace the backup",
         [](const std::string& d, const std::string&) {
             EXPECT_TRUE(std::filesystem::is_directory(d + "/preferences.txt.bak"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir outside, home;
        const std::string dir = home.path() + "/parvolo";
        // Created with mode 0700, so the line about a folder open to others appears only in the
        // case that changes the mode.
        ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
        writeAll(outside.path() + "/victim", precious);
        c.plant(dir, outside.path());
        Log log;
        {
            PreferenceStore s(&log);
            ASSERT_TRUE(s.open(dir));
            s.SetInt("Cash", 300);
            ASSERT_TRUE(s.flush());
            // The second save finds the file of the first one in place, so it takes the path that
            // replaces a backup, and a warning repeated at every save would be counted twice.
            s.SetInt("Cash", 400);
            ASSERT_TRUE(s.flush());
            // Said once, not at every save.
            if (*c.says) {
                EXPECT_EQ(log.count(c.says), 1u) << (log.lines().empty() ? "" : log.lines().front().text);
            }
        }
        PreferenceStore reader;
        ASSERT_TRUE(reader.open(dir));
        EXPECT_EQ(reader.GetInt("Cash"), 400);
        struct stat st {};
        // Uses lstat, so a symbolic link left in place would show as a link and not pass as the
        // regular file behind it.
        ASSERT_EQ(::lstat((dir + "/preferences.txt").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        c.check(dir, outside.path());
    }
}

TEST(PreferenceStoreFolder, AnotherUsersFolderOpenToOthersIsNotUsed) {
    TempDir home;
    ASSERT_EQ(::chmod(home.path().c_str(), 0755), 0);
    FaultyFileSystem fs;
    // The folder really belongs to the user running the test; the wrapper just reports it as
    // foreign, which needs no second account.
    fs.foreignFolder = home.path();
    Log log;
    PreferenceStore s(&log, &fs);
    EXPECT_FALSE(s.open(home.path()));
    EXPECT_TRUE(log.contains("belongs to another user and is open to others (mode 0755)"));
    s.SetInt("Cash", 5);
    // The store never took the folder, so flush has nothing to write and reports success.
    EXPECT_TRUE(s.flush()) << "in memory";
    EXPECT_FALSE(exists(home.path() + "/preferences.txt"));
}

TEST(PreferenceStoreFolder, AFailedLastSaveIsReported) {
    TempDir dir;
    FaultyFileSystem fs;
    Log log;
    PreferenceStore s(&log, &fs);
    ASSERT_TRUE(s.open(dir.path()));
    EXPECT_EQ(s.unsavedReport(), "");
    s.SetInt("Cash", 5);
    // The next call is the first one of the save, creating the temporary file, and the report
    // below names that step and the error text.
    fs.failAt(0, ENOSPC);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.unsavedReport(), "changes from this run are not in " + dir.path() +
                                     "/preferences.txt: the last save failed (create preferences.txt.tmp: No space "
                                     "left on device)");
    // The fault cleared itself when it fired, so the same store can now save without a call to
    // heal, and the report becomes empty again.
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(s.unsavedReport(), "");
    EXPECT_EQ(PreferenceStore().unsavedReport(), "") << "a store in memory has nothing to lose";
}

}  // namespace
