// What a save of the game's keys costs in our store against SQLite writing the same values to a
// table, both durable (the data is on the disk when the call returns), in the same run:
// - one value changed (cash after a completed level) and saved;
// - every one of the game's 35 keys changed and saved at once.
// The store rewrites its whole small file atomically (temporary file, fsync, backup link, rename,
// fsync of the folder); SQLite updates its B-tree with a rollback journal (its default) or a
// write-ahead log, synchronous=FULL in both. The closing table gives each SQLite case as a ratio
// of the store's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "bench/support/GameBench.h"

namespace pv::bench {
namespace {

using Value = std::variant<int32_t, float, std::string>;
// Holds a borrowed pointer for the name. gameKeys() fills it from string literals, so it stays
// valid in copies of the list.
struct Key {
    const char* name;
    Value value;
};

// The game's keys with values a player in the middle of the game has.
std::vector<Key> gameKeys() {
    // The literal's type picks the variant's alternative, and with it the setter or column type
    // used later: 2350 is stored as an int, 0.8f as a float.
    std::vector<Key> k = {{"Mode", 1},
                          {"Level", 4},
                          {"LevelCompleted", 5},
                          {"Parking", 12},
                          {"LevelCompletedparking", 13},
                          {"Cash", 2350},
                          {"Cars", 1},
                          {"Car2", 1},
                          {"Car3", 0},
                          {"BuyParkingMode", 1},
                          {"BuyFreeMode", 0},
                          {"quality", 2},
                          {"Privacy", 1},
                          {"control", 1},
                          {"musicVol", 0.8f},
                          {"CurVol", 0.65f},
                          {"dayscount", 3},
                          {"lastgiftdatetime", std::string("Tuesday, 3 June 2025")},
                          {"coins", 385},
                          {"Maonnisiri", 212.5f}};
    // Fifteen paint flags join the twenty keys above, which gives the 35 that the figure names
    // mention.
    for (const char* paint : {"red", "green", "purple", "white", "yellow", "red_1", "blue_1", "purple_1",
                              "white_1", "yellow_1", "green_2", "blue_2", "purple_2", "white_2", "yellow_2"})
        k.push_back({paint, 1});
    return k;
}

// `round` changes every value (ints and floats move, strings gain the round's number).
Value changed(const Value& v, int round) {
    if (auto* i = std::get_if<int32_t>(&v)) return *i + round;
    if (auto* f = std::get_if<float>(&v)) return *f + float(round) * 1e-3f;
    return std::get<std::string>(v) + " " + std::to_string(round);
}

// `dir` is declared before `store`, so the store is destroyed while its folder still exists.
struct StoreFixture {
    TempFolder dir;
    PreferenceStore store;
    StoreFixture() {
        store.open(dir.path());
        for (const auto& k : gameKeys()) set(k.name, k.value);
        // Puts the starting values on disk before any timing, so the first timed save carries only
        // its own change.
        store.flush();
    }
    void set(const std::string& key, const Value& v) {
        if (auto* i = std::get_if<int32_t>(&v))
            store.SetInt(key, *i);
        else if (auto* f = std::get_if<float>(&v))
            store.SetFloat(key, *f);
        else
            store.SetString(key, std::get<std::string>(v));
    }
};

// If opening or preparing fails, `upsert` stays null and ok() returns false; callers must check it
// before timing. The destructor body closes the database before the member `dir` removes the
// folder.
struct SqliteFixture {
    TempFolder dir;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    explicit SqliteFixture(const char* journal) {
        if (sqlite3_open((dir.path() + "/prefs.db").c_str(), &db) != SQLITE_OK) return;
        exec(std::string("PRAGMA journal_mode=") + journal);
        exec("PRAGMA synchronous=FULL");
        // WITHOUT ROWID stores each row in the primary key's own B-tree, so there is no second
        // index to update. `value` has no declared type and keeps the integer, real or text it is
        // bound with.
        exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value) WITHOUT ROWID");
        // Prepared once and reused, so parsing SQL is not part of a timed save. The table must
        // exist before this call.
        sqlite3_prepare_v2(db,
                           "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                           -1, &upsert, nullptr);
        // One transaction for all the starting rows; without it each row would be committed and
        // synced on its own.
        exec("BEGIN");
        for (const auto& k : gameKeys()) set(k.name, k.value);
        exec("COMMIT");
    }
    ~SqliteFixture() {
        // The statement goes first: sqlite3_close refuses to close a connection that still has
        // unfinalized statements.
        sqlite3_finalize(upsert);
        sqlite3_close(db);
    }
    bool ok() const { return db && upsert; }
    void exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite: %s: %s\n", sql.c_str(), err ? err : "?");
            // The message is allocated by SQLite and has to be released with its own free
            // function.
            sqlite3_free(err);
        }
    }
    // Outside a BEGIN/COMMIT pair each call is its own transaction, committed within sqlite3_step.
    // sqliteOneValue relies on this, while sqliteAllKeys groups its calls.
    void set(const std::string& key, const Value& v) {
        sqlite3_bind_text(upsert, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
        if (auto* i = std::get_if<int32_t>(&v)) {
            // The type column holds 0 for an int, 1 for a float and 2 for a string.
            sqlite3_bind_int(upsert, 2, 0);
            sqlite3_bind_int(upsert, 3, *i);
        } else if (auto* f = std::get_if<float>(&v)) {
            sqlite3_bind_int(upsert, 2, 1);
            sqlite3_bind_double(upsert, 3, double(*f));
        } else {
            const auto& s = std::get<std::string>(v);
            sqlite3_bind_int(upsert, 2, 2);
            sqlite3_bind_text(upsert, 3, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(upsert) != SQLITE_DONE) std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(upsert);
    }
};

// Times each call of `saveOnce` by hand and reports the median under `figureName`, which main()
// later looks up by the same text. Rounds start at 1, so the first save already differs from the
// starting values.
template <class F>
void timed(benchmark::State& state, const std::string& figureName, F&& saveOnce) {
    std::vector<double> us;
    int round = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        saveOnce(++round);
        double dt = microsSince(t0);
        us.push_back(dt);
        // The library expects seconds: 250 us is passed as 0.00025.
        state.SetIterationTime(dt * 1e-6);
    }
    report(figureName, percentiles(us).median, "us");
}

void BM_StoreOneValue(benchmark::State& state) {
    StoreFixture f;
    timed(state, "store: one value saved", [&](int round) {
        f.store.SetInt("Cash", 2350 + round);
        if (!f.store.flush()) state.SkipWithError("flush failed");
    });
}

void BM_StoreAllKeys(benchmark::State& state) {
    StoreFixture f;
    const auto keys = gameKeys();
    timed(state, "store: all 35 keys saved", [&](int round) {
        // changed() works from the starting values, not the last saved ones: in round 3 Cash is
        // 2353, musicVol about 0.803, and the date string ends in " 3".
        for (const auto& k : keys) f.set(k.name, changed(k.value, round));
        if (!f.store.flush()) state.SkipWithError("flush failed");
    });
}

void sqliteOneValue(benchmark::State& state, const char* journal) {
    SqliteFixture f(journal);
    if (!f.ok()) {
        state.SkipWithError("sqlite could not open its file");
        return;
    }
    timed(state, std::string("sqlite ") + journal + ": one value saved",
          [&](int round) { f.set("Cash", int32_t(2350 + round)); });
}

void sqliteAllKeys(benchmark::State& state, const char* journal) {
    SqliteFixture f(journal);
    if (!f.ok()) {
        state.SkipWithError("sqlite could not open its file");
        return;
    }
    const auto keys = gameKeys();
    timed(state, std::string("sqlite ") + journal + ": all 35 keys saved", [&](int round) {
        // All 35 upserts share one commit, to match the store's single flush.
        f.exec("BEGIN");
        for (const auto& k : keys) f.set(k.name, changed(k.value, round));
        f.exec("COMMIT");
    });
}

}  // namespace
}  // namespace pv::bench

