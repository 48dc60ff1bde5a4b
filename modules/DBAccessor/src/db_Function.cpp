/*
 * Reads versions, row ids and id offsets through a vaultrix connection, and reshapes records held
 * as raw bytes. The two BLOB functions work as a pair: db_adjustBinarySize widens short stored
 * records, and db_loadDataFromBinary then steps by the larger of the two sizes, so the widening
 * has to come first. The split and join functions mirror each other and share countsFit, which
 * keeps their copies inside the record.
 */
#include "db_Function.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

#include "db_Convert.h"
#include "db_Error.h"
#include "db_Texts.h"
#include "db_Types.h"
#include "share_library_info.h"
#include "share_log.h"
#include "share_path.h"

namespace {
constexpr const char kTableInfo[] = "info_TableInfo";

// Whether both counts are at least 1 and their fields together fit a record of recordSize bytes.
bool countsFit(int32_t keyCount, int32_t valueCount, size_t recordSize) {
    if (keyCount < 1 || valueCount < 1) return false;
    // Added in 64 bits, since two large int32 counts would overflow. The division below rounds
    // down, so a trailing partial field does not count: 14 bytes hold 3 fields.
    const uint64_t fields = static_cast<uint64_t>(keyCount) + static_cast<uint64_t>(valueCount);
    return fields <= recordSize / sizeof(int32_t);
}
}  // namespace

const char* db_getRevisionString() { return share_libraryInfo.revisionText; }

int32_t db_getVersion() {
    const int32_t revision = std::max<int32_t>(share_getRevision(), 0);
    int32_t library = 0;
    db_textToInt(vaultrix::getVersion(), &library);
    return std::max({revision, library, share_libraryInfo.minVersion});
}

std::vector<std::vector<int32_t>> db_getRandomKey(vaultrix::SQLHandle* connection,
                                                  const std::vector<std::string>& tableNames, int32_t count) {
    std::vector<std::vector<int32_t>> keys;
    if (!share_libraryInfo.hasRandomKey || !connection || count <= 0) return keys;
    try {
        std::random_device device("/dev/urandom");
        constexpr uint32_t kModulus = 2147483647u;  // of the minimal-standard generator
        // The generator only multiplies, so a state of 0 would stay 0. The seed is therefore kept
        // in 1..2147483646; a device value of 2147483647 reduces to 0 and becomes 1.
        uint32_t seed = device() % kModulus;
        if (seed == 0) seed = 1;
        std::minstd_rand generator(seed);

        std::vector<std::vector<int64_t>> ids;
        // The ids are read once per table, before the loop, so the number of queries does not grow
        // with count.
        for (const std::string& table : tableNames) ids.push_back(vaultrix::sqlhandle::getIDs(connection, table));
        keys.reserve(static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k) {
            std::vector<int32_t> key;
            for (const auto& tableIds : ids) {
                if (tableIds.empty()) {
                    // The placeholder keeps each position of the key matched to its table name.
                    // Skipping the draw also matters because size() - 1 would wrap around for an
                    // empty list.
                    key.push_back(0);
                    continue;
                }
                std::uniform_int_distribution<size_t> pick(0, tableIds.size() - 1);
                key.push_back(static_cast<int32_t>(tableIds[pick(generator)]));
            }
            keys.push_back(std::move(key));
        }
    } catch (const std::exception&) {
        // Keys finished before the exception go too, so the caller gets either count keys or none.
        keys.clear();  // no random source or no memory: no keys
    }
    return keys;
}

std::vector<int32_t> db_getIdOffsets(vaultrix::SQLHandle* connection, const std::vector<std::string>& tableNames) {
    if (!connection || tableNames.empty()) return {};
    // Sized up front, so each return from here on has one entry per requested name.
    std::vector<int32_t> offsets(tableNames.size(), 0);
    const std::vector<std::string> present = vaultrix::sqlhandle::getTableNames(connection);
    if (std::find(present.begin(), present.end(), kTableInfo) == present.end()) return offsets;

    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
    vaultrix::sqlhandle::execute(connection, std::string("SELECT tableName, idOffset FROM ") + kTableInfo, columns,
                                 rows);
    // When a table name occurs in several rows, the last one read wins.
    std::map<std::string, int32_t> byTable;
    for (const auto& row : rows)
        if (row.size() >= 2) {
            int32_t offset = 0;  // a text that does not read as a number gives 0
            db_textToInt(row[1], &offset);
            byTable[row[0]] = offset;
        }
    for (size_t i = 0; i < tableNames.size(); ++i) {
        const auto found = byTable.find(tableNames[i]);
        if (found != byTable.end()) offsets[i] = found->second;
    }
    return offsets;
}

void db_readVersion(vaultrix::SQLHandle* connection, const std::string& table, const vaultrix::Condition& condition,
                    const vaultrix::ColumnInfo& columnInfo, std::string& prefix) {
    // The entry starts empty, so a select that writes nothing to it is logged as Unknown.
    vaultrix::TextMap values{{"Version", ""}};
    vaultrix::sqlhandle::select(connection, table, condition, values, columnInfo);
    std::string version = values["Version"];
    if (version.empty()) version = "Unknown";
    if (prefix.empty()) prefix = kDbVersionPrefix;
    share_log_print(kDbVersionLine, prefix.c_str(), share_getRevision(), version.c_str());
}

