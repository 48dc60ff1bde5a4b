/* The exported header compiles as plain C, with its layout checks. */
#include "tindle.h"

const char* awb_tindle_header_c_version(void) { return "c"; }
