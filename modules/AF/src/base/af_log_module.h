// The Log module: a per-device text buffer that collects lines and prints them in pieces of at
// most 1,000 characters, each ending at a line end where one is near. initAF may disable a
// device's buffer; then every operation does nothing.
#pragma once

#include <stdint.h>

struct af_Log_Data {
    char text[2048];
    uint64_t length;
    int32_t flushes;   // pieces printed
    int32_t disabled;
};
static_assert(sizeof(af_Log_Data) == 2064, "af_Log_Data size");

int32_t AF_Create_Log(uint32_t device);
int32_t AF_Delete_Log(uint32_t device);
af_Log_Data* AF_GetBuf_Log(uint32_t device);
int32_t AF_GetState_Log(uint32_t device);

void af_Log_Printf(uint32_t device, const char* format, ...) __attribute__((format(printf, 2, 3)));
void af_Log_Flush(uint32_t device);
int32_t af_Log_GetCount(uint32_t device);
void af_Log_ResetCount(uint32_t device);
void af_Log_SetDisabled(uint32_t device, int32_t disabled);
