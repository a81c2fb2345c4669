#pragma once

#include <cstddef>
#include <functional>

namespace kelvo {

// Blocks of committed, zeroed, read-write memory straight from the system.
// Sizes are multiples of the allocation granularity (64 KiB), which callers use
// to round their requests.
inline constexpr std::size_t kAllocationGranularity = 64 * 1024;

// Returns nullptr when the system or the test gate refuses. `bytes` must be a
// positive multiple of kAllocationGranularity.
void* AllocatePages(std::size_t bytes);

// Gives back a block that AllocatePages returned, with the same size.
void FreePages(void* block, std::size_t bytes);

// Tests install a gate to make allocations fail: it is asked with the size of
// each request and a false answer refuses it. An empty gate allows everything.
using PageAllocationGate = std::function<bool(std::size_t bytes)>;
void SetPageAllocationGate(PageAllocationGate gate);

}  // namespace kelvo
