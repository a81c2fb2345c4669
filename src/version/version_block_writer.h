#pragma once

// Writes a version block in the standard version-resource layout: the root node
// "VS_VERSION_INFO" with the fixed file information, a "StringFileInfo" node
// with one string table (US English, Unicode) and a "VarFileInfo" node with
// the translation. The build writes the program's own block with it; tests and
// the fuzz seeds write blocks of their own.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "version/version_info.h"

namespace kelvo {

// The four numbers of a file version (major.minor.patch.build) and its flags.
struct FileVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t patch = 0;
    std::uint16_t build = 0;
    std::uint32_t flags = 0;
};

// The fixed part of an application's block with that version as file and product version.
VersionFixedInfo FixedInfoFor(const FileVersion& version);

struct VersionBlockContents {
    VersionFixedInfo fixed;
    // Whether the block has a "StringFileInfo" node at all.
    bool stringTable = true;
    // The string table's entries (key, value), in block order.
    std::vector<std::pair<std::u16string, std::u16string>> strings;
};

std::vector<std::uint8_t> BuildVersionBlock(const VersionBlockContents& contents);

}  // namespace kelvo
