// Types shared by the database accessors, the camera-debug channel and the contrast search.
#pragma once

#include <cstdint>

// Result of every accessor operation and of the debug-channel handlers, printed by name.
enum dbResult : int32_t {
    Success = 0,
    Fail = 1,
    InvalidParam = 2,
    FlowError = 3,
    WrongResult = 4,
    InsufficientParam = 5,
    InsufficientMemory = 6,
    PermissionDeny = 7,
    LogicError = 8,
};

// The printed name of a result; a value outside 0..8 prints as "Fail".
const char* db_resultName(int32_t result);

// Key-table numbers shared by all accessors.
enum dbKeyType : int32_t {
    dbKeyType_Custom = 0,
    dbKeyType_Flash = 1,
    dbKeyType_Action = 2,
    dbKeyType_Project = 3,
    dbKeyType_Sensor = 4,
    dbKeyType_SensorMode = 5,
    dbKeyType_App = 6,
    dbKeyType_FlashDevice = 7,
    dbKeyType_Feature = 8,
    dbKeyType_SensorFeature = 9,
    dbKeyType_CustomFeature = 10,
    dbKeyType_AppSize = 11,
    dbKeyType_FPS = 12,
    dbKeyType_Latency = 13,
    dbKeyType_CameraModule = 14,
    dbKeyType_YUVSize = 15,
    dbKeyType_Zoom = 16,
    dbKeyType_SensorIndex = 17,
    dbKeyType_CustomFeature2 = 18,
    dbKeyType_Count = 19,
};

// The printed name of a key type ("Custom" .. "CustomFeature2"); null outside 0..18.
const char* db_keyTypeName(int32_t keyType);

// One key field handed to an accessor: the host's key id in, the module's own id out.
struct dbKeyInfo {
    int32_t keyType;   // dbKeyType
    int32_t value;     // the host's key id
    int32_t result;    // the module id, written by the lookup
};

// Flags of dbHandleConfig.
enum : uint64_t {
    dbLoad_Lazy = 1,          // key tables and parameter map neither tested nor preloaded
    dbLoad_NoMap = 4,         // no map database, no group-record holder
    dbLoad_NoParam = 8,       // no parameter database
    dbLoad_PreloadParam = 16, // read both group tables whole at allocation, then close
};

// The argument of every accessor's allocate operation. Null paths take the defaults.
struct dbHandleConfig {
    const char* dbPathMap;
    const char* dbPathParam;
    uint64_t flags;
};

// One record per submodule of a schema; nothing in the system fills or reads the fields.
struct dbSubmoduleInfo {
    int32_t index;
    int32_t reserved0;
    const char* name;
    int32_t size;
    int32_t reserved1;
};
static_assert(sizeof(void*) != 8 || sizeof(dbSubmoduleInfo) == 24, "dbSubmoduleInfo is 24 bytes");
