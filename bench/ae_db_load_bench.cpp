// What a scenario change costs the auto-exposure handle, against the least any reader pays.
//
//   BM_LoadDataChangedKey    ae_db_loadData with keys that alternate between two parameter sets,
//                            group caches off: every call resolves the key and reads both group
//                            records (78,832 + 868 bytes of BLOBs) from the parameter database.
//   BM_RawPreparedRead       the same BLOB columns of the same rows through one prepared SQLite
//                            statement per table, copied into the same records.
//   BM_LoadDataUnchangedKey  ae_db_loadData with the key it loaded last: the per-frame case.
//
// The handle is allocated as the auto-exposure library allocates it (lazy, both paths given).
// The databases are built once per run in a scratch folder under $TMPDIR (or /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ae_db_DBHandle.h"

namespace {

// The order of entries in a Column array is the column order of the created table, the insert
// parameters and the SELECT list, so one index serves all three.
struct Column {
    const char* name;
    size_t offset;
    size_t size;
};

// The member name is turned into the column name, so renaming a record member also renames its
// column in the scratch database.
#define BENCH_SUB(record, member) {#member, offsetof(record, member), sizeof(record::member)}
const Column kGroupColumns[] = {
    BENCH_SUB(config::ae_group_Param, hw),     BENCH_SUB(config::ae_group_Param, hist),
    BENCH_SUB(config::ae_group_Param, flow),   BENCH_SUB(config::ae_group_Param, flowft),
    BENCH_SUB(config::ae_group_Param, meter),  BENCH_SUB(config::ae_group_Param, face),
    BENCH_SUB(config::ae_group_Param, smooth), BENCH_SUB(config::ae_group_Param, sync),
    BENCH_SUB(config::ae_group_Param, hdr),    BENCH_SUB(config::ae_group_Param, rsv),
    BENCH_SUB(config::ae_group_Param, mshot),
};
const Column kPlineColumns[] = {
    BENCH_SUB(config::ae_grouppline_Param, pline),
    BENCH_SUB(config::ae_grouppline_Param, iris),
    BENCH_SUB(config::ae_grouppline_Param, prior),
};
#undef BENCH_SUB

// Besides SQLITE_OK it accepts ROW and DONE, because sqlite3_step reports success with those.
// Anything else ends the program, so callers carry on without testing a result.
void check(int rc, sqlite3* db, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    std::exit(1);
}

void exec(sqlite3* db, const std::string& sql) {
    check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db, sql.c_str());
}

