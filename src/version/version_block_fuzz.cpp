// Fuzz target: the version block scan over any bytes. libFuzzer hands over a
// block of exactly `size` bytes, so AddressSanitizer stops any read past its
// end; the text buffers have the smallest size the reader allows.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "version/version_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    char company[kelvo::VERSION_BUFFER_CHARS];
    char product[kelvo::VERSION_BUFFER_CHARS];
    char legal[kelvo::VERSION_BUFFER_CHARS];
    kelvo::VersionFixedInfo fixed;
    const int result = kelvo::ScanVersionBlock({data, size}, fixed, {company, product, legal});
    if (result == kelvo::VERSION_RESULT_TEXTS) {
        // Every text is terminated within its buffer.
        for (const char* text : {company, product, legal}) {
            if (std::memchr(text, '\0', kelvo::VERSION_BUFFER_CHARS) == nullptr) __builtin_trap();
        }
    } else if (result != kelvo::VERSION_RESULT_NONE && result != kelvo::VERSION_RESULT_FIXED) {
        __builtin_trap();
    }
    return 0;
}
