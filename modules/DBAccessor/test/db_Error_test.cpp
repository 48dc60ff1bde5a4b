#include "db_Error.h"

#include <gtest/gtest.h>

#include "db_Types.h"
#include "share_test_util.h"

// The line names the operation, the result by name (an unknown result as "Fail"), the failed
// condition and where; accessors pass their own path and line.
TEST(DbError, PreconditionLine) {
    struct Case { int32_t result; const char* want; } cases[] = {
        {InvalidParam, "[ERROR] ae_db_reset()->(InvalidParam): (!handle) in modules/x/ae_db_DBHandle(120)\n"},
        {LogicError, "[ERROR] ae_db_reset()->(LogicError): (!handle) in modules/x/ae_db_DBHandle(120)\n"},
        {42, "[ERROR] ae_db_reset()->(Fail): (!handle) in modules/x/ae_db_DBHandle(120)\n"},
    };
    for (const auto& c : cases) {
        StdoutCapture out;
        db_logPrecondition("ae_db_reset", c.result, "!handle", "modules/x/ae_db_DBHandle", 120);
        EXPECT_EQ(out.finish(), c.want);
    }
}
