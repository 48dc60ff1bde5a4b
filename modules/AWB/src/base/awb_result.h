// Result codes of the white-balance library: 0 is success, failures are 0x8000030x. They are the
// host's too, defined with the exported records.
#ifndef AWB_RESULT_H
#define AWB_RESULT_H

#include "tindle.h"

#endif  // AWB_RESULT_H
