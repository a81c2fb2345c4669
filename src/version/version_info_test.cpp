// Tests of the version block reader over blocks the tests write: the texts and
// their limits, the order rules, and malformed blocks of every length, which
// must never make the reader look outside the block (checked by ASan).
#include "version/version_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "version/version_block_writer.h"

namespace kelvo {
namespace {

// Fill character of the text buffers before a scan; a buffer still holding only this character was
// never written by ScanVersionBlock.
constexpr char kUntouched = 'x';

// What one scan left behind: the result code, the fixed words and the three buffers read back as
// strings up to their first zero.
struct ScanResult {
    int result = 0;
    VersionFixedInfo fixed;
    std::string company, product, legal;
};

// Scans a heap copy of exactly `size` bytes of `bytes`, so that AddressSanitizer
// reports any read past its end.
ScanResult Scan(const std::vector<std::uint8_t>& bytes, std::size_t size) {
    // A zero size still allocates one byte so the pointer is valid, but the span handed on has
    // size 0, so that byte is out of the reader's reach.
    const auto copy = std::make_unique<std::uint8_t[]>(size == 0 ? 1 : size);
    if (size != 0) std::memcpy(copy.get(), bytes.data(), size);
    char company[VERSION_BUFFER_CHARS], product[VERSION_BUFFER_CHARS], legal[VERSION_BUFFER_CHARS];
    // Each buffer gets VERSION_BUFFER_CHARS - 1 marks and a closing zero, so a buffer the scan
    // leaves alone reads back as 60 marks.
    for (char* buffer : {company, product, legal}) {
        std::memset(buffer, kUntouched, VERSION_BUFFER_CHARS - 1);
        buffer[VERSION_BUFFER_CHARS - 1] = '\0';
    }
    ScanResult scan;
    // The buffers go in VersionTextBuffers' order, so `product` receives the InternalName text.
    scan.result = ScanVersionBlock({copy.get(), size}, scan.fixed, {company, product, legal});
    scan.company = company;
    scan.product = product;
    scan.legal = legal;
    return scan;
}

// Scans the whole vector.
ScanResult Scan(const std::vector<std::uint8_t>& bytes) { return Scan(bytes, bytes.size()); }

VersionBlockContents ProgramLike() {
    VersionBlockContents contents;
    contents.fixed = FixedInfoFor({1, 0, 0, 0, 0});
    contents.strings = {{u"CompanyName", u"The Kelvo authors"},
                        {u"InternalName", u"Kelvo"},
                        {u"LegalCopyright", u"(C) 2026"}};
    return contents;
}

// Appends a 32-bit word low byte first, so VERSION_SIGNATURE becomes BD 04 EF FE in the bytes.
void AppendWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(word >> shift));
}

TEST(VersionInfoTest, ReadsTheFixedPartAndTheThreeTexts) {
    const ScanResult scan = Scan(BuildVersionBlock(ProgramLike()));
    EXPECT_EQ(scan.result, VERSION_RESULT_TEXTS);
    EXPECT_EQ(scan.company, "The Kelvo authors");
    EXPECT_EQ(scan.product, "Kelvo");
    EXPECT_EQ(scan.legal, "(C) 2026");
    EXPECT_EQ(scan.fixed.words[0], 0x00010000u);  // structure version
    // Major 1 sits in the high 16 bits and minor 0 in the low ones, giving 0x00010000.
    EXPECT_EQ(scan.fixed.FileVersionMs(), 0x00010000u);
    EXPECT_EQ(scan.fixed.FileVersionLs(), 0u);
    EXPECT_EQ(scan.fixed.FileFlags(), 0u);
}

TEST(VersionInfoTest, OtherEntriesBetweenTheKeysAreSkipped) {
    VersionBlockContents contents = ProgramLike();
    // One unwanted entry lands between CompanyName and InternalName, another before CompanyName.
    contents.strings.insert(contents.strings.begin() + 1, {u"FileDescription", u"A picture"});
    contents.strings.insert(contents.strings.begin(), {u"Comments", u"A value"});
    const ScanResult scan = Scan(BuildVersionBlock(contents));
    EXPECT_EQ(scan.result, VERSION_RESULT_TEXTS);
    EXPECT_EQ(scan.company, "The Kelvo authors");
    EXPECT_EQ(scan.product, "Kelvo");
}

TEST(VersionInfoTest, WithoutAStringTableOnlyTheFixedPartIsRead) {
    VersionBlockContents contents = ProgramLike();
    contents.stringTable = false;
    const ScanResult scan = Scan(BuildVersionBlock(contents));
    EXPECT_EQ(scan.result, VERSION_RESULT_FIXED);
    EXPECT_EQ(scan.fixed.FileVersionMs(), 0x00010000u);
    // Without a string table no buffer is written, so each still holds its 60 marks.
    const std::string untouched(VERSION_BUFFER_CHARS - 1, kUntouched);
    EXPECT_EQ(scan.company, untouched);
    EXPECT_EQ(scan.product, untouched);
    EXPECT_EQ(scan.legal, untouched);
}