// The key column is the table name followed by ID, which is also how prepareRead spells it in its
// WHERE clause.
template <size_t N>
void addGroupTable(sqlite3* db, const char* table, const Column (&columns)[N], std::vector<int> ids,
                   std::mt19937& random) {
    std::string create = std::string("CREATE TABLE ") + table + " (" + table + "ID INTEGER, Version INTEGER";
    std::string insert = std::string("INSERT INTO ") + table + " VALUES (?1, 1";
    // Parameter 1 is the id and Version is the literal 1, so column i binds to parameter i + 2.
    // Three columns give VALUES (?1, 1, ?2, ?3, ?4).
    for (size_t i = 0; i < N; ++i) {
        create += std::string(", \"") + columns[i].name + "\" BLOB";
        insert += ", ?" + std::to_string(i + 2);
    }
    exec(db, create + ")");
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &stmt, nullptr), db, "prepare insert");
    for (const int id : ids) {
        sqlite3_bind_int(stmt, 1, id);
        for (size_t i = 0; i < N; ++i) {
            std::string bytes(columns[i].size, '\0');
            for (char& b : bytes) b = static_cast<char>(random());
            // SQLITE_TRANSIENT makes SQLite take its own copy during the bind. The buffer dies at
            // the end of this pass, before sqlite3_step reads the value.
            sqlite3_bind_blob(stmt, static_cast<int>(i + 2), bytes.data(), static_cast<int>(bytes.size()),
                              SQLITE_TRANSIENT);
        }
        check(sqlite3_step(stmt), db, "insert");
        // A stepped statement must be reset before the next id can be bound to it.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

// The two databases, built once: key id k maps to module id 10k in every key table; the module
// key with sensor 10 selects sets 1/11, sensor 20 sets 2/12.
struct Databases {
    Databases() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ae_db_bench_XXXXXX";
        // mkdtemp replaces the X characters in place, so the string names the real folder only
        // after this call.
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        folder = pattern;
        map = folder + "/ParameterDB.db";
        param = folder + "/ParameterDB_ae.db";

        sqlite3* db = nullptr;
        check(sqlite3_open(map.c_str(), &db), db, "open map");
        // One transaction around all the statements spares a separate commit to disk for each of
        // them.
        exec(db, "BEGIN");
        for (const std::string& table : ae_db_keyTableList) {
            exec(db, "CREATE TABLE " + table + " (" + table + "ID INTEGER, " + table + "IDAE INTEGER)");
            for (int k = 1; k <= 3; ++k) {
                exec(db, "INSERT INTO " + table + " VALUES (" + std::to_string(k) + ", " + std::to_string(10 * k) + ")");
            }
        }
        std::string columns = "ae_ParamMapID INTEGER";
        for (const char* column : ae_db_keyColumns) columns += std::string(", ") + column + " INTEGER";
        exec(db, "CREATE TABLE ae_ParamMap (" + columns + ", ae_group_ParamID INTEGER, ae_grouppline_ParamID INTEGER)");
        // Sensor 2 writes the row 2, 20, 10, ..., 2, 12: map id 2, first key column 20, the other
        // key columns 10, then group set 2 and pline set 12. The inner loop starts at 1 because
        // the first key is already in the string.
        for (int sensor = 1; sensor <= 2; ++sensor) {
            std::string values = std::to_string(sensor) + ", " + std::to_string(10 * sensor);
            for (int k = 1; k < ae_db_kNumOfKeys; ++k) values += ", 10";
            exec(db, "INSERT INTO ae_ParamMap VALUES (" + values + ", " + std::to_string(sensor) + ", " +
                         std::to_string(10 + sensor) + ")");
        }
        exec(db, "COMMIT");
        sqlite3_close(db);

        // The fixed seed gives the same BLOB bytes in every run. Both tables draw from this one
        // generator, so swapping the two addGroupTable calls would change their contents.
        std::mt19937 random(7);
        check(sqlite3_open(param.c_str(), &db), db, "open param");
        exec(db, "BEGIN");
        addGroupTable(db, "ae_group_Param", kGroupColumns, {1, 2}, random);
        addGroupTable(db, "ae_grouppline_Param", kPlineColumns, {11, 12}, random);
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
    // rmdir removes only an empty folder, so both files have to go first.
    ~Databases() {
        unlink(map.c_str());
        unlink(param.c_str());
        rmdir(folder.c_str());
    }
    std::string folder;
    std::string map;
    std::string param;
};

// The first caller builds the files and later callers share them. Benchmarks reach this before
// their timing loop, so the build is not measured, and the paths stay valid until the program
// exits.
const Databases& databases() {
    static const Databases instance;
    return instance;
}

// Every field gets id 1, which the key tables map to 10, and the sensor is then overwritten, so it
// must be set after the loop. Sensor 2 maps to 20 and so matches the row of sets 2 and 12.
config::ae_ParamMap sensorKey(int32_t sensor) {
    config::ae_ParamMap key{};
    for (const auto field : ae_db_keyFields) key.*field = 1;
    key.db_SensorIDAE = sensor;
    return key;
}

ae_db_DBHandle* openHandle() {
    const dbHandleConfig config{databases().map.c_str(), databases().param.c_str(), dbLoad_Lazy};
    ae_db_DBHandle* handle = nullptr;
    if (ae_db_allocateDBHandleFromConfig(&handle, &config) != 0) {
        std::fprintf(stderr, "allocation failed\n");
        std::exit(1);
    }
    return handle;
}

void BM_LoadDataChangedKey(benchmark::State& state) {
    ae_db_DBHandle* handle = openHandle();
    ae_db_setCacheSizeParam(handle, 0);  // every set is read from the database
    const config::ae_ParamMap keys[2] = {sensorKey(1), sensorKey(2)};
    ae_db_AllParamPtr ptrs{};
    size_t i = 0;
    for (auto _ : state) {
        ae_db_loadData(handle, &keys[i++ & 1], &ptrs);
        benchmark::DoNotOptimize(ptrs.group->hw.raw0[0]);
        benchmark::ClobberMemory();
    }
    // Here i is the number of loads, so the last key index was (i - 1) & 1 and its set is one
    // more. After 5 loads the index was 0 and the set is 1, as 2 - (5 & 1) gives; after 4 loads
    // both give 2.
    if (ae_db_getParamMapOrgPtr(handle)->ae_group_ParamID != static_cast<int32_t>(2 - (i & 1))) {
        state.SkipWithError("the loads did not change the set");
    }
    ae_db_deallocateDBHandle(&handle);
}
BENCHMARK(BM_LoadDataChangedKey);

// Columns are read by position, so the array must be the one given to prepareRead. If no row has
// the id, the record keeps its former contents.
template <size_t N>
void readRow(sqlite3_stmt* stmt, int id, const Column (&columns)[N], void* record) {
    sqlite3_bind_int(stmt, 1, id);
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        char* bytes = static_cast<char*>(record);
        for (size_t i = 0; i < N; ++i) {
            const int c = static_cast<int>(i);
            const void* blob = sqlite3_column_blob(stmt, c);
            const size_t size = static_cast<size_t>(sqlite3_column_bytes(stmt, c));
            // The copy stops at the smaller of the two sizes, so a longer BLOB cannot run past its
            // member and a shorter one leaves the member's tail as it was.
            if (blob) std::memcpy(bytes + columns[i].offset, blob, size < columns[i].size ? size : columns[i].size);
        }
    }
    // The blob pointers are valid only until the statement is reset or stepped again, so this
    // comes after the copies. It also readies the statement for the next bind.
    sqlite3_reset(stmt);
}

