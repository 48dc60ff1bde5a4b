// The face judge through libcorvin's exports.
#include <gtest/gtest.h>
