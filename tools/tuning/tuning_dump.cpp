#include "tuning_dump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ae_db_DBHandle.h"
#include "af_db_DBHandle.h"
#include "awb_db_DBHandle.h"
#include "database_path.h"
#include "held_stdout.h"
#include "tuning_check.h"
#include "vaultrix/vaultrix.h"

namespace {

// The accessor reports on standard output, where the dump writes its JSON. While it runs, standard
// output is held aside (cam3a_output::HeldStdout): the JSON holds none of its lines, and a step that
// fails quotes the line in which the accessor says why (a database it could not open, and the
// system's reason). When its lines cannot be held aside (descriptors that ran out), the accessor
// is not run: its lines would land in the JSON.
class AccessorOutput {
public:
    // 0 while the accessor's lines are held aside, else the errno that stopped it.
    int error() const { return held_.error(); }

    // Standard output restored: the accessor's first error line, without its tags ("[ERROR]...")
    // and the name of its handle; empty when it printed none.
    std::string first_error() {
        const std::string text = held_.take();
        for (size_t at = 0; at < text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            std::string line = text.substr(at, end - at);
            at = end + 1;
            if (line.rfind("[ERROR]", 0) != 0) continue;
            while (!line.empty() && line[0] == '[') line.erase(0, std::min(line.find("] "), line.size() - 2) + 2);
            const size_t colon = line.find(": ");
            if (colon != std::string::npos && line.find(' ') > colon) line.erase(0, colon + 2);
            return line;
        }
        return "";
    }

private:
    cam3a_output::HeldStdout held_;
};

// A database opened read-only beside the accessor's, to check what the accessor cannot report:
// that the file is a database, holds the tables and holds the set a key selects.
class Database {
public:
    ~Database() { vaultrix::sqlhandle::deallocate(&handle_); }

    bool open(const std::string& path, std::string* why) {
        path_ = path;
        struct stat st;
        if (stat(path.c_str(), &st) != 0) {
            *why = path + ": " + std::strerror(errno);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            *why = path + ": not a file";
            return false;
        }
        if (vaultrix::sqlhandle::allocate(&handle_, path) != vaultrix::kErrNone) {
            *why = path + ": not a readable database (" + vaultrix::sqlhandle::getErrMsg(handle_) + ")";
            return false;
        }
        tables_ = vaultrix::sqlhandle::getTableNames(handle_);
        return true;
    }

    bool has(const std::string& table) const {
        for (const std::string& t : tables_)
            if (t == table) return true;
        return false;
    }

    // Whether `table` has a row whose id column ("<table>ID") is `id`.
    bool holds(const std::string& table, int32_t id, std::string* why) const {
        const std::string column = table + "ID";
        vaultrix::Condition condition = {{column, std::to_string(id)}};
        vaultrix::TextMap values = {{column, ""}};
        vaultrix::ColumnInfo info;
        vaultrix::ColumnList missing;
        vaultrix::updateColumnInfo(handle_, table, condition, {}, info, missing);
        if (!missing.empty()) {
            *why = path_ + ": " + table + " has no column " + column;
            return false;
        }
        const int32_t code = vaultrix::sqlhandle::select(handle_, table, condition, values, info);
        if (code == vaultrix::kErrNoRow) {
            *why = path_ + ": " + table + " holds no set " + std::to_string(id) + ", the one the key selects";
            return false;
        }
        if (code != vaultrix::kErrNone) {
            *why = path_ + ": " + table + " cannot be read (" + vaultrix::sqlhandle::getErrMsg(handle_) + ")";
            return false;
        }
        return true;
    }

