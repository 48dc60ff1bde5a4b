// The hybrid trigger and hunting judges inside the monitor step.
#include <gtest/gtest.h>

#include "af_scene_fixture.h"
#include "af_scene_parts.h"
