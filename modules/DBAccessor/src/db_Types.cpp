/*
 * Turns result codes and key-type numbers into printed names by direct indexing, so each name must
 * stand at its enumerator's value.
 */
#include "db_Types.h"

const char* db_resultName(int32_t result) {
    static const char* const kNames[] = {
        "Success", "Fail", "InvalidParam", "FlowError", "WrongResult",
        "InsufficientParam", "InsufficientMemory", "PermissionDeny", "LogicError",
    };
    if (result < 0 || result >= static_cast<int32_t>(sizeof kNames / sizeof kNames[0])) return "Fail";
    return kNames[result];
}

const char* db_keyTypeName(int32_t keyType) {
    // Sized by dbKeyType_Count, so a name left off the end still compiles and its number yields
    // null.
    static const char* const kNames[dbKeyType_Count] = {
        "Custom", "Flash", "Action", "Project", "Sensor", "SensorMode", "App",
        "FlashDevice", "Feature", "SensorFeature", "CustomFeature", "AppSize", "FPS",
        "Latency", "CameraModule", "YUVSize", "Zoom", "SensorIndex", "CustomFeature2",
    };
    if (keyType < 0 || keyType >= dbKeyType_Count) return nullptr;
    return kNames[keyType];
}
