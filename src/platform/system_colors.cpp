/*
 * Keeps the button-face colour reference in one atomic, so any thread can read or replace it
 * without a lock.
 */
#include "platform/system_colors.h"

#include <atomic>

namespace kelvo {

namespace {
std::atomic<std::uint32_t> g_buttonFaceColorRef{kDefaultButtonFaceColorRef};
}

std::uint32_t ButtonFaceColorRef() { return g_buttonFaceColorRef.load(); }

void SetButtonFaceColorRef(std::uint32_t colorRef) { g_buttonFaceColorRef.store(colorRef); }

}  // namespace kelvo
