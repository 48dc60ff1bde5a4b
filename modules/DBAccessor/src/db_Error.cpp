/*
 * Sends failed preconditions and stored-size mismatches to share_log_print as printf-style lines.
 * Null texts become empty strings first, because a null argument for a string conversion is
 * undefined.
 */
#include "db_Error.h"

#include "db_Types.h"
#include "share_log.h"

int db_logPrecondition(const char* operation, int32_t result, const char* condition, const char* sourcePath,
                       int line) {
    return share_log_print(kDbPreconditionLine, operation ? operation : "", db_resultName(result),
                           condition ? condition : "", sourcePath ? sourcePath : "", line);
}

void db_logStoredSize(const char* table, const char* column, size_t stored, size_t size) noexcept {
    share_log_print(kDbStoredSizeLine, table ? table : "", column ? column : "", stored, size);
}
