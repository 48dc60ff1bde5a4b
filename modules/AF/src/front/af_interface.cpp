// libcorvin's entry points. No exception leaves them: the code below throws none.
#include "af_front.h"
#include "corvin.h"

extern "C" int32_t af_Init(uint32_t device, af_ProcessParam* in, uint32_t in_size, void* out, uint32_t* out_size) {
    return af_front_init(device, in, in_size, out, out_size);
}

extern "C" void af_Process(uint32_t device, uint32_t command, af_ProcessParam* param, int32_t size) {
    af_front_process(device, command, param, size);
}

extern "C" int32_t af_Finalize(uint32_t device, void* in, uint32_t in_size, void* out, uint32_t* out_size) {
    return af_front_finalize(device, in, in_size, out, out_size);
}
