/*
 * Hands out anonymous private mmap blocks in whole granularity units after asking a gate that
 * tests can install. The gate is stored and read under one mutex.
 */
#include "platform/page_allocation.h"

#include <sys/mman.h>

#include <mutex>
#include <utility>

namespace kelvo {

namespace {

std::mutex g_gateLock;
PageAllocationGate g_gate;

bool GateAllows(std::size_t bytes) {
    std::lock_guard guard(g_gateLock);
    return !g_gate || g_gate(bytes);
}

}  // namespace

void* AllocatePages(std::size_t bytes) {
    if (bytes == 0 || bytes % kAllocationGranularity != 0) return nullptr;
    if (!GateAllows(bytes)) return nullptr;
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, not nullptr, so the result is converted here.
    return block == MAP_FAILED ? nullptr : block;
}

void FreePages(void* block, std::size_t bytes) {
    // munmap needs the same length that was mapped.
    if (block != nullptr) munmap(block, bytes);
}

void SetPageAllocationGate(PageAllocationGate gate) {
    std::lock_guard guard(g_gateLock);
    g_gate = std::move(gate);
}

}  // namespace kelvo
