// Fuzzes FormatReal with every double and every flags value. The text must
// stay inside the 64-byte buffer the header names (the buffer is exactly that
// large and on the heap, so AddressSanitizer sees a write past it), be
// terminated where the returned end says, and be no longer than its digits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/text_format.h"

namespace {

constexpr std::size_t kBufferBytes = 64;

int DigitsOf(int flags) {
    if (flags < 0) flags = 0;
    const int digits = flags & 0xFF;
    if (digits == 0) return 18;
    return digits > kelvo::kMaxRealDigits ? kelvo::kMaxRealDigits : digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    double value = 0.0;
    int flags = 0;
    if (size < sizeof value + sizeof flags) return 0;
    std::memcpy(&value, data, sizeof value);
    std::memcpy(&flags, data + sizeof value, sizeof flags);

    auto buffer = std::make_unique<char[]>(kBufferBytes);
    char* end = kelvo::FormatReal(buffer.get(), value, flags);
    const auto length = static_cast<std::size_t>(end - buffer.get());
    if (length >= kBufferBytes || *end != '\0' || std::strlen(buffer.get()) != length) std::abort();
    if (length > static_cast<std::size_t>(DigitsOf(flags))) std::abort();
    return 0;
}