// The caller owns the statement and must finalize it. SQLITE_PREPARE_PERSISTENT tells SQLite that
// it will be kept and reused many times.
template <size_t N>
sqlite3_stmt* prepareRead(sqlite3* db, const char* table, const Column (&columns)[N]) {
    std::string sql = "SELECT ";
    for (size_t i = 0; i < N; ++i) sql += std::string(i ? ", \"" : "\"") + columns[i].name + "\"";
    sql += std::string(" FROM ") + table + " WHERE " + table + "ID = ?1";
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr), db, "prepare read");
    return stmt;
}

void BM_RawPreparedRead(benchmark::State& state) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(databases().param.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    sqlite3_stmt* group = prepareRead(db, "ae_group_Param", kGroupColumns);
    sqlite3_stmt* pline = prepareRead(db, "ae_grouppline_Param", kPlineColumns);
    auto groupRecord = std::make_unique<config::ae_group_Param>();
    auto plineRecord = std::make_unique<config::ae_grouppline_Param>();
    size_t i = 0;
    for (auto _ : state) {
        // The set alternates 1, 2, 1, and 10 + set picks pline row 11 or 12, the same pairs that
        // the two sensor keys select.
        const int set = 1 + static_cast<int>(i++ & 1);
        readRow(group, set, kGroupColumns, groupRecord.get());
        readRow(pline, 10 + set, kPlineColumns, plineRecord.get());
        benchmark::DoNotOptimize(groupRecord->hw.raw0[0]);
        benchmark::ClobberMemory();
    }
    // Both statements go before the connection, since sqlite3_close refuses with SQLITE_BUSY while
    // one is still open.
    sqlite3_finalize(group);
    sqlite3_finalize(pline);
    sqlite3_close(db);
}
BENCHMARK(BM_RawPreparedRead);

void BM_LoadDataUnchangedKey(benchmark::State& state) {
    ae_db_DBHandle* handle = openHandle();
    const config::ae_ParamMap key = sensorKey(1);
    ae_db_AllParamPtr ptrs{};
    // This untimed load makes the key current, so even the first timed call finds it unchanged.
    ae_db_loadData(handle, &key, &ptrs);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ae_db_loadData(handle, &key, &ptrs));
    }
    ae_db_deallocateDBHandle(&handle);
}
BENCHMARK(BM_LoadDataUnchangedKey);

}  // namespace

BENCHMARK_MAIN();
