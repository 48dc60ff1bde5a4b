// The database handle of every accessor, written once over a per-module description.
//
// A handle connects a module to its tuning: the map database (key tables, parameter map, rules)
// and the module's parameter database (the group records). It turns a scenario key of host key
// ids into module ids through the key tables, chooses a parameter set through the rules (or the
// parameter-map rows when there are none), loads the group records of that set and hands out
// their addresses, which stay fixed for the handle's life.
//
// A module describes itself by a struct S:
//   kTexts                what its precondition lines print (db_Texts.h: prefix, source name, ...)
//   kSuffix               module suffix of key columns ("AE")
//   kDefaultParamPath     parameter database under the install root
//   KeyTables             std::tuple of key-table row types, in key order
//   kKeyTypes[]           the dbKeyType each key table serves, in key order
//   ParamMap              key record: the key fields, then the parameter-set id fields (int32)
//   kKeyColumns[], kKeyFields[]   key columns and the key-record fields they stand for
//   kIdFields[]           parameter-set id fields of the key record, in record order
//   ParamMapCreator       rule row; kRuleSets[] (one id set per key field), kRuleIdFields[]
//   Groups                std::tuple of group record types, in hand-out order
//   kGroupIdFields[]      per group, the key-record id field that selects its row
//   bindGroup(G*, ColumnMap&)   the column bindings of each group record
//   AllParamPtr, kGroupSlots    where a load writes each group's address (tuple of members)
//   kSubmoduleGroups[]    submodule index to group index, for dropping one cached set
//   kNumOfSubmoduleIndex  the submodule count that the submodule-information texts name
//   HandOut, SubmoduleIndex   the argument types of its operations (db_HandleOperations.h)
//   kReadsIdOffsets, keyTableList()   whether allocation keeps the key tables' id offsets
// and may add, where it differs from the others:
//   kUnmatchedKeyLoadsSetZero   true: a key that no rule matches selects set 0 in the
//                         parameter-map row too, so set 0 is loaded; otherwise the row keeps the
//                         ids of the last match
// and names its handle type: struct ae_db_DBHandle : db_HandleCore<ae_db_Schema> {}; the type
// name is what the SQL error line prints.
//
// Flags of the configuration (db_Types.h): Lazy keeps the map database open and reads key tables
// and the parameter map on demand; NoMap opens no map database and makes no group holder;
// NoParam opens no parameter database; PreloadParam reads the group tables whole and closes the
// parameter database. Without Lazy the key tables and the parameter map are read whole at
// allocation and the map database is closed.
//
// Invariants:
//   - the group records never move: a load rewrites them in place, so handed-out addresses hold;
//   - a precondition is tested before anything changes, and a failed one changes nothing;
//   - an absent group holder is never touched and a null connection never reaches the layer;
//   - the load flow reports failures of inner steps in the log only: loads return Success;
//   - no exception leaves an operation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "db_Error.h"
#include "db_Function.h"
#include "db_Table.h"
#include "db_Texts.h"
#include "db_Types.h"
#include "share_log.h"
#include "share_path.h"
#include "vaultrix/vaultrix.h"

// The map database under the install root, shared by every module.
inline constexpr char kDbDefaultMapPath[] = "/DataSet/Vaultrix/db/ParameterDB.db";

// The table handles of a tuple of row types.
template <class Tuple>
struct db_DataHandlesOf;
template <class... T>
struct db_DataHandlesOf<std::tuple<T...>> {
    using type = std::tuple<vaultrix::DataHandle<T>...>;
};

// Calls f(std::integral_constant<size_t, I>) for I = 0 .. N-1, in order.
template <class F, size_t... I>
void db_forEachIndex(F&& f, std::index_sequence<I...>) {
    (f(std::integral_constant<size_t, I>{}), ...);
}
template <size_t N, class F>
void db_forEachIndex(F&& f) {
    db_forEachIndex(f, std::make_index_sequence<N>{});
}

// Submodule index to group index (position in S::Groups).
struct db_SubmoduleGroup {
    int32_t submoduleIndex;
    size_t group;
};

// The members of a module's handle, in the order the module's allocation builds them.
template <class S>
struct db_HandleCore {
    using Schema = S;
    using ParamMap = typename S::ParamMap;
    using Creator = typename S::ParamMapCreator;
    using KeyHandles = typename db_DataHandlesOf<typename S::KeyTables>::type;
    using GroupHandles = typename db_DataHandlesOf<typename S::Groups>::type;
    using HandOut = typename S::HandOut;
    using SubmoduleIndex = typename S::SubmoduleIndex;

