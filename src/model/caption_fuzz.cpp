// Fuzzes the window caption with every mode word and every caption value: the
// caption starts with the view's word and the number after it is at most 15
// characters, so the whole text fits the 64-character caption buffer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/dialog_text.h"
#include "core/mode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint32_t mode = 0;
    double value = 0.0;
    if (size < sizeof mode + sizeof value) return 0;
    std::memcpy(&mode, data, sizeof mode);
    std::memcpy(&value, data + sizeof mode, sizeof value);

    const std::string caption = kelvo::BuildCaption(mode, value);
    const std::string word = (mode & kelvo::MODE_PARQUET) != 0 ? "Parquet " : "Kelvo ";
    if (caption.compare(0, word.size(), word) != 0) std::abort();
    if (caption.size() > word.size() + 15) std::abort();
    if (caption.find('\0') != std::string::npos) std::abort();
    return 0;
}