    const std::string& path() const { return path_; }

private:
    vaultrix::SQLHandle* handle_ = nullptr;
    std::string path_;
    std::vector<std::string> tables_;
};

// What the dump needs of a module's accessor: its handle, key record and set ids, and the load
// its library makes from a key. Each returns the group records in the module's group order.
struct AeAccessor {
    using Handle = ae_db_DBHandle;
    using ParamMap = config::ae_ParamMap;
    using Schema = ae_db_Schema;
    static constexpr const char* kSetNames[] = {"ae_group_ParamID", "ae_grouppline_ParamID"};
    static int32_t allocate(Handle** h, const dbHandleConfig* c) { return ae_db_allocateDBHandleFromConfig(h, c); }
    static void release(Handle** h) { ae_db_deallocateDBHandle(h); }
    static const ParamMap* current(Handle* h) { return ae_db_getParamMapOrgPtr(h); }
    static std::vector<const void*> load(Handle* h, const ParamMap& key, std::string*) {
        int32_t ids[ae_db_kNumOfKeys];
        for (int32_t i = 0; i < ae_db_kNumOfKeys; ++i) ids[i] = key.*ae_db_keyFields[i];
        ae_db_AllParamPtr records = {};
        ae_db_loadKeyIds(h, ids, &records);  // as both auto-exposure libraries load (action 0)
        return {records.group, records.grouppline};
    }
};

struct AwbAccessor {
    using Handle = awb_db_DBHandle;
    using ParamMap = config::awb_ParamMap;
    using Schema = awb_db_Schema;
    static constexpr const char* kSetNames[] = {awb_db_kParamIdColumn, awb_db_kLiteParamIdColumn};
    static int32_t allocate(Handle** h, const dbHandleConfig* c) { return awb_db_allocateDBHandleFromConfig(h, c); }
    static void release(Handle** h) { awb_db_deallocateDBHandle(h); }
    static const ParamMap* current(Handle* h) { return awb_db_getParamMapOrgPtr(h); }
    static std::vector<const void*> load(Handle* h, const ParamMap& key, std::string* why) {
        awb_db_AllParamPtr r = {};
        awb_db_loadData(h, &key, &r);
        // The handle tells which group it could not read (no row of the set, no table, damage).
        for (int32_t g = 0; g < static_cast<int32_t>(tuning_k_awb.count); ++g) {
            if (const int32_t code = awb_db_getGroupLoadError(h, g)) {
                *why = std::string("awb_") + tuning_k_awb.groups[g].name + "_Param holds no record of the set the key " +
                       "selects (error " + std::to_string(code) + ")";
                return {};
            }
        }
        return {r.groupnormal, r.grouphwstat, r.groupaisa, r.groupaima, r.grouphdrwb, r.grouplite};
    }
};

struct AfAccessor {
    using Handle = af_db_DBHandle;
    using ParamMap = config::af_ParamMap;
    using Schema = af_db_Schema;
    static constexpr const char* kSetNames[] = {"af_ParamID"};
    static int32_t allocate(Handle** h, const dbHandleConfig* c) { return af_db_allocateDBHandleFromConfig(h, c); }
    static void release(Handle** h) { af_db_deallocateDBHandle(h); }
    static const ParamMap* current(Handle* h) { return af_db_getParamMapOrgPtr(h); }
    static std::vector<const void*> load(Handle* h, const ParamMap& key, std::string*) {
        config::af_group_Param* group = nullptr;
        af_db_loadData(h, &key, &group);
        return {group};
    }
};

template <class A>
tuning_LoadResult load_module(const tuning_Files& files, const tuning_Module& module, const tuning_Key& key,
                              tuning_Loaded* out, std::string* why) {
    using Schema = typename A::Schema;
    Database map, param;
    if (!map.open(files.map, why) || !param.open(files.param, why)) return tuning_kRefused;
    const std::string prefix = module.name;
    if (!map.has(prefix + "_ParamMap") && !map.has(prefix + "_ParamMapCreator")) {
        *why = files.map + ": neither " + prefix + "_ParamMap nor " + prefix + "_ParamMapCreator";
        return tuning_kRefused;
    }
    // Every group table, as the host checks a tuning before it runs on it.
    if (tuning_checkTables(files.param, prefix, why) != tuning_kTablesHeld) return tuning_kRefused;

    typename A::ParamMap request = {};
    constexpr size_t kKeys = sizeof Schema::kKeyTypes / sizeof Schema::kKeyTypes[0];
    for (size_t i = 0; i < kKeys; ++i) request.*Schema::kKeyFields[i] = key.id[Schema::kKeyTypes[i]];

    typename A::Handle* handle = nullptr;
    std::vector<std::vector<uint8_t>> records;  // copies: the loaded records live in the handle
    std::string fault;
    typename A::ParamMap chosen = {};
    {
        AccessorOutput accessor;
        if (accessor.error() != 0) {
            *why = files.param + ": the accessor's lines cannot be held aside: " + std::strerror(accessor.error());
            return tuning_kRefused;
        }
        // Lazy, as the libraries open it: both databases stay open and only the rules are read.
        const dbHandleConfig config = {files.map.c_str(), files.param.c_str(), dbLoad_Lazy};
        const int32_t made = A::allocate(&handle, &config);
        if (made != 0 || !handle) {
            const std::string said = accessor.first_error();
            fault = "the accessor could not open it (error " + std::to_string(made) + ")" +
                    (said.empty() ? std::string() : ": " + said);
        } else {
            for (const void* r : A::load(handle, request, &fault)) {
                const uint8_t* bytes = static_cast<const uint8_t*>(r);
                const size_t g = records.size();
                if (!bytes || g >= module.count) break;
                records.emplace_back(bytes, bytes + module.groups[g].size);
            }
            if (const typename A::ParamMap* now = A::current(handle)) chosen = *now;
        }
        if (handle) A::release(&handle);
    }
    if (!fault.empty() || records.size() != module.count) {
        *why = files.param + ": " + (fault.empty() ? std::string("the key selects no records") : fault);
        return tuning_kRefused;
    }

    for (size_t i = 0; i < kKeys; ++i)
        out->key.emplace_back(db_keyTypeName(Schema::kKeyTypes[i]), chosen.*Schema::kKeyFields[i]);
    constexpr size_t kSets = sizeof Schema::kIdFields / sizeof Schema::kIdFields[0];
    for (size_t j = 0; j < kSets; ++j) out->sets.emplace_back(A::kSetNames[j], chosen.*Schema::kIdFields[j]);
    for (size_t g = 0; g < module.count; ++g) {
        const std::string table = prefix + "_" + module.groups[g].name + "_Param";
        if (!param.holds(table, chosen.*Schema::kGroupIdFields[g], why)) return tuning_kRefused;
    }
    out->groups = std::move(records);
    return tuning_kLoaded;
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

tuning_Key tuning_defaultKey() {
    tuning_Key key;
    for (int32_t& id : key.id) id = 1;
    for (bool& given : key.given) given = false;
    return key;
}

bool tuning_parseKey(const std::string& text, tuning_Key* key, std::string* why) {
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, end - at);
        const size_t eq = item.find('=');
        int32_t type = -1;
        for (int32_t t = 0; t < dbKeyType_Count && eq != std::string::npos; ++t)
            if (item.compare(0, eq, db_keyTypeName(t)) == 0 && std::strlen(db_keyTypeName(t)) == eq) type = t;
        if (type < 0) {
            *why = "a key item is Type=ID with a key type such as Sensor, not \"" + item + "\"";
            return false;
        }
        const std::string digits = item.substr(eq + 1);
        char* stop = nullptr;
        errno = 0;
        const long long value = std::strtoll(digits.c_str(), &stop, 10);
        if (digits.empty() || *stop != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX) {
            *why = "the id of " + std::string(db_keyTypeName(type)) + " is a decimal int32, not \"" + digits + "\"";
            return false;
        }
        if (key->given[type]) {
            *why = "the key type " + std::string(db_keyTypeName(type)) + " is given twice (" +
                   std::to_string(key->id[type]) + ", then " + digits + "); give each type once";
            return false;
        }
        key->id[type] = static_cast<int32_t>(value);
        key->given[type] = true;
        at = end + 1;
    }
    return true;
}