    static constexpr size_t kNumOfKeys = std::tuple_size<typename S::KeyTables>::value;
    static constexpr size_t kNumOfIds = std::size(S::kIdFields);
    static constexpr size_t kNumOfGroups = std::tuple_size<typename S::Groups>::value;
    static_assert(sizeof(ParamMap) == (kNumOfKeys + kNumOfIds) * sizeof(int32_t),
                  "a key record is its key fields and its parameter-set ids, all int32");
    static_assert(std::size(S::kKeyTypes) == kNumOfKeys, "a key type per key table");
    static_assert(std::size(S::kKeyColumns) == kNumOfKeys, "a key column per key table");
    static_assert(std::size(S::kKeyFields) == kNumOfKeys, "a key field per key table");
    static_assert(std::size(S::kRuleSets) == kNumOfKeys, "a rule set per key table");
    static_assert(std::size(S::kRuleIdFields) == kNumOfIds, "a rule id per id field");
    static_assert(std::size(S::kGroupIdFields) == kNumOfGroups, "an id field per group");

    // Built as a new handle stands before allocation opens anything: no connections, key tables
    // read through their bare id columns until allocation sets the suffix, zeroed records.
    db_HandleCore() {
        db_forEachIndex<kNumOfKeys>([this](auto i) {
            auto& table = std::get<decltype(i)::value>(keyTables);
            db_bindColumns(*table.row, table.columnMap);
        });
        db_bindColumns(*paramMapHandle.row, paramMapHandle.columnMap);
        db_bindColumns(*creatorHandle.row, creatorHandle.columnMap);
    }
    db_HandleCore(const db_HandleCore&) = delete;
    db_HandleCore& operator=(const db_HandleCore&) = delete;

    vaultrix::SQLHandle* sqlHandleMap = nullptr;
    vaultrix::SQLHandle* sqlHandleParam = nullptr;
    KeyHandles keyTables;
    // Its row is the parameter-map row: the module ids of the last search and the parameter-set
    // ids by which the group records are loaded.
    vaultrix::DataHandle<ParamMap> paramMapHandle;
    vaultrix::DataHandle<Creator> creatorHandle;  // used only while the rules are read
    std::unique_ptr<GroupHandles> groups;         // the group-record holder; absent with NoMap
    ParamMap paramMapOrg{};   // current key: the caller's key ids and the chosen set's ids
    ParamMap paramMapPrev{};  // the current key as it stood when the last load began
    // The key-column map by key type: the current key's field named "db_<type>ID<suffix>".
    int32_t* keyFieldOfType[dbKeyType_Count] = {};
    // The loader map by key type (empty: no loader): key id in, module id out.
    std::function<int32_t(int32_t)> keyLoaders[dbKeyType_Count];
    dbHandleConfig config{};  // its paths point into the two strings below
    std::string dbPathMap;
    std::string dbPathParam;
    std::vector<dbSubmoduleInfo> infos;  // never filled
    std::string dateModified;            // empty until asked
    std::vector<int32_t> idOffsets;      // modules that read them only
    std::map<int32_t, Creator> creatorRules;  // rule id to rule, read once at allocation
    // The rule-result cache: module ids to parameter-set ids, while it holds fewer than its limit.
    std::map<std::vector<int32_t>, std::vector<int32_t>> creatorCache;
    int32_t creatorCacheLimit = 0;
    // Per group, in the order of the groups handed out: the layer's error that the last load met
    // for the group's row (no row for the set, no table, a damaged file); 0 when the record holds
    // the set's row or the load read nothing.
    int32_t groupLoadErrors[kNumOfGroups] = {};
    // Per group, the error each set id's database read met (0: read), so that a set served
    // from the row cache or by the repeat check is known for what its read gave.
    std::map<int32_t, int32_t> groupReadErrors[kNumOfGroups];
};

// ---- per-module differences ----

template <class S, class = void>
struct db_unmatchedKeyLoadsSetZero : std::false_type {};
template <class S>
struct db_unmatchedKeyLoadsSetZero<S, std::void_t<decltype(S::kUnmatchedKeyLoadsSetZero)>>
    : std::bool_constant<S::kUnmatchedKeyLoadsSetZero> {};