TEST(VersionInfoTest, AValueIsCutToSixtyCharacters) {
    VersionBlockContents contents = ProgramLike();
    // The strings are built in place: g++ 12 has wrongly warned, optimised, that
    // adding to a temporary string writes out of bounds.
    std::u16string& value = contents.strings[1].second;  // 61 characters
    // 59 'a' plus "bc" makes 61 characters; the cut keeps the first 60, ending in 'b'.
    value.assign(59, u'a');
    value.append(u"bc");
    std::string cut(59, 'a');
    cut.push_back('b');
    const ScanResult scan = Scan(BuildVersionBlock(contents));
    EXPECT_EQ(scan.result, VERSION_RESULT_TEXTS);
    EXPECT_EQ(scan.product, cut);
}

TEST(VersionInfoTest, KeysOutOfOrderOrMissingGiveOnlyTheFixedPart) {
    const std::vector<std::vector<std::pair<std::u16string, std::u16string>>> tables = {
        {{u"LegalCopyright", u"(C)"}, {u"CompanyName", u"Us"}, {u"InternalName", u"Kelvo"}},
        {{u"CompanyName", u"Us"}, {u"LegalCopyright", u"(C)"}, {u"InternalName", u"Kelvo"}},
        {{u"CompanyName", u"Us"}, {u"InternalName", u"Kelvo"}},
        // A key matches only as a whole string.
        {{u"CompanyNames", u"Us"}, {u"InternalName", u"Kelvo"}, {u"LegalCopyright", u"(C)"}},
    };
    // The first two tables break the order, the third lacks LegalCopyright, and the fourth has a
    // longer key that must not match CompanyName; each keeps a good fixed part.
    for (const auto& strings : tables) {
        VersionBlockContents contents = ProgramLike();
        contents.strings = strings;
        EXPECT_EQ(Scan(BuildVersionBlock(contents)).result, VERSION_RESULT_FIXED);
    }
}

TEST(VersionInfoTest, AKeyWhoseEntryIsNotTextGivesOnlyTheFixedPart) {
    std::vector<std::uint8_t> block = BuildVersionBlock(ProgramLike());
    // The type word stands just before the key "InternalName".
    const std::u16string key = u"InternalName";
    const auto* keyBytes = reinterpret_cast<const std::uint8_t*>(key.data());
    // Finds the key's UTF-16 units in the block; the two bytes before them are the entry's type
    // word.
    const auto at = std::search(block.begin(), block.end(), keyBytes, keyBytes + key.size() * 2);
    ASSERT_NE(at, block.end());
    *(at - 2) = 0;  // binary instead of text
    // Only the InternalName entry changed, so getting just the fixed part shows that the reader
    // checks that entry's type.
    EXPECT_EQ(Scan(block).result, VERSION_RESULT_FIXED);
}

TEST(VersionInfoTest, ACharacterBeyondOneByteKeepsItsLowByte) {
    VersionBlockContents contents = ProgramLike();
    contents.strings[0].second = u"K\u0141\u00E9";  // low bytes 0x41 ('A') and 0xE9
    const ScanResult scan = Scan(BuildVersionBlock(contents));
    EXPECT_EQ(scan.result, VERSION_RESULT_TEXTS);
    EXPECT_EQ(scan.company, "KA\xE9");
}

TEST(VersionInfoTest, EveryTruncationReadsOnlyInsideTheBlock) {
    VersionBlockContents contents = ProgramLike();
    // A 40-character legal notice gives many cut sizes that fall inside the last value.
    contents.strings[2].second = std::u16string(40, u'c');
    const std::vector<std::uint8_t> block = BuildVersionBlock(contents);
    // The fixed part ends 40 + 13 * 4 bytes into the block.
    constexpr std::size_t kFixedEnd = 40 + 52;
    // Every size from 0 up to the whole block: NONE until the fixed part fits, then at least
    // FIXED.
    for (std::size_t size = 0; size <= block.size(); ++size) {
        SCOPED_TRACE(size);
        const ScanResult scan = Scan(block, size);
        if (size < kFixedEnd) {
            EXPECT_EQ(scan.result, VERSION_RESULT_NONE);
        } else {
            EXPECT_TRUE(scan.result == VERSION_RESULT_FIXED || scan.result == VERSION_RESULT_TEXTS);
        }
        // With all three texts found, a cut can only shorten the last value, so the internal name
        // is whole and the legal notice is a run of 'c'.
        if (scan.result == VERSION_RESULT_TEXTS) {
            EXPECT_EQ(scan.product, "Kelvo");
            // A value cut by the end of the block stops there.
            EXPECT_EQ(scan.legal, std::string(scan.legal.size(), 'c'));
        }
    }
    // The whole block gives all 40 characters.
    EXPECT_EQ(Scan(block).legal, std::string(40, 'c'));
}

