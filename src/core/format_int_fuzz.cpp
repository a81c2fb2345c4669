// Fuzzes FormatInt with every value and every flags value. The text must stay
// inside the 40-byte buffer the header names, be terminated where the returned
// end says, and either read back as the value (with "+" only where asked) or,
// when it was cut to the width, start with "~" and end with the value's last
// digits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/text_format.h"

namespace {

constexpr std::size_t kBufferBytes = 40;

int WidthOf(int flags) {
    const int width = flags & 0xFF;
    if (width == 0) return 11;
    return width > 38 ? 38 : width;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int value = 0;
    int flags = 0;
    if (size < sizeof value + sizeof flags) return 0;
    std::memcpy(&value, data, sizeof value);
    std::memcpy(&flags, data + sizeof value, sizeof flags);

    auto buffer = std::make_unique<char[]>(kBufferBytes);
    char* end = kelvo::FormatInt(buffer.get(), value, flags);
    const auto length = static_cast<std::size_t>(end - buffer.get());
    if (length >= kBufferBytes || *end != '\0' || std::strlen(buffer.get()) != length) std::abort();

    const std::string text(buffer.get(), length);
    const std::string decimal = std::to_string(value);
    const auto width = static_cast<std::size_t>(WidthOf(flags));
    if (decimal.size() > width) {
        const bool cut = length == width && text[0] == '~' &&
                         text.compare(1, std::string::npos, decimal, decimal.size() - width + 1) == 0;
        if (!cut) std::abort();
        return 0;
    }
    const bool plus = value >= 0 && (flags & kelvo::FORMAT_PLUS) != 0 && decimal.size() < width;
    if (text != (plus ? "+" : "") + decimal) std::abort();
    return 0;
}
