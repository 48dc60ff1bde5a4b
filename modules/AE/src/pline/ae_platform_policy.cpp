/*
 * Defines the platform constants, externally linked through the header's extern declarations.
 */
#include "ae_platform_policy.h"

const ae_platform_policy ae_policy_v7_0 = {"v7_0", 16, 1, 0};
const ae_platform_policy ae_policy_v7_s = {"v7_s", 16, 1, 0};
const ae_platform_policy ae_policy_v6_s = {"v6_s", 9, 0, 1};
