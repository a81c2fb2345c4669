/*
 * Assembles a version block as a byte vector of little-endian 16-bit units and 32-bit words.
 * BeginNode writes a node's header with a zero length, and EndNode later fills in that length, so
 * nodes are closed innermost first, after all their children. BuildVersionBlock nests the root
 * (signature plus fixed words), an optional "StringFileInfo" node holding one table of entries,
 * and a "VarFileInfo" node with the translation. FixedInfoFor packs the four version numbers into
 * the fixed words.
 */
#include "version/version_block_writer.h"

#include <cstddef>
#include <string_view>

namespace kelvo {

namespace {

// Node types: the reader accepts a string entry only when the unit just before its key equals 1.
constexpr std::uint16_t kBinaryNode = 0;
constexpr std::uint16_t kTextNode = 1;
constexpr std::uint32_t kStructureVersion = 0x00010000;
constexpr std::uint32_t kAllFileFlags = 0x3F;
constexpr std::uint32_t kApplicationFileType = 1;
// US English (0x0409) in the Unicode code page (1200), as the table's key and as the translation.
constexpr std::u16string_view kTableKey = u"040904B0";
// Written low half first, so the block holds the language 0x0409 followed by the code page 0x04B0.
constexpr std::uint32_t kTranslation = 0x04B00409;

class BlockWriter {
public:
    // Low byte first.
    void Unit(std::uint16_t value) {
        m_bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }

    // Low half first: 0x04B00409 becomes the bytes 09 04 B0 04.
    void Word(std::uint32_t value) {
        Unit(static_cast<std::uint16_t>(value & 0xFFFF));
        Unit(static_cast<std::uint16_t>(value >> 16));
    }

    // Always ends with a zero unit, so an empty text still takes one unit.
    void Text(std::u16string_view text) {
        for (char16_t unit : text) Unit(static_cast<std::uint16_t>(unit));
        Unit(0);
    }

    // Pads with zero bytes to the next 32-bit boundary from the start of the block.
    void Align() {
        while (m_bytes.size() % 4 != 0) m_bytes.push_back(0);
    }

    // Opens a node: length (filled in by EndNode), value length, type and key, aligned.
    std::size_t BeginNode(std::uint16_t valueLength, std::uint16_t type, std::u16string_view key) {
        // Each node starts on a 32-bit boundary. The second Align puts the value on one too:
        // "VS_VERSION_INFO" is 16 units with its terminator, so 6 + 32 = 38 bytes, padded to 40.
        Align();
        const std::size_t start = m_bytes.size();
        Unit(0);
        Unit(valueLength);
        Unit(type);
        Text(key);
        Align();
        return start;
    }

    void EndNode(std::size_t start) {
        // Counts from the node's start to the current end, including inner padding but not the
        // padding the next BeginNode adds before itself.
        const auto length = static_cast<std::uint16_t>(m_bytes.size() - start);
        m_bytes[start] = static_cast<std::uint8_t>(length & 0xFF);
        m_bytes[start + 1] = static_cast<std::uint8_t>(length >> 8);
    }

    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace

VersionFixedInfo FixedInfoFor(const FileVersion& version) {
    const std::uint32_t ms = (static_cast<std::uint32_t>(version.major) << 16) | version.minor;
    const std::uint32_t ls = (static_cast<std::uint32_t>(version.patch) << 16) | version.build;
    VersionFixedInfo fixed;
    fixed.words = {kStructureVersion, ms, ls, ms, ls, kAllFileFlags, version.flags,
                   0,  // the file's system: none of the known ones
                   kApplicationFileType, 0, 0, 0};
    return fixed;
}

std::vector<std::uint8_t> BuildVersionBlock(const VersionBlockContents& contents) {
    BlockWriter writer;
    // The signature word plus the fixed words.
    constexpr auto kFixedBytes = static_cast<std::uint16_t>(4 * (1 + VERSION_FIXED_WORDS));
    const std::size_t root = writer.BeginNode(kFixedBytes, kBinaryNode, u"VS_VERSION_INFO");
    writer.Word(VERSION_SIGNATURE);
    for (std::uint32_t word : contents.fixed.words) writer.Word(word);

    // Without this node the reader returns VERSION_RESULT_FIXED.
    if (contents.stringTable) {
        const std::size_t info = writer.BeginNode(0, kTextNode, u"StringFileInfo");
        const std::size_t table = writer.BeginNode(0, kTextNode, kTableKey);
        for (const auto& [key, value] : contents.strings) {
            // A text value's length counts its units with the terminator.
            const auto valueUnits = static_cast<std::uint16_t>(value.size() + 1);
            const std::size_t entry = writer.BeginNode(valueUnits, kTextNode, key);
            writer.Text(value);
            writer.EndNode(entry);
        }
        // The table closes before the node that holds it, so the outer length includes the inner
        // one.
        writer.EndNode(table);
        writer.EndNode(info);
    }

    const std::size_t variables = writer.BeginNode(0, kTextNode, u"VarFileInfo");
    const std::size_t translation = writer.BeginNode(4, kBinaryNode, u"Translation");
    writer.Word(kTranslation);
    writer.EndNode(translation);
    writer.EndNode(variables);

    // The root closes last, so its length covers the whole block.
    writer.EndNode(root);
    return writer.Take();
}

}  // namespace kelvo
