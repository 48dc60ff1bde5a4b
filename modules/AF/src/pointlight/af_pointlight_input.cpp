// The PointLight module's per-frame words from the host and the statistics set-up.
#include <string.h>

#include "af_pointlight.h"

void PointLight_SetFrameInput(af_PointLight_Data* data, const uint8_t bytes[8]) {
    if (!data || !bytes) return;
    memcpy(&data->s.in.host_word, bytes, sizeof(data->s.in.host_word));
}

void PointLight_SetStatWords(af_PointLight_Data* data, const int32_t words[2]) {
    if (!data || !words) return;
    data->s.stat_words[0] = words[0];
    data->s.stat_words[1] = words[1];
}
