// A small tuning database shaped like the ones the accessors read, and a handle that releases
// itself, for the layer's tests.
#pragma once

#include <memory>
#include <string>

#include "db_fixture.h"
#include "vaultrix/vaultrix.h"

namespace vaultrix_test {

// Size of the BLOB in "ae_group_Param" row 1: large enough to span many database pages.
constexpr size_t kGroupSize = 40984;
constexpr unsigned kGroupSeed = 5;

// Builds the test database at `path`:
//   db_Sensor       (db_SensorID INTEGER PRIMARY KEY, db_SensorIDAE INTEGER)   rows -3->30, 1->10, 2->20
//   ae_group_Param  (ae_group_ParamID INTEGER PRIMARY KEY, Version TEXT, "group" BLOB,
//                    groupSize INTEGER)                                         row 1 with the pattern BLOB
//   value_Kinds     (id INTEGER PRIMARY KEY, i INTEGER, r REAL, t TEXT, b BLOB, n)
//   ae_Dup          (k INTEGER, v TEXT), index on (k, v DESC)                    rows (1,'a'), (1,'b'), (2,'c')
//   we"ird          ("co""l" INTEGER, x TEXT)                                   row (7, 'seven')
//   info_TableInfo  (tableName TEXT, idOffset INTEGER)                          rows (db_Sensor, 100), (db_App, 200)
//   empty_Table     (id INTEGER PRIMARY KEY, v TEXT)                            no rows
//   no_Rowid        (k INTEGER PRIMARY KEY, v TEXT) WITHOUT ROWID               row (1, 'one')
::testing::AssertionResult makeTuningDb(const std::string& path);

// A handle opened on a path and released at the end of the scope.
struct OpenHandle {
    explicit OpenHandle(const std::string& path) { code = vaultrix::sqlhandle::allocate(&handle, path); }
    ~OpenHandle() { vaultrix::sqlhandle::deallocate(&handle); }
    OpenHandle(const OpenHandle&) = delete;
    OpenHandle& operator=(const OpenHandle&) = delete;

    vaultrix::SQLHandle* handle = nullptr;
    int32_t code = 0;
};

// A test on the tuning database of makeTuningDb, opened through the layer as `h`.
class TuningDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(makeTuningDb(path));
        db = std::make_unique<OpenHandle>(path);
        ASSERT_EQ(db->code, vaultrix::kErrNone) << vaultrix::sqlhandle::getErrMsg(db->handle);
        h = db->handle;
    }

    cam3a_test::ScratchDir dir;
    const std::string path = dir.file("ParameterDB.db");
    std::unique_ptr<OpenHandle> db;
    vaultrix::SQLHandle* h = nullptr;
};

}  // namespace vaultrix_test
