// The shared sources as built into libcorvin (64-bit).
#include "share_library_info.h"

extern const share_LibraryInfo share_libraryInfo = {
    13385, "$Rev: 13385 $", 13392, "/bin/linux64", "/vendor/lib64",
    1,  // property writes are traced
    1,  // random scenario keys available
};
