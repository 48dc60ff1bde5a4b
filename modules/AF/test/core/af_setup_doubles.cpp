// The recording doubles of af_setup_doubles.h. Each group replaces one neutral file of a module
// whole (the linker then takes none of that file).
#include "af_setup_doubles.h"

namespace af_setup_doubles {

Calls& calls() {
    static Calls c;
    return c;
}

}  // namespace af_setup_doubles

using af_setup_doubles::calls;

// stats/af_stats_setup.cpp
int32_t stats_SetupAfoProcess(af_Stats_Data*, const af_AfoConfig* config, const af_Stats_SetupInput* in,
                              int32_t pl_words[2]) {
    calls().setups.push_back(*in);
    calls().configs.push_back(*config);
    pl_words[0] = 0;
    pl_words[1] = 0;
    return 0;
}
void mf_my_checkAFO(af_Stats_Data*) {}
void Stats_SetFrameNumber(af_Stats_Data*, int32_t) {}
bool Stats_GetIsoRange(const af_Stats_Data*, int32_t* first, int32_t* last) {
    *first = 0;
    *last = 0;
    return false;
}
void Stats_RunHwCalib(af_Stats_Data*, const af_Stats_SlotValues*, af_HwConfig*, int32_t, const af_Rect*, int32_t[4]) {}
void Stats_GetPdWindow(const af_Stats_Data*, af_Rect* out) { *out = af_Rect{}; }
