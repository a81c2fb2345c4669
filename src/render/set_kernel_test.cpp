#include "render/set_kernel.h"

#include <gtest/gtest.h>
