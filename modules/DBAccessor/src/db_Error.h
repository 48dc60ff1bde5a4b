// The database accessor's error line for a failed precondition: the operation, the result's name,
// the condition that failed as written in the source, and where.
#pragma once

#include <cstddef>
#include <cstdint>

#include "db_Texts.h"

// Prints kDbPreconditionLine through the log sink (share_log_print); result is a dbResult, printed by name.
// Each accessor passes its own source path and line. Returns the characters written.
int db_logPrecondition(const char* operation, int32_t result, const char* condition, const char* sourcePath,
                       int line);

// Prints kDbStoredSizeLine through the log sink: the record `column` of `table` was read from a
// stored value of `stored` bytes where the record holds `size`.
void db_logStoredSize(const char* table, const char* column, size_t stored, size_t size) noexcept;