tuning_Files tuning_filesOf(const std::string& dir, const tuning_Module& module) {
    const std::string name = module.name;
    if (name == "ae") {
        tuning_Files f = {dir + "/ParameterDB.db", dir + "/ae/ParameterDB_ae.db"};
        if (!exists(f.param) && exists(dir + "/ParameterDB_ae.db")) f.param = dir + "/ParameterDB_ae.db";
        return f;
    }
    // The demo host keeps its focus databases in DIR/af, and reads them there first.
    if (name == "af" && exists(dir + "/af/ParameterDB_af.db")) return {dir + "/af/ParameterDB.db", dir + "/af/ParameterDB_af.db"};
    const std::string db = dir + "/DataSet/Vaultrix/db";
    return {db + "/ParameterDB.db", db + "/" + name + "/ParameterDB_" + name + ".db"};
}

tuning_LoadResult tuning_load(const std::string& dir, const tuning_Module& module, const tuning_Key& key,
                              tuning_Loaded* out, std::string* why) {
    const tuning_Files files = tuning_filesOf(dir, module);
    if (!exists(files.param)) return tuning_kAbsent;
    // The database layer takes paths of a length, and says only that it cannot open a longer one.
    for (const std::string& path : {files.map, files.param}) {
        *why = cam3a_output::database_path_refusal(path);
        if (!why->empty()) return tuning_kRefused;
    }
    if (&module == &tuning_k_ae) return load_module<AeAccessor>(files, module, key, out, why);
    if (&module == &tuning_k_awb) return load_module<AwbAccessor>(files, module, key, out, why);
    return load_module<AfAccessor>(files, module, key, out, why);
}
