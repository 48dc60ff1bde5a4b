// The database accessor's error line for a failed precondition: the operation, the result's name,
// the condition that failed as written in the source, and where.
#pragma once

#include <cstdint>

#include "db_Texts.h"

// Prints kDbPreconditionLine through the log sink (share_log_print); result is a dbResult, printed by name.
// Each accessor passes its own source path and line. Returns the characters written.
int db_logPrecondition(const char* operation, int32_t result, const char* condition, const char* sourcePath,
                       int line);
