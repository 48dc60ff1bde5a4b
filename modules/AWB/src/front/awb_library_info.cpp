// The shared sources as built into libtindle (64-bit).
#include "share_library_info.h"

extern const share_LibraryInfo share_libraryInfo = {
    13134, "$Rev: 13134 $", 12988, "/bin/linux64", "/vendor/lib64",
    1,  // property writes are traced
    0,  // no random-key generator in this library
};