// ---- precondition lines ----

// Prints the precondition line of a check of module S (db_Texts.h).
template <class S>
void db_failedCheck(db_Check check) {
    const db_CheckText& text = kDbCheckTexts[static_cast<size_t>(check)];
    const db_HandleTexts& module = S::kTexts;
    const char* condition = text.condition;
    if (check == db_Check::SubmoduleIndex) condition = module.submoduleIndexCheck;
    if (check == db_Check::SubmoduleInfos) condition = module.submoduleInfosCheck;
    char operation[96];
    std::snprintf(operation, sizeof operation, "%s%s", module.prefix, text.operation);
    db_logPrecondition(operation, InvalidParam, condition, module.sourceName,
                       module.afLines ? text.afLine : text.aeAwbLine);
}

constexpr bool db_sameText(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// Fails to compile unless the line of `check` prints the condition DB_CHECK_<cond>.
#define DB_PRINTS_TESTED(check, cond)                                                              \
    static_assert(db_sameText(kDbCheckTexts[static_cast<size_t>(db_Check::check)].condition,        \
                              DB_TEXT_OF(DB_CHECK_##cond)),                                        \
                  "a precondition line prints the condition tested")

// Returns `refused` from the calling operation, after the precondition line of `check`, when the
// condition DB_CHECK_<cond> holds.
#define DB_REFUSE_IF(S, check, cond, refused)                                                      \
    DB_PRINTS_TESTED(check, cond);                                                                 \
    if (DB_CHECK_##cond) {                                                                         \
        db_failedCheck<S>(db_Check::check);                                                        \
        return refused;                                                                            \
    }

// ---- small helpers over the key record ----

template <class S>
bool db_sameKeyIds(const typename S::ParamMap& a, const typename S::ParamMap& b) {
    for (const auto field : S::kKeyFields) {
        if (a.*field != b.*field) return false;
    }
    return true;
}

template <class S>
void db_fillKey(typename S::ParamMap& key, int32_t value) {
    for (const auto field : S::kKeyFields) key.*field = value;
    for (const auto field : S::kIdFields) key.*field = value;
}

template <class S>
void db_copyIds(typename S::ParamMap& to, const typename S::ParamMap& from) {
    for (const auto field : S::kIdFields) to.*field = from.*field;
}

// ---- allocation and release ----

// Creates the handle into *handlePtr. InvalidParam (and no handle) for a failed precondition or
// a missing file; otherwise the handle stays in *handlePtr and the result is 0 or the layer's
// code of the first failing open or query (the later preloads are then skipped, the closing of
// the databases is not).
template <class H>
int32_t db_allocateDBHandleFromConfig(H** handlePtr, const dbHandleConfig* dbHandleConfig) {
    using S = typename H::Schema;
    DB_REFUSE_IF(S, Allocate, Allocate, InvalidParam)
    const uint64_t flags = dbHandleConfig->flags;
    H* handle = nullptr;
    std::string dbPathMap;
    std::string dbPathParam;
    try {
        // An empty path is a path: it fails the existence test below rather than take the default.
        dbPathMap = dbHandleConfig->dbPathMap ? std::string(dbHandleConfig->dbPathMap)
                                              : share_getInstallRoot() + kDbDefaultMapPath;
        dbPathParam = dbHandleConfig->dbPathParam ? std::string(dbHandleConfig->dbPathParam)
                                                  : share_getInstallRoot() + S::kDefaultParamPath;
        if (!(flags & dbLoad_NoMap)) {
            DB_PRINTS_TESTED(PathMap, PathMap);
            if (DB_CHECK_PathMap) {
                db_failedCheck<S>(db_Check::PathMap);
                share_log_print(kDbPathMapNotFound, dbPathMap.c_str());
                return InvalidParam;
            }
        }
        if (!(flags & dbLoad_NoParam)) {
            DB_PRINTS_TESTED(PathParam, PathParam);
            if (DB_CHECK_PathParam) {
                db_failedCheck<S>(db_Check::PathParam);
                share_log_print(kDbPathParamNotFound, dbPathParam.c_str());
                return InvalidParam;
            }
        }
        handle = new H();
    } catch (...) {
        return InsufficientMemory;
    }
    *handlePtr = handle;

    int32_t result = 0;
    try {
        if (!(flags & dbLoad_NoMap)) {
            vaultrix::sqlhandle::allocate(&handle->sqlHandleMap, dbPathMap);
            handle->groups.reset(new typename H::GroupHandles());
            db_forEachIndex<H::kNumOfGroups>([handle](auto i) {
                auto& table = std::get<decltype(i)::value>(*handle->groups);
                S::bindGroup(table.row, table.columnMap);
            });
        }
        if (!(flags & dbLoad_NoParam)) vaultrix::sqlhandle::allocate(&handle->sqlHandleParam, dbPathParam);

        // The loader map and the key-column map, by key type.
        db_forEachIndex<H::kNumOfKeys>([handle](auto i) {
            constexpr size_t index = decltype(i)::value;
            auto* table = &std::get<index>(handle->keyTables);
            handle->keyLoaders[S::kKeyTypes[index]] = [handle, table](int32_t value) {
                return db_loadKeyRow(handle, table, &table->row->moduleId, value);
            };
            // From here on the row is read through its module's column ("db_SensorIDAE").
            table->row->moduleSuffix = S::kSuffix;
            db_bindColumns(*table->row, table->columnMap);
        });
        for (int32_t type = 0; type < dbKeyType_Count; ++type) {
            const std::string column = std::string("db_") + db_keyTypeName(type) + "ID" + S::kSuffix;
            for (size_t k = 0; k < H::kNumOfKeys; ++k) {
                if (column == S::kKeyColumns[k]) {
                    handle->keyFieldOfType[type] = &(handle->paramMapOrg.*S::kKeyFields[k]);
                }
            }
        }

        result = db_reportSqlError(handle);

        if (vaultrix::SQLHandle* map = handle->sqlHandleMap) {
            if constexpr (S::kReadsIdOffsets) handle->idOffsets = db_getIdOffsets(map, S::keyTableList());
            const std::vector<std::string> tableNames = vaultrix::sqlhandle::getTableNames(map);
            db_existTable(&handle->creatorHandle, tableNames);
            db_loadParamMapCreatorRows(map, &handle->creatorHandle, &handle->creatorRules);
            if (!(flags & dbLoad_Lazy)) {
                db_forEachIndex<H::kNumOfKeys>([handle, &tableNames](auto i) {
                    db_existTable(&std::get<decltype(i)::value>(handle->keyTables), tableNames);
                });
                if (result == 0) {
                    db_loadAllKeyTables(handle);
                    db_selectAll(map, &handle->paramMapHandle);
                }
                vaultrix::sqlhandle::closeDB(map);
            }
        }
        if ((flags & dbLoad_PreloadParam) && handle->sqlHandleParam) {
            if (result == 0 && handle->groups) db_loadAllGroups(handle);
            vaultrix::sqlhandle::closeDB(handle->sqlHandleParam);
        }
    } catch (...) {
        // Out of memory part way: the handle stays, with what was built so far.
        if (result == 0) result = InsufficientMemory;
    }
    handle->dbPathMap = std::move(dbPathMap);
    handle->dbPathParam = std::move(dbPathParam);
    handle->config.dbPathMap = handle->dbPathMap.c_str();
    handle->config.dbPathParam = handle->dbPathParam.c_str();
    handle->config.flags = flags;
    db_fillKey<S>(handle->paramMapOrg, -1);
    db_fillKey<S>(handle->paramMapPrev, -1);
    return result;
}

// Default paths, flags 0.
template <class H>
int32_t db_allocateDBHandleDefault(H** handlePtr) {
    const dbHandleConfig config{nullptr, nullptr, 0};
    return db_allocateDBHandleFromConfig(handlePtr, &config);
}

template <class H>
int32_t db_deallocateDBHandle(H** handlePtr) {
    DB_REFUSE_IF(typename H::Schema, Deallocate, Deallocate, InvalidParam)
    H* handle = *handlePtr;
    if (handle->sqlHandleMap) vaultrix::sqlhandle::deallocate(&handle->sqlHandleMap);
    if (handle->sqlHandleParam) vaultrix::sqlhandle::deallocate(&handle->sqlHandleParam);
    delete handle;
    *handlePtr = nullptr;
    return Success;
}

// Both keys to -1, so that the next load does the full lookup; nothing else changes.
template <class H>
int32_t db_reset(H* handle) {
    using S = typename H::Schema;
    DB_REFUSE_IF(typename H::Schema, Reset, Handle, InvalidParam)
    db_fillKey<S>(handle->paramMapOrg, -1);
    db_fillKey<S>(handle->paramMapPrev, -1);
    return Success;
}

// ---- whole-table loads ----

template <class H>
void db_loadAllKeyTables(H* handle) {
    db_forEachIndex<H::kNumOfKeys>([handle](auto i) {
        db_selectAll(handle->sqlHandleMap, &std::get<decltype(i)::value>(handle->keyTables));
    });
}

template <class H>
void db_loadAllGroups(H* handle) {
    db_forEachIndex<H::kNumOfGroups>([handle](auto i) {
        db_selectAll(handle->sqlHandleParam, &std::get<decltype(i)::value>(*handle->groups));
    });
}

template <class H>
int32_t db_loadAllDataKey(H* handle) {
    DB_REFUSE_IF(typename H::Schema, LoadAllDataKey, Map, InvalidParam)
    db_loadAllKeyTables(handle);
    return Success;
}

template <class H>
int32_t db_loadAllDataMap(H* handle) {
    DB_REFUSE_IF(typename H::Schema, LoadAllDataMap, Map, InvalidParam)
    db_selectAll(handle->sqlHandleMap, &handle->paramMapHandle);
    return Success;
}

template <class H>
int32_t db_loadAllDataParam(H* handle) {
    DB_REFUSE_IF(typename H::Schema, LoadAllDataParam, Param, InvalidParam)
    if (handle->groups) db_loadAllGroups(handle);
    return Success;
}

// ---- scenario-key load flow ----

// Turns one key id into its module id through the key type's loader (no loader: nothing
// changes) and writes the key id into the current key's field of that type.
template <class H>
int32_t db_updateDBKeyInfo(H* handle, dbKeyInfo* dbKeyInfo) {
    DB_REFUSE_IF(typename H::Schema, KeyInfo, KeyInfo, InvalidParam)
    const int32_t type = dbKeyInfo->keyType;
    if (type < 0 || type >= dbKeyType_Count || !handle->keyLoaders[type]) return Success;
    dbKeyInfo->result = handle->keyLoaders[type](dbKeyInfo->value);
    if (int32_t* field = handle->keyFieldOfType[type]) *field = dbKeyInfo->value;
    return Success;
}

// True when every rule set is empty or holds the module id of its key field.
template <class S>
bool db_ruleMatches(const typename S::ParamMapCreator& rule, const typename S::ParamMap& moduleKey) {
    for (size_t k = 0; k < std::size(S::kKeyFields); ++k) {
        const std::set<int32_t>& ids = rule.*S::kRuleSets[k];
        if (!ids.empty() && ids.count(moduleKey.*S::kKeyFields[k]) == 0) return false;
    }
    return true;
}

// Chooses the parameter set of a module key: through the rules (the first matching rule id;
// none: the current key's ids become 0, and the parameter-map row's too where the module says
// so, else the row keeps its ids), or without
// rules through the parameter-map row of the module ids (the layer's code is returned).
template <class H>
int32_t db_updateParamMap(H* handle, const typename H::ParamMap* paramMap) {
    using S = typename H::Schema;
    DB_REFUSE_IF(S, ParamMap, ParamMap, InvalidParam)
    auto& row = *handle->paramMapHandle.row;
    for (const auto field : S::kKeyFields) row.*field = paramMap->*field;
    constexpr int32_t nKeys = static_cast<int32_t>(H::kNumOfKeys);
    constexpr int32_t nIds = static_cast<int32_t>(H::kNumOfIds);

    if (handle->creatorRules.empty()) {
        db_selectByCondition(handle->sqlHandleMap, &handle->paramMapHandle, 0);
        const int32_t result = db_reportSqlErrorOn(handle, handle->sqlHandleMap);
        db_copyIds<S>(handle->paramMapOrg, row);
        return result;
    }
    if (!handle->creatorCache.empty()) {
        try {
            std::vector<int32_t> keys;
            std::vector<int32_t> ids;
            db_paramMapCacheAdd(&row, nKeys, nIds, keys, ids);
            const auto hit = handle->creatorCache.find(keys);
            if (hit != handle->creatorCache.end()) {
                db_paramMapCacheCopy(&row, nKeys, nIds, keys, hit->second);
                db_copyIds<S>(handle->paramMapOrg, row);
                return Success;
            }
        } catch (...) {
            // Out of memory for the cache key: the rules answer instead.
        }
    }
    for (const auto& entry : handle->creatorRules) {
        const auto& rule = entry.second;
        if (!db_ruleMatches<S>(rule, row)) continue;
        for (size_t i = 0; i < H::kNumOfIds; ++i) row.*S::kIdFields[i] = rule.*S::kRuleIdFields[i];
        db_copyIds<S>(handle->paramMapOrg, row);
        if (static_cast<int64_t>(handle->creatorCache.size()) < handle->creatorCacheLimit) {
            try {
                std::vector<int32_t> keys;
                std::vector<int32_t> ids;
                db_paramMapCacheAdd(&row, nKeys, nIds, keys, ids);
                handle->creatorCache.emplace(std::move(keys), std::move(ids));
            } catch (...) {
                // Out of memory: the result is not remembered.
            }
        }
        return Success;
    }
    for (const auto field : S::kIdFields) {
        handle->paramMapOrg.*field = 0;
        if constexpr (db_unmatchedKeyLoadsSetZero<S>::value) row.*field = 0;
    }
    return Success;
}

// Loads each group record by the parameter-map row's id for it (from its row cache or the
// parameter database), writes the records' addresses, and reports each load's SQL error.
template <class H>
int32_t db_updateData(H* handle, typename H::Schema::AllParamPtr* allParamPtr) {
    using S = typename H::Schema;
    DB_REFUSE_IF(S, UpdateData, UpdateData, InvalidParam)
    // A handle without its group holder (made without the map database) has nothing to load
    // into: refused with the same line, which names what the caller can see.
    if (!handle->groups) {
        db_failedCheck<S>(db_Check::UpdateData);
        return InvalidParam;
    }
    const auto& row = *handle->paramMapHandle.row;
    db_forEachIndex<H::kNumOfGroups>([handle, allParamPtr, &row](auto i) {
        constexpr size_t index = decltype(i)::value;
        auto& table = std::get<index>(*handle->groups);
        const int32_t id = row.*S::kGroupIdFields[index];
        const int32_t read = db_selectByCondition(handle->sqlHandleParam, &table, id);
        allParamPtr->*std::get<index>(S::kGroupSlots) = table.row;
        db_reportSqlErrorOn(handle, handle->sqlHandleParam);
        std::map<int32_t, int32_t>& known = handle->groupReadErrors[index];
        int32_t error = 0;
        if (read != db_kNoRead) {
            error = read;
            try {
                known.insert_or_assign(id, read);
            } catch (...) {
                // Out of memory: this set's outcome is not remembered for its cached reads.
            }
        } else if (const auto at = known.find(id); at != known.end()) {
            error = at->second;
        }
        handle->groupLoadErrors[index] = error;
    });
    return Success;
}

// Reads one parameter-map row into the table's row record: by the row record's module ids
// (id 0), or by the row id.
template <class ParamMap>
void db_loadParamMapByCondition(vaultrix::SQLHandle* sqlHandleMap, vaultrix::DataHandle<ParamMap>* table,
                                int32_t id) {
    if (sqlHandleMap && table) db_selectByCondition(sqlHandleMap, table, id);
}

// Hands a load's group records out the way the module does: through its slot record, or, for a
// module that hands out one plain record pointer, by writing that pointer only when the load
// hands an address out.
template <class H, class Load>
int32_t db_handOut(H*, typename H::Schema::AllParamPtr* slots, Load load) {
    return load(slots);
}
template <class H, class R, class Load>
int32_t db_handOut(H*, R** record, Load load) {
    static_assert(H::kNumOfGroups == 1, "one group record to hand out as a plain pointer");
    typename H::Schema::AllParamPtr slots{};
    const int32_t result = load(record ? &slots : nullptr);
    if (R* given = slots.*std::get<0>(H::Schema::kGroupSlots)) *record = given;
    return result;
}

// The full flow for a scenario key: an unchanged key (equal key ids) returns at once without
// writing allParamPtr; a changed one resolves the key ids, chooses the set and loads it.
// Inner failures show in the log only.
template <class H>
int32_t db_loadData(H* handle, const typename H::ParamMap* paramMap,
                    typename H::Schema::AllParamPtr* allParamPtr) {
    using S = typename H::Schema;
    DB_REFUSE_IF(S, LoadData, LoadData, InvalidParam)
    handle->paramMapPrev = handle->paramMapOrg;
    std::fill(std::begin(handle->groupLoadErrors), std::end(handle->groupLoadErrors), 0);
    if (db_sameKeyIds<S>(*paramMap, handle->paramMapOrg)) return Success;

    typename H::ParamMap moduleKey{};
    for (size_t k = 0; k < H::kNumOfKeys; ++k) {
        dbKeyInfo info{S::kKeyTypes[k], paramMap->*S::kKeyFields[k], 0};
        db_updateDBKeyInfo(handle, &info);
        moduleKey.*S::kKeyFields[k] = info.result;
    }
    db_updateParamMap(handle, &moduleKey);
    if (handle->sqlHandleParam) db_updateData(handle, allParamPtr);
    return Success;
}

// Loads the sets that paramMap names, without key tables or rules. paramMap may be the
// handle's own current key (the debug channel's reload passes it).
template <class H>
int32_t db_loadDataFromParamID(H* handle, const typename H::ParamMap* paramMap,
                               typename H::Schema::AllParamPtr* allParamPtr) {
    DB_REFUSE_IF(typename H::Schema, FromParamID, FromParamID, InvalidParam)
    // Copied out first: the source may be the current key that the next lines overwrite.
    const typename H::ParamMap key = *paramMap;
    handle->paramMapPrev = handle->paramMapOrg;
    handle->paramMapOrg = key;
    *handle->paramMapHandle.row = key;
    std::fill(std::begin(handle->groupLoadErrors), std::end(handle->groupLoadErrors), 0);
    db_updateData(handle, allParamPtr);
    return Success;
}

// What the last load reported for the read of group `group` (db_HandleCore::groupLoadErrors);
// 0 for a null handle or a group outside the handle's.
template <class H>
int32_t db_getGroupLoadError(const H* handle, int32_t group) {
    if (!handle || group < 0 || static_cast<size_t>(group) >= H::kNumOfGroups) return 0;
    return handle->groupLoadErrors[group];
}

template <class H>
typename H::ParamMap* db_getParamMapOrgPtr(H* handle) {
    DB_REFUSE_IF(typename H::Schema, ParamMapOrgPtr, Handle, nullptr)
    return &handle->paramMapOrg;
}

// 0 when the current key's parameter-set ids equal the previous key's, else 1 or -1 as their
// bytes compare in memory order; 0 for a null handle.
template <class H>
int32_t db_isParamIDChanged(const H* handle) {
    using S = typename H::Schema;
    if (!handle) return 0;
    int32_t current[H::kNumOfIds];
    int32_t previous[H::kNumOfIds];
    for (size_t i = 0; i < H::kNumOfIds; ++i) {
        current[i] = handle->paramMapOrg.*S::kIdFields[i];
        previous[i] = handle->paramMapPrev.*S::kIdFields[i];
    }
    const int order = std::memcmp(current, previous, sizeof current);
    return order == 0 ? 0 : (order > 0 ? 1 : -1);
}

// The parameter database's modification date, asked once and kept; null for a null handle,
// the empty text for a handle without a parameter database.
template <class H>
const char* db_getDateModified(H* handle) {
    if (!handle) return nullptr;
    if (handle->dateModified.empty() && handle->sqlHandleParam) {
        try {
            vaultrix::SQLHandle* param = handle->sqlHandleParam;
            handle->dateModified =
                vaultrix::getDateModified(param, vaultrix::sqlhandle::getTableNames(param));
        } catch (...) {
            // Out of memory: still empty, asked again next time.
        }
    }
    return handle->dateModified.c_str();
}

template <class H>
dbSubmoduleInfo* db_getSubmoduleInfo(H* handle, int32_t submoduleIndex) {
    using S = typename H::Schema;
    // The module's texts name its count (ae_kNumOfSubmoduleIndex ...), which is
    // S::kNumOfSubmoduleIndex.
    if (!handle || submoduleIndex < 0 || submoduleIndex >= S::kNumOfSubmoduleIndex) {
        db_failedCheck<S>(db_Check::SubmoduleIndex);
        return nullptr;
    }
    if (handle->infos.size() != static_cast<size_t>(S::kNumOfSubmoduleIndex)) {
        db_failedCheck<S>(db_Check::SubmoduleInfos);
        return nullptr;
    }
    return &handle->infos[static_cast<size_t>(submoduleIndex)];
}

// ---- caches ----
//
// Lazy handles own their key-table and parameter-map caches; otherwise those hold the whole
// tables from allocation on (the map database is closed) and are left alone. Likewise the group
// caches with PreloadParam. The rule-result cache is the handle's own in every mode.

template <class H>
bool db_isLazy(const H* handle) {
    return (handle->config.flags & dbLoad_Lazy) != 0;
}

// The group caches are the handle's to size and clear: not preloaded, and the holder exists.
template <class H>
bool db_ownsGroupCaches(const H* handle) {
    return !(handle->config.flags & dbLoad_PreloadParam) && handle->groups;
}

template <class T>
void db_forgetRows(vaultrix::DataHandle<T>& table) {
    table.rowCache.clear();
    table.lastCondition.clear();
}

template <class H>
int32_t db_setCacheSizeKey(H* handle, int32_t size) {
    DB_REFUSE_IF(typename H::Schema, SetCacheSizeKey, Handle, InvalidParam)
    if (db_isLazy(handle)) {
        db_forEachIndex<H::kNumOfKeys>([handle, size](auto i) {
            std::get<decltype(i)::value>(handle->keyTables).cacheLimit = size;
        });
    }
    return Success;
}

template <class H>
int32_t db_setCacheSizeMap(H* handle, int32_t size) {
    DB_REFUSE_IF(typename H::Schema, SetCacheSizeMap, Handle, InvalidParam)
    if (db_isLazy(handle)) handle->paramMapHandle.cacheLimit = size;
    return Success;
}

template <class H>
int32_t db_setCacheSizeParam(H* handle, int32_t size) {
    DB_REFUSE_IF(typename H::Schema, SetCacheSizeParam, Handle, InvalidParam)
    if (db_ownsGroupCaches(handle)) {
        db_forEachIndex<H::kNumOfGroups>([handle, size](auto i) {
            std::get<decltype(i)::value>(*handle->groups).cacheLimit = size;
        });
    }
    return Success;
}

template <class H>
int32_t db_setCacheSizeParamMapCreator(H* handle, int32_t size) {
    DB_REFUSE_IF(typename H::Schema, SetCacheSizeParamMapCreator, Handle, InvalidParam)
    handle->creatorCacheLimit = size;
    return Success;
}

template <class H>
int32_t db_clearCacheParamAll(H* handle) {
    DB_REFUSE_IF(typename H::Schema, ClearCacheParamAll, Handle, InvalidParam)
    if (db_ownsGroupCaches(handle)) {
        db_forEachIndex<H::kNumOfGroups>([handle](auto i) {
            db_forgetRows(std::get<decltype(i)::value>(*handle->groups));
        });
    }
    return Success;
}

template <class H>
int32_t db_clearCacheParamMapCreator(H* handle) {
    DB_REFUSE_IF(typename H::Schema, ClearCacheParamMapCreator, Handle, InvalidParam)
    handle->creatorCache.clear();
    return Success;
}

// Empties every cache the handle owns in its mode; limits stay.
template <class H>
int32_t db_clearCache(H* handle) {
    DB_REFUSE_IF(typename H::Schema, ClearCache, Handle, InvalidParam)
    if (db_isLazy(handle)) {
        db_forEachIndex<H::kNumOfKeys>([handle](auto i) {
            db_forgetRows(std::get<decltype(i)::value>(handle->keyTables));
        });
        db_forgetRows(handle->paramMapHandle);
    }
    db_clearCacheParamAll(handle);
    handle->creatorCache.clear();
    return Success;
}

// Drops the cached set `id` of the group that the submodule index names (other indexes drop
// nothing), so that its next load reads the database again.
template <class H>
int32_t db_clearCacheParam(H* handle, int32_t submoduleIndex, int32_t id) {
    using S = typename H::Schema;
    DB_REFUSE_IF(typename H::Schema, ClearCacheParam, Handle, InvalidParam)
    if (!db_ownsGroupCaches(handle)) return Success;
    for (const db_SubmoduleGroup& entry : S::kSubmoduleGroups) {
        if (entry.submoduleIndex != submoduleIndex) continue;
        db_forEachIndex<H::kNumOfGroups>([handle, &entry, id](auto i) {
            if (decltype(i)::value == entry.group) {
                ae_db_clearCacheParamGroup(&std::get<decltype(i)::value>(*handle->groups), id);
            }
        });
    }
    return Success;
}
