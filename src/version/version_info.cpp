#include "version/version_info.h"

#include <string_view>

#include "core/text_format.h"

namespace kelvo {

namespace {

// The program's own block, set once by the window layer.
std::span<const std::uint8_t> g_programVersionBlock;

// A search looks at a position only while more than this many units remain,
// which leaves room for the longest key and its terminator.
constexpr std::size_t kSearchReserveUnits = 20;

// Width and flags with which the version numbers are written.
constexpr int kVersionNumberFlags = 4;

// The block seen as little-endian 16-bit units, counted from its start. Only
// whole 32-bit words count: trailing bytes of a size that is not a multiple of
// four are never read.
class UnitView {
public:
    explicit UnitView(std::span<const std::uint8_t> block)
        : m_bytes(block.data()), m_units((block.size() / 4) * 2) {}

    std::size_t Size() const { return m_units; }

    // Callers keep `index` below Size().
    std::uint16_t At(std::size_t index) const {
        const std::uint8_t* unit = m_bytes + index * 2;
        return static_cast<std::uint16_t>(unit[0] | (unit[1] << 8));
    }

    std::uint32_t WordAt(std::size_t wordIndex) const {
        return static_cast<std::uint32_t>(At(wordIndex * 2)) |
               (static_cast<std::uint32_t>(At(wordIndex * 2 + 1)) << 16);
    }

    // True when the whole zero-terminated `key` stands at `index` and fits in the view.
    bool KeyAt(std::size_t index, std::u16string_view key) const {
        if (index > m_units || m_units - index < key.size() + 1) return false;
        for (std::size_t i = 0; i < key.size(); ++i) {
            if (At(index + i) != key[i]) return false;
        }
        return At(index + key.size()) == 0;
    }

    // The first position at or after `from` where `key` stands, or Size() when none.
    std::size_t Find(std::size_t from, std::u16string_view key) const {
        for (std::size_t index = from; index < m_units && m_units - index > kSearchReserveUnits;
             ++index) {
            if (KeyAt(index, key)) return index;
        }
        return m_units;
    }

private:
    const std::uint8_t* m_bytes;
    std::size_t m_units;
};

constexpr std::u16string_view kStringTableKey = u"StringFileInfo";
constexpr std::u16string_view kTextKeys[3] = {u"CompanyName", u"InternalName", u"LegalCopyright"};
constexpr std::uint16_t kTextEntryType = 1;

// Copies the value at `start` (low bytes, at most VERSION_TEXT_CHARS, never past
// the view) into `buffer` and terminates it.
void CopyValue(const UnitView& units, std::size_t start, char* buffer) {
    int length = 0;
    for (std::size_t index = start; length < VERSION_TEXT_CHARS && index < units.Size(); ++index) {
        const std::uint16_t unit = units.At(index);
        if (unit == 0) break;
        buffer[length++] = static_cast<char>(unit & 0xFF);
    }
    buffer[length] = '\0';
}

}  // namespace

int ScanVersionBlock(std::span<const std::uint8_t> block, VersionFixedInfo& fixed,
                     const VersionTextBuffers& texts) {
    if (block.data() == nullptr || block.size() < 4) return VERSION_RESULT_NONE;
    const UnitView units(block);
    const std::size_t words = units.Size() / 2;

    std::size_t signature = 0;
    while (signature < words && units.WordAt(signature) != VERSION_SIGNATURE) ++signature;
    if (signature >= words || words - signature < VERSION_FIXED_WORDS + 1) {
        return VERSION_RESULT_NONE;
    }
    for (std::size_t i = 0; i < VERSION_FIXED_WORDS; ++i) {
        fixed.words[i] = units.WordAt(signature + 1 + i);
    }
    std::size_t cursor = (signature + 1 + VERSION_FIXED_WORDS) * 2;
    if (cursor >= units.Size()) return VERSION_RESULT_FIXED;

    const std::size_t table = units.Find(cursor, kStringTableKey);
    if (table >= units.Size()) return VERSION_RESULT_FIXED;
    cursor = table + kStringTableKey.size() + 1;

    char* const buffers[3] = {texts.companyName, texts.internalName, texts.legalCopyright};
    for (int i = 0; i < 3; ++i) {
        const std::u16string_view key = kTextKeys[i];
        const std::size_t at = units.Find(cursor, key);
        // The key always lies behind the fixed part, so the unit before it is in the view.
        if (at >= units.Size() || units.At(at - 1) != kTextEntryType) return VERSION_RESULT_FIXED;
        std::size_t value = at + key.size() + 1;
        value += value % 2;  // the value starts on the next 32-bit boundary
        CopyValue(units, value, buffers[i]);
        cursor = value;
    }
    return VERSION_RESULT_TEXTS;
}

void SetProgramVersionBlock(std::span<const std::uint8_t> block) { g_programVersionBlock = block; }

int ReadVersionInfo(VersionFixedInfo& fixed, const VersionTextBuffers& texts) {
    return ScanVersionBlock(g_programVersionBlock, fixed, texts);
}

std::string VersionText(const VersionFixedInfo& fixed) {
    char text[128] = {};
    char* end = text;
    const std::uint32_t ms = fixed.FileVersionMs();
    const std::uint32_t ls = fixed.FileVersionLs();
    const auto number = [&end](std::uint32_t value) {
        end = FormatInt(end, static_cast<int>(value), kVersionNumberFlags);
    };
    if ((ms >> 16) != 0) number(ms >> 16);
    end = CopyText(".", end, 0);
    number(ms & 0xFFFF);
    if ((ls >> 16) != 0) {
        end = CopyText(".", end, 0);
        number(ls >> 16);
    }
    if ((ls & 0xFFFF) != 0) {
        end = CopyText(" d.v. ", end, 0);
        number(ls & 0xFFFF);
    } else {
        end = CopyText(" ", end, 0);
    }
    if ((fixed.FileFlags() & VERSION_FLAG_PRERELEASE) != 0) end = CopyText(" beta ", end, 0);
    return std::string(text, end);
}

}  // namespace kelvo
