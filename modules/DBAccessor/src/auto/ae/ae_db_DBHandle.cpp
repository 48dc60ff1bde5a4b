// The auto-exposure handle's operations: each one the generic operation over ae_db_DBHandle.
#include "ae_db_DBHandle.h"

DB_DEFINE_HANDLE_OPERATIONS(ae)
