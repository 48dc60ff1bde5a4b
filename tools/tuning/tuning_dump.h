// Reading a scenario's tuning records out of a tuning folder, as the libraries load them: the
// module's database accessor selects the parameter sets of the key and hands out the group
// records. Only reads: every database is opened read-only and nothing is written.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db_Types.h"
#include "tuning_fields.h"

// A scenario key: the host's key id per key type (dbKeyType order), each 1 unless set; every
// module reads the key types it has tables for.
struct tuning_Key {
    int32_t id[dbKeyType_Count];
    bool given[dbKeyType_Count];  // set by tuning_parseKey, which refuses a type given again
};
tuning_Key tuning_defaultKey();

// Sets key ids from "Type=ID[,Type=ID...]", Type a key type's name ("Sensor", "SensorMode", ...)
// and ID a decimal int32. False, with why, for anything else, and for a type given before (in this
// text or an earlier one parsed into the key): one id would be dropped without a word.
bool tuning_parseKey(const std::string& text, tuning_Key* key, std::string* why);

// The module's two databases in a tuning folder laid out as the demo host's: auto exposure's
// map database at its top and its parameter database in ae/ (or at the top), white balance and
// auto focus under the folder as an install root (DataSet/Vaultrix/db/...).
struct tuning_Files {
    std::string map;
    std::string param;
};
tuning_Files tuning_filesOf(const std::string& dir, const tuning_Module& module);

// One module's tuning for a key, as its library loads it.
struct tuning_Loaded {
    std::vector<std::pair<std::string, int32_t>> key;   // the key ids the library asks with
    std::vector<std::pair<std::string, int32_t>> sets;  // the parameter sets the key selects
    std::vector<std::vector<uint8_t>> groups;           // each group record, in the module's order
};

enum tuning_LoadResult : int32_t {
    tuning_kLoaded = 0,
    tuning_kAbsent = 1,   // the folder has no parameter database of the module
    tuning_kRefused = 2,  // a database is missing, is no database, lacks a table or the key's set
};

// Loads the module's records for the key. Refused: *why is one line naming the file and the fault.
tuning_LoadResult tuning_load(const std::string& dir, const tuning_Module& module, const tuning_Key& key,
                              tuning_Loaded* out, std::string* why);
