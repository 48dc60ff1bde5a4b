// The shared sources as built into libmerrow (64-bit).
#include "share_library_info.h"

extern const share_LibraryInfo share_libraryInfo = {
    13513, "$Rev: 13513 $", 13392, "/bin/linux64", "/vendor/lib64",
    1,  // property writes are traced
    1,  // random scenario keys available
};
