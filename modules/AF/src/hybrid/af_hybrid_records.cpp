// The two host records of the Hybrid module and the status read of them.
#include <string.h>

#include "af_hybrid.h"

void Hybrid_SetHostRecord(af_Hybrid_Data* data, int32_t index, const void* record, int32_t bytes) {
    if (!data || !record || index < 0 || index > 1 || bytes <= 0) return;
    const size_t n = static_cast<size_t>(bytes) < sizeof data->host_records[0] ? static_cast<size_t>(bytes)
                                                                                : sizeof data->host_records[0];
    memcpy(data->host_records[index], record, n);
}

int32_t Hybrid_ReadStatus(af_Hybrid_Data* data) {
    if (!data) return 0;
    int32_t first[2];
    memcpy(&first[0], data->host_records[0], sizeof first[0]);
    memcpy(&first[1], data->host_records[1], sizeof first[1]);
    data->status_read = 1;
    return first[0] != 0 && first[1] != 0 ? 1 : 0;
}