int32_t db_adjustBinarySize(std::string& binary, int32_t sizeSrc, int32_t sizeDst) {
    // Past this line sizeSrc is at least 1 and sizeDst is larger, so the modulo and division
    // cannot be by zero and the casts to unsigned keep their values.
    if (sizeSrc < 1 || binary.empty() || sizeSrc >= sizeDst) return Success;
    if (binary.size() % static_cast<size_t>(sizeSrc) != 0) {
        // Printed straight to standard output, not through the log sink.
        std::printf(kDbPreconditionLine, kDbAdjustBinarySize, db_resultName(LogicError), kDbAdjustNotWhole,
                    kDbFunctionSourceName, kDbAdjustNotWholeLine);
        return LogicError;
    }
    const uint64_t count = binary.size() / static_cast<size_t>(sizeSrc);
    uint64_t widened = 0;
    // Tested before allocating, so an impossible size gives LogicError and does not end in the
    // catch below as InsufficientMemory.
    if (__builtin_mul_overflow(count, static_cast<uint64_t>(sizeDst), &widened) || widened > binary.max_size()) {
        std::printf(kDbPreconditionLine, kDbAdjustBinarySize, db_resultName(LogicError), kDbAdjustTooLarge,
                    kDbFunctionSourceName, kDbAdjustTooLargeLine);
        return LogicError;
    }
    try {
        // The zero fill supplies the tail of each record. With sizes 8 and 12, 24 bytes are 3
        // records and become 36; record 2 is copied from offset 8 to offset 12, and bytes 20 to 23
        // stay zero.
        std::string result(static_cast<size_t>(widened), '\0');
        for (uint64_t i = 0; i < count; ++i)
            std::memcpy(&result[static_cast<size_t>(i * static_cast<uint64_t>(sizeDst))],
                        binary.data() + i * static_cast<uint64_t>(sizeSrc), static_cast<size_t>(sizeSrc));
        // Swapped in only once complete, so a failed allocation leaves binary as it was. Pointers
        // into the old contents no longer point into binary afterwards.
        binary.swap(result);
    } catch (const std::exception&) {
        return InsufficientMemory;
    }
    return Success;
}

// The result points into binary itself, so it holds only while that string lives and is not
// modified.
const void* db_loadDataFromBinary(const std::string& binary, int32_t sizeSrc, int32_t sizeDst, int32_t index) {
    if (binary.empty()) return nullptr;
    if (sizeDst <= 0) {
        db_logPrecondition(kDbLoadDataFromBinary, LogicError, kDbLoadNoSize, kDbFunctionSourceName, kDbLoadNoSizeLine);
        return nullptr;
    }
    const size_t size = static_cast<size_t>(std::max(sizeSrc, sizeDst));
    if (binary.size() % size != 0) {
        db_logPrecondition(kDbLoadDataFromBinary, LogicError, kDbLoadNotWhole, kDbFunctionSourceName,
                           kDbLoadNotWholeLine);
        return nullptr;
    }
    // At least 1 here, as binary is not empty and its length is a multiple of size, so the
    // fallback to record 1 has a record to return. With 36 bytes and size 12, index 3 gives offset
    // 24, while 0 and 4 give offset 0.
    const size_t count = binary.size() / size;
    if (index >= 1 && static_cast<size_t>(index) <= count)
        return binary.data() + (static_cast<size_t>(index) - 1) * size;
    return binary.data();
}

void db_splitKeyFields(const void* record, size_t recordSize, int32_t keyCount, int32_t valueCount,
                       std::vector<int32_t>& keys, std::vector<int32_t>& values) {
    // Emptied before the checks, so a refused call cannot leave an earlier record's fields behind.
    keys.clear();
    values.clear();
    if (!record || !countsFit(keyCount, valueCount, recordSize)) return;
    const auto* bytes = static_cast<const unsigned char*>(record);
    keys.resize(static_cast<size_t>(keyCount));
    values.resize(static_cast<size_t>(valueCount));
    // With 2 keys and 3 values, bytes 0 to 7 go to keys and bytes 8 to 19 to values. Copying bytes
    // puts no alignment demand on record.
    std::memcpy(keys.data(), bytes, keys.size() * sizeof(int32_t));
    std::memcpy(values.data(), bytes + keys.size() * sizeof(int32_t), values.size() * sizeof(int32_t));
}

void db_joinKeyFields(void* record, size_t recordSize, int32_t keyCount, int32_t valueCount,
                      const std::vector<int32_t>& keys, const std::vector<int32_t>& values) {
    if (!record || !countsFit(keyCount, valueCount, recordSize)) return;
    // Both lengths are tested before the first copy, so a refused call never leaves the record
    // half written. Surplus vector elements are ignored, and record fields beyond the two counts
    // keep their contents.
    if (keys.size() < static_cast<size_t>(keyCount) || values.size() < static_cast<size_t>(valueCount)) return;
    auto* bytes = static_cast<unsigned char*>(record);
    std::memcpy(bytes, keys.data(), static_cast<size_t>(keyCount) * sizeof(int32_t));
    std::memcpy(bytes + static_cast<size_t>(keyCount) * sizeof(int32_t), values.data(),
                static_cast<size_t>(valueCount) * sizeof(int32_t));
}
