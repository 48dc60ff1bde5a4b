// The getters by device id: the device's buffer looked up, 0 (or nothing copied) for a device
// without one.
#include "af_stats.h"

int64_t Stats_GetValue(uint32_t device, int32_t type, int32_t set, int32_t weight, int32_t index) {
    return Stats_GetValue(AF_GetBuf_Stats(device), type, set, weight, index);
}
int64_t Stats_GetValueOfSet(uint32_t device, int32_t type, int32_t set, int32_t index) {
    return Stats_GetValueOfSet(AF_GetBuf_Stats(device), type, set, index);
}
int64_t Stats_GetCurValue(uint32_t device, int32_t type, int32_t index) {
    return Stats_GetCurValue(AF_GetBuf_Stats(device), type, index);
}
int64_t Stats_GetCombinedValue(uint32_t device, int32_t win) { return Stats_GetCombinedValue(AF_GetBuf_Stats(device), win); }
uint64_t Stats_GetWinStat(uint32_t device, int32_t item, int32_t index) {
    return Stats_GetWinStat(AF_GetBuf_Stats(device), item, index);
}
void Stats_GetWinInfo(uint32_t device, char code, int32_t out[32]) { Stats_GetWinInfo(AF_GetBuf_Stats(device), code, out); }
int32_t Stats_GetImageWidth(uint32_t device) {
    const af_Stats_Data* s = AF_GetBuf_Stats(device);
    return s ? Stats_GetImageWidth(s) : 0;
}
int32_t Stats_GetImageHeight(uint32_t device) {
    const af_Stats_Data* s = AF_GetBuf_Stats(device);
    return s ? Stats_GetImageHeight(s) : 0;
}
int32_t Stats_GetSceneWinNum(uint32_t device) {
    const af_Stats_Data* s = AF_GetBuf_Stats(device);
    return s ? s->scene_win_num : 0;
}
