#include "af_adaptors.h"

#include <stdlib.h>

#include "af_log.h"

namespace {

// The buffers in their order in the IF buffer. The statistics configuration is made as large as
// the whole first-generation configuration record, so that the statistics module may treat it as
// one.
const size_t kAdaptorSizes[kAfAdaptorBuffers] = {
    sizeof(af_InitInput),  sizeof(af_InitOutput),   sizeof(af_HwConfig),
    sizeof(af_HandleInput), sizeof(af_WinStatBuf),  sizeof(af_WinStatBuf),
    sizeof(af_HandleOutput), sizeof(af_HwConfig),   sizeof(af_V1HwConfigOut),
};

}  // namespace

bool afc_allocAdaptorBuffers(af_IF_Data* iface, afc_V1Adaptor* a) {
    if (!iface || !a) return false;
    bool whole = true;
    for (int i = 0; i < kAfAdaptorBuffers; ++i) {
        if (!iface->adaptor[i]) iface->adaptor[i] = calloc(1, kAdaptorSizes[i]);
        if (!iface->adaptor[i]) whole = false;
    }
    if (!whole) {
        AF_LOG("[Error] Allocate V1 to V2 adaptor buffer fail.\n");
        return false;
    }
    void** b = iface->adaptor;
    a->init_in = static_cast<af_InitInput*>(b[0]);
    a->init_out = static_cast<af_InitOutput*>(b[1]);
    a->init_hw = static_cast<af_HwConfig*>(b[2]);
    a->handle_in = static_cast<af_HandleInput*>(b[3]);
    a->win_stats[0] = static_cast<af_WinStatBuf*>(b[4]);
    a->win_stats[1] = static_cast<af_WinStatBuf*>(b[5]);
    a->handle_out = static_cast<af_HandleOutput*>(b[6]);
    a->handle_hw = static_cast<af_HwConfig*>(b[7]);
    a->config = static_cast<af_V1HwConfigOut*>(b[8]);
    return true;
}
