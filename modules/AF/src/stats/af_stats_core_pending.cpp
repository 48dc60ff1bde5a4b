// Stands in for the statistics module's point-light request until its own code comes: the request
// to rebuild the configuration is ignored. Nothing may rely on this; the point-light issue
// replaces this file.
#include "af_stats.h"

void Stats_RequestConfigUpdate(af_Stats_Data*) {}
