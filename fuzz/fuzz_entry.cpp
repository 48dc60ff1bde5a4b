// The libFuzzer entry of one target; CAM3A_FUZZ_BODY names the body (fuzz_targets.h).
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return CAM3A_FUZZ_BODY(data, size); }
