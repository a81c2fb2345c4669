#include "tracks/track_paths.h"

#include <gtest/gtest.h>

#include "tracks/track_test_support.h"

namespace kelvo {
namespace {
}  // namespace
}  // namespace kelvo
