/*
 * Exposes the generated _NET_WM_ICON words as a read-only span over a static array.
 */
#include "saver/window_icon.h"

namespace kelvo {

namespace {

constexpr std::uint32_t kIconWords[] = {
#include "saver/window_icon_pixels.inc"
};

}  // namespace

std::span<const std::uint32_t> WindowIconWords() { return kIconWords; }

}  // namespace kelvo
