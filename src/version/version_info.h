#pragma once

// Reading the program's version block: the fixed version words and three
// texts of its string table (company name, internal name, legal notice).
//
// The block has the standard version-resource layout: nodes of 16-bit length,
// value length and type words followed by a zero-terminated UTF-16 key, each
// part aligned to 32 bits from the start of the block; the fixed file
// information starts with the signature word 0xFEEF04BD.
//
// Rules for callers:
// - Every text buffer must hold at least VERSION_BUFFER_CHARS characters.
// - Take the texts as valid only when the result is VERSION_RESULT_TEXTS; with a
//   smaller result ignore the buffers (they may hold part of what was read).
// - ScanVersionBlock reads only the bytes of the span it is given, whatever the
//   block's own lengths claim; it needs no alignment of the span's address.
// - SetProgramVersionBlock is called on the window thread before the first
//   ReadVersionInfo; the bytes must stay valid until it is called again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kelvo {

inline constexpr std::uint32_t VERSION_SIGNATURE = 0xFEEF04BD;
// Words of the fixed file information after the signature.
inline constexpr std::size_t VERSION_FIXED_WORDS = 12;
// Longest text kept from a value, and the buffer size that holds it.
inline constexpr int VERSION_TEXT_CHARS = 60;
inline constexpr int VERSION_BUFFER_CHARS = VERSION_TEXT_CHARS + 1;
// File flag of a pre-release build.
inline constexpr std::uint32_t VERSION_FLAG_PRERELEASE = 0x2;

// Results: nothing could be had; the fixed part only; the fixed part and all three texts.
inline constexpr int VERSION_RESULT_NONE = 0;
inline constexpr int VERSION_RESULT_FIXED = 12;
inline constexpr int VERSION_RESULT_TEXTS = 15;

// The twelve words after the signature, in block order.
struct VersionFixedInfo {
    std::array<std::uint32_t, VERSION_FIXED_WORDS> words{};

    std::uint32_t FileVersionMs() const { return words[1]; }
    std::uint32_t FileVersionLs() const { return words[2]; }
    std::uint32_t FileFlags() const { return words[6]; }
};

// The three text buffers, each of at least VERSION_BUFFER_CHARS characters.
struct VersionTextBuffers {
    char* companyName;
    char* internalName;
    char* legalCopyright;
};

// Scans `block` for the fixed part and the texts of "CompanyName",
// "InternalName" and "LegalCopyright" (in that order, inside the string table).
// Each value keeps the low byte of every UTF-16 unit and at most
// VERSION_TEXT_CHARS characters.
int ScanVersionBlock(std::span<const std::uint8_t> block, VersionFixedInfo& fixed,
                     const VersionTextBuffers& texts);

// The block ReadVersionInfo reads; an empty span means there is none.
void SetProgramVersionBlock(std::span<const std::uint8_t> block);

// ScanVersionBlock over the program's own block.
int ReadVersionInfo(VersionFixedInfo& fixed, const VersionTextBuffers& texts);

// The version as the About box writes it from the file version's four numbers:
// the first when it is not 0, ".", the second, then "." and the third when it is
// not 0, then " d.v. " and the fourth when it is not 0 or else " ", and " beta "
// for a pre-release build. Each number is cut to 4 characters. 1.0.0.0 gives "1.0 ".
std::string VersionText(const VersionFixedInfo& fixed);

}  // namespace kelvo
