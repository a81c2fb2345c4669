// Fuzzes the reading of the number box: any text, also with zero bytes and
// numbers far outside the 32-bit range, must give what the C library's strtol
// gives for base 10, held within the 32-bit range.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/dialog_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int number = kelvo::ReadNumber(std::string_view(text));

    // strtol stops at the first zero byte, as the reading does at any character
    // that is not part of the number.
    long long expected = std::strtoll(text.c_str(), nullptr, 10);
    if (expected > INT_MAX) expected = INT_MAX;
    if (expected < INT_MIN) expected = INT_MIN;
    if (number != expected) std::abort();
    return 0;
}
