// Between a table handle's column bindings and the texts a query moves: which bound columns the
// table has, and the conversion of fields to texts and back.
#include <cstring>
#include <set>

#include "sql_handle.h"

namespace vaultrix {

namespace {

// Adds to `absent` the names (ascending, as map keys are) that are not columns of the table.
// `info` lists the columns under the schema's own spellings in the same order, so one walk finds
// the names spelled as the schema spells them; only the others need the comparison without
// regard to case.
template <class Map>
void addAbsent(const Map& names, const ColumnInfo& info, const SchemaTable* schema,
               std::set<std::string>& absent) {
    auto column = info.begin();
    for (const auto& entry : names) {
        while (column != info.end() && column->first < entry.first) ++column;
        if (column != info.end() && column->first == entry.first) continue;
        if (!schema || !detail::findColumn(*schema, entry.first)) absent.insert(entry.first);
    }
}

}  // namespace

int32_t updateColumnInfo(SQLHandle* handle, const std::string& table, const Condition& condition,
                         const ColumnMap& columnMap, ColumnInfo& info, ColumnList& missing) {
    missing.clear();
    detail::clearError(handle);
    const bool known = handle && handle->schemaRead;
    const SchemaTable* schema = known ? detail::findTable(*handle, table) : nullptr;
    const int32_t code = guarded(handle, [&] {
        // Callers pass the same map on every lookup of a table: usually it is right already.
        if (!schema) {
            info.clear();
        } else if (info != schema->info) {
            info = schema->info;
        }
        std::set<std::string> absent;
        addAbsent(condition, info, schema, absent);
        addAbsent(columnMap, info, schema, absent);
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

void Pointer::readBytes(const void* data, size_t size) const {
    if (!record_) return;
    if (size != 0) std::memcpy(record_, data, size < recordSize_ ? size : recordSize_);
    if (size != recordSize_ && notice_) notice_(size, recordSize_);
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
