// The auto-focus handle's operations: each one the generic operation over af_db_DBHandle.
#include "af_db_DBHandle.h"

DB_DEFINE_HANDLE_OPERATIONS(af)
