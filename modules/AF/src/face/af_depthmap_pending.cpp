// Stands in for depth-map AF until its own code comes: nothing judged. Nothing may rely on these
// values; the depth-map issue replaces this file.
#include "af_depthmap.h"

int32_t af_md_processOt(af_md_Context* context, af_md_Input* input, af_md_Output* output) {
    return context && input && output ? 0 : 2;
}

int32_t af_md_processMdaf(af_md_Context* context, af_md_Input* input, af_md_Output* output) {
    return context && input && output ? 0 : 2;
}
