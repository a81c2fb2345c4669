// Build tool: writes the program's version block.
//
// Usage: kelvo_make_version_block OUTPUT PRODUCT MAJOR MINOR PATCH BUILD COMPANY LEGAL
// The texts must be plain ASCII; each number must fit in 16 bits.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "version/version_block_writer.h"

namespace {

// Appends one unit per byte to `result`. On the first byte of 0x80 or above it returns false and
// leaves `result` partly filled. An empty text gives true and adds nothing.
bool ToUtf16(const std::string& text, std::u16string& result) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
        result.push_back(static_cast<char16_t>(c));
    }
    return true;
}

// "12" gives 12. "12a" fails because `end` stops at 'a', and "70000" fails as above 0xFFFF.
bool ToNumber(const std::string& text, std::uint16_t& result) {
    if (text.empty()) {
        result = 0;  // a version without this part
        return true;
    }
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (*end != '\0' || value > 0xFFFF) return false;
    result = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The program name plus eight arguments. Usage errors exit with 2, a failed write with 1.
    if (argc != 9) {
        std::cerr << "usage: " << argv[0]
                  << " OUTPUT PRODUCT MAJOR MINOR PATCH BUILD COMPANY LEGAL\n";
        return 2;
    }
    kelvo::FileVersion version;
    std::u16string product, company, legal;
    if (!ToNumber(argv[3], version.major) || !ToNumber(argv[4], version.minor) ||
        !ToNumber(argv[5], version.patch) || !ToNumber(argv[6], version.build)) {
        std::cerr << "version numbers must be whole numbers below 65536\n";
        return 2;
    }
    if (!ToUtf16(argv[2], product) || !ToUtf16(argv[7], company) || !ToUtf16(argv[8], legal)) {
        std::cerr << "the texts must be plain ASCII\n";
        return 2;
    }

    kelvo::VersionBlockContents contents;
    contents.fixed = kelvo::FixedInfoFor(version);
    // The order matters: the reader finds these three keys in this order, each one after the
    // previous value. The product name is stored as InternalName.
    contents.strings = {{u"CompanyName", company},
                        {u"InternalName", product},
                        {u"LegalCopyright", legal}};
    const std::vector<std::uint8_t> block = kelvo::BuildVersionBlock(contents);

    std::ofstream output(argv[1], std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(block.data()),
                 static_cast<std::streamsize>(block.size()));
    output.close();
    // Checked after close, so a failure to open, write or flush all end here.
    if (!output) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
