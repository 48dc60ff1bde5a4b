// Placeholder while the layer is written; every call reports "database is not open".
#include "vaultrix/vaultrix.h"

namespace vaultrix {
// Holds no state, so calls taking a plain handle ignore it, null included.
class SQLHandle {};
namespace sqlhandle {
// The handle is created even though the code reports failure, so the caller still has to pass it
// to deallocate; a null out pointer creates nothing.
int32_t allocate(SQLHandle** handle, const std::string&) { if (handle) *handle = new SQLHandle; return kErrNotOpen; }
// Nulling the caller's pointer makes a repeated call on it do nothing.
void deallocate(SQLHandle** handle) { if (handle) { delete *handle; *handle = nullptr; } }
int32_t closeDB(SQLHandle*) { return kErrNotOpen; }
int32_t getErrCode(SQLHandle*) { return kErrNotOpen; }
std::string getErrMsg(SQLHandle*) { return "database is not open"; }
std::vector<std::string> getTableNames(SQLHandle*) { return {}; }
// Both outputs are emptied despite the failure, so rows from an earlier query do not linger.
int32_t execute(SQLHandle*, const std::string&, std::vector<std::string>& n, std::vector<std::vector<std::string>>& r) { n.clear(); r.clear(); return kErrNotOpen; }
int32_t select(SQLHandle*, const std::string&, const Condition&, TextMap&, const ColumnInfo&) { return kErrNotOpen; }
std::vector<int64_t> getIDs(SQLHandle*, const std::string&) { return {}; }
}  // namespace sqlhandle
// Leaves both outputs as passed in; only the returned code signals failure.
int32_t updateColumnInfo(SQLHandle*, const std::string&, const Condition&, const ColumnMap&, ColumnInfo&, ColumnList&) { return kErrNotOpen; }
void eraseColumnsMissing(const ColumnList&, Condition&, ColumnMap&) {}
void savePtrToMap(const ColumnMap&, TextMap&, const TextHook&) {}
void loadPtrFromMap(const TextMap&, const ColumnMap&, const TextHook&) {}
std::string getDateModified(SQLHandle*, const std::vector<std::string>&) { return {}; }
std::string getVersion() { return "0"; }
}  // namespace vaultrix
