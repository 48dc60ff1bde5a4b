#include "ext_func_common.h"

#include <gtest/gtest.h>

extern "C" size_t ext_func_common_size_in_c(void);
extern "C" size_t ext_func_common_logi_offset_in_c(void);

// Four pointers in the order log, get_prop, set_prop, logi: the host hands the table over as raw
// bytes, so C and C++ must agree on it.
TEST(ExtFuncCommon, SameLayoutInCAndCxx) {
    EXPECT_EQ(ext_func_common_size_in_c(), sizeof(ext_func_common));
    EXPECT_EQ(ext_func_common_logi_offset_in_c(), offsetof(ext_func_common, logi));
    EXPECT_EQ(sizeof(ext_func_common), 4 * sizeof(void*));
}
