// The shared accessor code as built into the tuning dump: no install root or device library
// folder is looked up (the dump names every database file itself), no property is written.
#include "share_library_info.h"

extern const share_LibraryInfo share_libraryInfo = {
    13513, "$Rev: 13513 $", 13392, "/bin/linux64", "/vendor/lib64",
    0,  // property writes are not traced
    0,  // no random scenario keys
};
