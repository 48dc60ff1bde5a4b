// Every line of the database accessor that something outside this code reads.
//
// Who reads them: tools outside this code, which take these lines from standard output (where
// the log sink prints) and parse the operation, the result name, the condition text, the source
// name and the line number of a precondition line, the handle type of an SQL error line and the
// path of a missing-file line. So these texts and numbers must not change, not even in a blank: a
// new wording is a new line that no tool knows. The line numbers name checks, not positions in
// any file here; they stay when code moves.
//
// Nothing else goes in this header: the texts are printed where they are used, through the log
// sink (share_log_print) unless said otherwise.
#pragma once

#include <cstddef>

// ---- line formats ----

// "[ERROR] <operation>()->(<result name>): (<condition>) in <source name>(<line>)"
inline constexpr char kDbPreconditionLine[] = "[ERROR] %s()->(%s): (%s) in %s(%d)\n";
// "[ERROR][DBAccessor] <handle type name>: <database layer's message>"
inline constexpr char kDbSqlErrorLine[] = "[ERROR][DBAccessor] %s: %s\n";
// "[ERROR][DBAccessor] <table>.<record>: stored size <n> bytes, record size <size> bytes": a
// group table's BLOB whose stored length is not its record's size (short, long or empty). The
// record is filled as always (the head, cut, or left as it was); the line only says so.
inline constexpr char kDbStoredSizeLine[] =
    "[ERROR][DBAccessor] %s.%s: stored size %zu bytes, record size %zu bytes\n";
// After the precondition line of a missing file, with the path as tried.
inline constexpr char kDbPathMapNotFound[] = "[ERROR][DB] dbPathMap %s not found\n";
inline constexpr char kDbPathParamNotFound[] = "[ERROR][DB] dbPathParam %s not found\n";
// "<prefix> VersionLib <revision number> VersionBin <version text>"; an empty prefix is this one.
inline constexpr char kDbVersionLine[] = "%s VersionLib %d VersionBin %s\n";
inline constexpr char kDbVersionPrefix[] = "[ERROR][DBAccessor]";

// ---- the handles' preconditions ----
//
// Each condition is written once, below, as the C++ expression that the handle tests, over the
// operation's own argument names (allocation names its two paths dbPathMap and dbPathParam). The
// line prints the expression's own spelling (#), so the printed condition is the tested one.
#define DB_CHECK_Allocate !handlePtr || *handlePtr || !dbHandleConfig
#define DB_CHECK_PathMap !share_exists(dbPathMap.c_str())
#define DB_CHECK_PathParam !share_exists(dbPathParam.c_str())
#define DB_CHECK_Deallocate !handlePtr || !*handlePtr
#define DB_CHECK_Handle !handle
#define DB_CHECK_Map !handle || !handle->sqlHandleMap
#define DB_CHECK_Param !handle || !handle->sqlHandleParam
#define DB_CHECK_LoadData !handle || !paramMap || !allParamPtr || !handle->sqlHandleMap
#define DB_CHECK_KeyInfo !handle || !dbKeyInfo || !handle->sqlHandleMap
#define DB_CHECK_ParamMap !handle || !paramMap || !handle->sqlHandleMap
#define DB_CHECK_UpdateData !handle || !allParamPtr || !handle->sqlHandleParam
#define DB_CHECK_FromParamID !handle || !paramMap || !allParamPtr

#define DB_TEXT_OF_(...) #__VA_ARGS__
#define DB_TEXT_OF(...) DB_TEXT_OF_(__VA_ARGS__)

