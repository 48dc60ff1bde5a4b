// The shared sources as built into libsallow, the 32-bit pipe library.
#include "share_library_info.h"

extern const share_LibraryInfo share_libraryInfo = {
    13513, "$Rev: 13513 $", 13392, "/bin/linux32", "/vendor/lib",
    0,  // the pipe's default property writer prints nothing
    1,  // random scenario keys available
};