int main(int argc, char** argv) {
    using namespace pv::bench;
    benchmark::Initialize(&argc, argv);
    auto add = [](const char* name, auto fn) {
        // The iteration count is fixed, so every case saves the same 300 times per run, and the
        // reported time is the one timed() measures.
        benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Iterations(300)->Unit(
            benchmark::kMicrosecond);
    };
    add("Store/one value", BM_StoreOneValue);
    add("Store/all keys", BM_StoreAllKeys);
    for (const char* journal : {"DELETE", "WAL"}) {
        add((std::string("SQLite ") + journal + "/one value").c_str(),
            [journal](benchmark::State& s) { sqliteOneValue(s, journal); });
        add((std::string("SQLite ") + journal + "/all keys").c_str(),
            [journal](benchmark::State& s) { sqliteAllKeys(s, journal); });
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* what : {"one value saved", "all 35 keys saved"}) {
        const double store = figure(std::string("store: ") + what);
        for (const char* journal : {"DELETE", "WAL"}) {
            const double sql = figure(std::string("sqlite ") + journal + ": " + what);
            // figure() returns 0 for a name that was never reported, for instance when a filter
            // left that case out; such a pair gets no ratio. With 600 us for SQLite and 200 us for
            // the store the table shows 3 x.
            if (store > 0 && sql > 0)
                report(std::string("sqlite ") + journal + " / store, " + what, sql / store, "x");
        }
    }
    printFigures();
    return 0;
}
