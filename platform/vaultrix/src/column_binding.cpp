// Between a table handle's column bindings and the texts a query moves: which bound columns the
// table has, and the conversion of fields to texts and back.
#include <set>

#include "sql_handle.h"

namespace vaultrix {

namespace {

// Whether `info` already lists exactly the table's columns with their types. Callers pass the
// same map on every lookup of a table, so it usually does, and is then kept as it is.
bool describes(const ColumnInfo& info, const SchemaTable& schema) {
    if (info.size() != schema.columns.size()) return false;
    for (const SchemaColumn& column : schema.columns) {
        const auto found = info.find(column.name);
        if (found == info.end() || found->second != column.type) return false;
    }
    return true;
}

}  // namespace

int32_t updateColumnInfo(SQLHandle* handle, const std::string& table, const Condition& condition,
                         const ColumnMap& columnMap, ColumnInfo& info, ColumnList& missing) {
    missing.clear();
    detail::clearError(handle);
    const bool known = handle && handle->schemaRead;
    const SchemaTable* schema = known ? detail::findTable(*handle, table) : nullptr;
    if (!schema || !describes(info, *schema)) info.clear();
    const int32_t code = guarded(handle, [&] {
        if (schema && info.empty()) {
            for (const SchemaColumn& column : schema->columns) info[column.name] = column.type;
        }
        // `info` holds the schema's own spellings: a name found there as it stands is a column,
        // and only the others need the comparison without regard to case.
        const auto present = [&](const std::string& name) {
            return schema && (info.count(name) != 0 || detail::findColumn(*schema, name));
        };
        std::set<std::string> absent;
        for (const auto& entry : condition) {
            if (!present(entry.first)) absent.insert(entry.first);
        }
        for (const auto& entry : columnMap) {
            if (!present(entry.first)) absent.insert(entry.first);
        }
        missing.assign(absent.begin(), absent.end());
        if (!known) return detail::setError(handle, kErrNotOpen, detail::kMsgNotOpen);
        if (!schema) {
            return detail::setError(handle, kErrNoSuchTable,
                                    "no such table: " + detail::printable(table));
        }
        return static_cast<int32_t>(kErrNone);
    });
    if (code == kErrSqliteBase + SQLITE_NOMEM || code == kErrSqliteBase + SQLITE_INTERNAL) {
        info.clear();
        missing.clear();
    }
    return code;
}

void eraseColumnsMissing(const ColumnList& missing, Condition& condition, ColumnMap& columnMap) {
    for (const std::string& name : missing) {
        condition.erase(name);
        columnMap.erase(name);
    }
}

void savePtrToMap(const ColumnMap& columnMap, TextMap& values, const TextHook& hook) {
    try {
        for (const auto& entry : columnMap) {
            std::string& text = values[entry.first];
            entry.second.write(text);
            if (hook) hook(entry.first, text);
        }
    } catch (...) {
        // Nothing leaves the layer; the texts written so far stay.
    }
}

void loadPtrFromMap(const TextMap& values, const ColumnMap& columnMap, const TextHook& hook) {
    try {
        for (const auto& entry : columnMap) {
            const auto found = values.find(entry.first);
            if (found == values.end()) continue;
            if (hook) {
                // The hook rewrites a copy: the caller's texts stay as the query left them.
                std::string text = found->second;
                hook(entry.first, text);
                entry.second.read(text);
            } else {
                entry.second.read(found->second);
            }
        }
    } catch (...) {
        // Nothing leaves the layer; the fields read so far keep their new values.
    }
}

}  // namespace vaultrix
