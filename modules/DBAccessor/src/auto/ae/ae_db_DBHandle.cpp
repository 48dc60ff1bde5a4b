// The auto-exposure handle's operations: each one the generic operation over ae_db_DBHandle.
#include "ae_db_DBHandle.h"

DB_DEFINE_HANDLE_OPERATIONS(ae)

config::ae_ParamMap ae_db_loadKeyIds(ae_db_DBHandle* handle, const int32_t* key_ids, ae_db_AllParamPtr* records) {
    config::ae_ParamMap request = {};
    for (int i = 0; i < ae_db_kNumOfKeys; ++i) request.*ae_db_keyFields[i] = key_ids[i];
    request.db_ActionIDAE = 0;
    ae_db_loadData(handle, &request, records);
    return request;
}