// The precondition checks of a handle: X(check, operation without the module prefix, condition,
// line printed by the auto-exposure and white-balance handles, line printed by the auto-focus
// handle). The submodule-information checks name the module's own count: their texts are the
// module's (below), tested as the same bound.
#define DB_HANDLE_CHECKS(X)                                                              \
    X(Allocate, allocateDBHandleFromConfig, DB_TEXT_OF(DB_CHECK_Allocate), 261, 89)       \
    X(PathMap, allocateDBHandleFromConfig, DB_TEXT_OF(DB_CHECK_PathMap), 275, 100)        \
    X(PathParam, allocateDBHandleFromConfig, DB_TEXT_OF(DB_CHECK_PathParam), 280, 109)    \
    X(Deallocate, deallocateDBHandle, DB_TEXT_OF(DB_CHECK_Deallocate), 368, 217)          \
    X(Reset, reset, DB_TEXT_OF(DB_CHECK_Handle), 383, 237)                                \
    X(LoadAllDataKey, loadAllDataKey, DB_TEXT_OF(DB_CHECK_Map), 408, 807)                 \
    X(LoadAllDataMap, loadAllDataMap, DB_TEXT_OF(DB_CHECK_Map), 418, 826)                 \
    X(LoadAllDataParam, loadAllDataParam, DB_TEXT_OF(DB_CHECK_Param), 428, 844)           \
    X(KeyInfo, updateDBKeyInfo, DB_TEXT_OF(DB_CHECK_KeyInfo), 442, 466)                   \
    X(ParamMap, updateParamMap, DB_TEXT_OF(DB_CHECK_ParamMap), 470, 497)                  \
    X(UpdateData, updateData, DB_TEXT_OF(DB_CHECK_UpdateData), 531, 591)                  \
    X(LoadData, loadData, DB_TEXT_OF(DB_CHECK_LoadData), 553, 428)                        \
    X(FromParamID, loadDataFromParamID, DB_TEXT_OF(DB_CHECK_FromParamID), 576, 389)       \
    X(ParamMapOrgPtr, getParamMapOrgPtr, DB_TEXT_OF(DB_CHECK_Handle), 590, 608)           \
    X(SubmoduleIndex, getSubmoduleInfo, nullptr, 631, 951)                                \
    X(SubmoduleInfos, getSubmoduleInfo, nullptr, 635, 955)                                \
    X(SetCacheSizeKey, setCacheSizeKey, DB_TEXT_OF(DB_CHECK_Handle), 666, 716)            \
    X(SetCacheSizeMap, setCacheSizeMap, DB_TEXT_OF(DB_CHECK_Handle), 677, 742)            \
    X(SetCacheSizeParam, setCacheSizeParam, DB_TEXT_OF(DB_CHECK_Handle), 684, 767)        \
    X(SetCacheSizeParamMapCreator, setCacheSizeParamMapCreator, DB_TEXT_OF(DB_CHECK_Handle), 695, 795) \
    X(ClearCacheParamAll, clearCacheParamAll, DB_TEXT_OF(DB_CHECK_Handle), 702, 677)      \
    X(ClearCacheParamMapCreator, clearCacheParamMapCreator, DB_TEXT_OF(DB_CHECK_Handle), 713, 704) \
    X(ClearCache, clearCache, DB_TEXT_OF(DB_CHECK_Handle), 721, 617)                      \
    X(ClearCacheParam, clearCacheParam, DB_TEXT_OF(DB_CHECK_Handle), 738, 645)

enum class db_Check : size_t {
#define DB_CHECK_ID(check, operation, condition, aeAwbLine, afLine) check,
    DB_HANDLE_CHECKS(DB_CHECK_ID)
#undef DB_CHECK_ID
};

// One check as a precondition line shows it; condition null: the module's own text.
struct db_CheckText {
    const char* operation;  // without the module prefix
    const char* condition;
    int aeAwbLine;
    int afLine;
};

inline constexpr db_CheckText kDbCheckTexts[] = {
#define DB_CHECK_TEXT(check, operation, condition, aeAwbLine, afLine) {#operation, condition, aeAwbLine, afLine},
    DB_HANDLE_CHECKS(DB_CHECK_TEXT)
#undef DB_CHECK_TEXT
};

// What a module's precondition lines say besides the checks above: its operation prefix, the
// source name, the submodule-information texts, and which column of line numbers it prints.
struct db_HandleTexts {
    const char* prefix;
    const char* sourceName;
    const char* submoduleIndexCheck;
    const char* submoduleInfosCheck;
    bool afLines;
};

inline constexpr db_HandleTexts kAeDbTexts = {
    "ae_db_",
    "modules/DBAccessor/src/auto/ae/ae_db_DBHandle",
    "!handle || submoduleIndex < 0 || submoduleIndex >= ae_kNumOfSubmoduleIndex",
    "infos.size() != ae_kNumOfSubmoduleIndex",
    false,
};

inline constexpr db_HandleTexts kAwbDbTexts = {
    "awb_db_",
    "modules/DBAccessor/src/auto/awb/awb_db_DBHandle",
    "!handle || submoduleIndex < 0 || submoduleIndex >= awb_kNumOfSubmoduleIndex",
    "infos.size() != awb_kNumOfSubmoduleIndex",
    false,
};

inline constexpr db_HandleTexts kAfDbTexts = {
    "af_db_",
    "modules/DBAccessor/src/auto/af/af_db_DBHandle",
    "!handle || submoduleIndex < 0 || submoduleIndex >= af_kNumOfSubmoduleIndex",
    "infos.size() != af_kNumOfSubmoduleIndex",
    true,
};

// ---- the shared database functions' lines ----

inline constexpr char kDbFunctionSourceName[] = "modules/DBAccessor/src/db_Function";
// db_adjustBinarySize prints these straight to standard output, not through the log sink.
inline constexpr char kDbAdjustBinarySize[] = "db_adjustBinarySize";
inline constexpr char kDbAdjustNotWhole[] = "(share::size(binary)%sizeSrc)";
inline constexpr int kDbAdjustNotWholeLine = 109;
inline constexpr char kDbAdjustTooLarge[] = "(share::size(binary)/sizeSrc*sizeDst > max_size)";
inline constexpr int kDbAdjustTooLargeLine = 116;
inline constexpr char kDbLoadDataFromBinary[] = "db_loadDataFromBinary";
inline constexpr char kDbLoadNoSize[] = "sizeDst <= 0";
inline constexpr int kDbLoadNoSizeLine = 134;
inline constexpr char kDbLoadNotWhole[] = "(share::size(binary) % size)";
inline constexpr int kDbLoadNotWholeLine = 140;
