// Functions shared by the database accessors of all three modules: revision and version, random
// scenario keys, the id offsets of "info_TableInfo", the version row, arrays of records held in one
// BLOB, and the key/value split of a parameter-map record for the rule-result cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "vaultrix/vaultrix.h"

// The deliverable's revision text, "$Rev: <n> $".
const char* db_getRevisionString();

// The largest of the revision number (negative taken as 0), the parameter-database library's
// version and the deliverable's minimum version.
int32_t db_getVersion();

// `count` random scenario keys, each one row id per table name in the given order, drawn
// uniformly from the table's row ids (0 for a table without rows). Empty for a null connection,
// a count of 0 or less, or in a deliverable without the generator.
std::vector<std::vector<int32_t>> db_getRandomKey(vaultrix::SQLHandle* connection,
                                                  const std::vector<std::string>& tableNames, int32_t count);

// The "idOffset" that "info_TableInfo" gives each table name (0 for a name it does not list, and
// for every name when the database has no such table). Empty for a null connection or no names.
std::vector<int32_t> db_getIdOffsets(vaultrix::SQLHandle* connection, const std::vector<std::string>& tableNames);

// Logs "<prefix> VersionLib <revision> VersionBin <version>" for the "Version" column of the row of
// `table` matching `condition` ("Unknown" when empty or missing). An empty prefix is replaced, in
// the caller's string, by "[ERROR][DBAccessor]".
void db_readVersion(vaultrix::SQLHandle* connection, const std::string& table, const vaultrix::Condition& condition,
                    const vaultrix::ColumnInfo& columnInfo, std::string& prefix);

// Widens an array of sizeSrc-byte records held in binary to sizeDst-byte records, each followed
// by zero bytes. Success without change when sizeSrc < 1, binary is empty or sizeSrc >= sizeDst.
// LogicError (binary unchanged) when its length is not a multiple of sizeSrc or the widened size
// cannot be represented; InsufficientMemory when it cannot be allocated.
int32_t db_adjustBinarySize(std::string& binary, int32_t sizeSrc, int32_t sizeDst);

// Record `index` (1-based) of the array in binary, records of max(sizeSrc, sizeDst) bytes; an index
// outside 1..count gives record 1. Null for an empty binary, sizeDst <= 0 or a length that is not
// a multiple of the record size (the last two with an error line).
const void* db_loadDataFromBinary(const std::string& binary, int32_t sizeSrc, int32_t sizeDst, int32_t index);

// The first keyCount int32 fields of a record of recordSize bytes into keys and the valueCount
// fields after them into values; both emptied first, and left empty for a null record, a count
// below 1 or counts that reach past the record.
void db_splitKeyFields(const void* record, size_t recordSize, int32_t keyCount, int32_t valueCount,
                       std::vector<int32_t>& keys, std::vector<int32_t>& values);

// The reverse: the first keyCount keys and valueCount values over the record's leading fields.
// Nothing for a null record, a count below 1, a vector shorter than its count or counts that reach
// past the record.
void db_joinKeyFields(void* record, size_t recordSize, int32_t keyCount, int32_t valueCount,
                      const std::vector<int32_t>& keys, const std::vector<int32_t>& values);

// Over a key record such as config::ae_ParamMap (int32 fields only); the record's size bounds the
// counts. Pass the record itself, not a pointer to its first field.
template <class Record>
void db_splitKeyRecord(const Record* record, int32_t keyCount, int32_t valueCount, std::vector<int32_t>& keys,
                       std::vector<int32_t>& values) {
    static_assert(!std::is_arithmetic<Record>::value, "pass the key record, whose size bounds the counts");
    db_splitKeyFields(record, sizeof(Record), keyCount, valueCount, keys, values);
}

template <class Record>
void db_joinKeyRecord(Record* record, int32_t keyCount, int32_t valueCount, const std::vector<int32_t>& keys,
                      const std::vector<int32_t>& values) {
    static_assert(!std::is_arithmetic<Record>::value, "pass the key record, whose size bounds the counts");
    db_joinKeyFields(record, sizeof(Record), keyCount, valueCount, keys, values);
}

// The names the rule-result caches call them by.
template <class Record>
void db_paramMapCacheAdd(const Record* record, int32_t keyCount, int32_t valueCount, std::vector<int32_t>& keys,
                         std::vector<int32_t>& values) {
    db_splitKeyRecord(record, keyCount, valueCount, keys, values);
}

template <class Record>
void db_paramMapCacheCopy(Record* record, int32_t keyCount, int32_t valueCount, const std::vector<int32_t>& keys,
                          const std::vector<int32_t>& values) {
    db_joinKeyRecord(record, keyCount, valueCount, keys, values);
}