TEST(VersionInfoTest, AValueCutByTheEndOfTheBlockEndsThere) {
    VersionBlockContents contents = ProgramLike();
    contents.strings[2].second = std::u16string(40, u'c');
    std::vector<std::uint8_t> block = BuildVersionBlock(contents);
    const std::u16string value(40, u'c');
    const auto* valueBytes = reinterpret_cast<const std::uint8_t*>(value.data());
    // The 80 bytes of forty UTF-16 'c' units mark where the legal value starts.
    const auto at = std::search(block.begin(), block.end(), valueBytes, valueBytes + 80);
    ASSERT_NE(at, block.end());
    // Ten characters of the value, then the block ends.
    const auto size = static_cast<std::size_t>(at - block.begin()) + 20;
    const ScanResult scan = Scan(block, size);
    EXPECT_EQ(scan.result, VERSION_RESULT_TEXTS);
    EXPECT_EQ(scan.legal, std::string(10, 'c'));
}

TEST(VersionInfoTest, TrailingBytesOfAPartWordAreNeverRead) {
    std::vector<std::uint8_t> block = BuildVersionBlock(ProgramLike());
    const ScanResult whole = Scan(block);
    // One, two and three bytes beyond the block are each less than a 32-bit word, so the result
    // and the notice must match the unextended block every time.
    for (std::uint8_t extra : {1, 2, 3}) {
        block.push_back(extra);
        const ScanResult scan = Scan(block);
        EXPECT_EQ(scan.result, whole.result);
        EXPECT_EQ(scan.legal, whole.legal);
    }
}

TEST(VersionInfoTest, TheSignatureNeedsTwelveWordsAfterIt) {
    struct Case {
        std::size_t wordsBefore;
        std::size_t wordsAfter;
        int result;
    };
    // The signature is found at the start or after five other words when twelve words follow it;
    // eleven, zero or one words after it are too few.
    const Case cases[] = {{0, 12, VERSION_RESULT_FIXED}, {5, 12, VERSION_RESULT_FIXED},
                          {0, 11, VERSION_RESULT_NONE},  {7, 0, VERSION_RESULT_NONE},
                          {3, 1, VERSION_RESULT_NONE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wordsBefore << " + " << c.wordsAfter);
        std::vector<std::uint8_t> block;
        for (std::size_t i = 0; i < c.wordsBefore; ++i) AppendWord(block, 0x12345678);
        AppendWord(block, VERSION_SIGNATURE);
        // The words after the signature are 1 to 12, so the twelfth word read must be 12.
        for (std::size_t i = 0; i < c.wordsAfter; ++i) AppendWord(block, static_cast<std::uint32_t>(i + 1));
        const ScanResult scan = Scan(block);
        EXPECT_EQ(scan.result, c.result);
        if (c.result == VERSION_RESULT_FIXED) {
            EXPECT_EQ(scan.fixed.words[11], 12u);
        }
    }
}

TEST(VersionInfoTest, ShortOrMissingBlocksGiveNothing) {
    EXPECT_EQ(Scan({}, 0).result, VERSION_RESULT_NONE);
    // The signature's first three bytes, one byte short of the signature itself.
    EXPECT_EQ(Scan({0xBD, 0x04, 0xEF}, 3).result, VERSION_RESULT_NONE);
    VersionFixedInfo fixed;
    char a[VERSION_BUFFER_CHARS], b[VERSION_BUFFER_CHARS], c[VERSION_BUFFER_CHARS];
    // An empty span passed directly, without the helper's one-byte copy.
    EXPECT_EQ(ScanVersionBlock({}, fixed, {a, b, c}), VERSION_RESULT_NONE);
    // With no program block set, ReadVersionInfo has nothing to scan.
    SetProgramVersionBlock({});
    EXPECT_EQ(ReadVersionInfo(fixed, {a, b, c}), VERSION_RESULT_NONE);
}

TEST(VersionInfoTest, ReadVersionInfoReadsTheProgramBlock) {
    const std::vector<std::uint8_t> block = BuildVersionBlock(ProgramLike());
    // The vector outlives the read, as SetProgramVersionBlock requires; the block is unset at the
    // end so later tests start without one.
    SetProgramVersionBlock(block);
    VersionFixedInfo fixed;
    char company[VERSION_BUFFER_CHARS], product[VERSION_BUFFER_CHARS], legal[VERSION_BUFFER_CHARS];
    EXPECT_EQ(ReadVersionInfo(fixed, {company, product, legal}), VERSION_RESULT_TEXTS);
    EXPECT_STREQ(product, "Kelvo");
    SetProgramVersionBlock({});
}

TEST(VersionInfoTest, VersionText) {
    struct Case {
        FileVersion version;
        const char* text;
    };
    // Each case gives the four file version numbers and the flags: a zero first number left out, a
    // third number shown, a fourth after " d.v. ", " beta " for the pre-release flag, and a
    // five-digit first number cut to four characters.
    const Case cases[] = {
        {{1, 0, 0, 0, 0}, "1.0 "},
        {{0, 5, 0, 0, 0}, ".5 "},
        {{1, 2, 3, 0, 0}, "1.2.3 "},
        {{1, 2, 0, 7, 0}, "1.2 d.v. 7"},
        {{2, 0, 0, 0, VERSION_FLAG_PRERELEASE}, "2.0  beta "},
        {{12345, 1, 0, 0, 0}, "~345.1 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VersionText(FixedInfoFor(c.version)), c.text);
    }
}

}  // namespace
}  // namespace kelvo
