/*
 * Tests the shared command-line grammar against a program with one flag without a value and two
 * flags with one. Most cases pass through Split, which breaks a line on whitespace, so those
 * arguments can never hold a blank or control character. Table-driven cases check each accepted
 * spelling and each refusal with its exact error text. Other cases check help, the escaping of
 * control characters, and the strict number readers.
 */
#include "model/command_line.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace kelvo {
namespace {

// Splits on any run of whitespace; an empty line gives no arguments at all.
std::vector<std::string> Split(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    return arguments;
}

// A program with a flag without a value and two with one.
constexpr std::array<FlagSpec, 3> kFlags = {{{"root", false}, {"view", true}, {"number", true}}};

FlagValues Read(const std::string& line) { return ReadFlags(Split(line), kFlags); }

struct ReadCase {
    const char* arguments;
    // The pointer tells apart a flag given without a value ("") from one not given (nullptr); view
    // and number follow the same rule.
    const char* root;    // "" given, nullptr not given
    const char* view;
    const char* number;
};

class ReadFlagsTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFlagsTest, SplitsTheValuesInEverySpelling) {
    const FlagValues read = Read(GetParam().arguments);
    ASSERT_EQ(read.error, "");
    EXPECT_FALSE(read.help);
    // An ASSERT inside this lambda leaves only the lambda, so the later checks in the test still
    // run.
    const auto expect = [](const std::optional<std::string>& value, const char* expected) {
        if (expected == nullptr) {
            // The streamed *value is evaluated only when the check fails, which happens only when
            // a value is present.
            EXPECT_FALSE(value.has_value()) << *value;
        } else {
            ASSERT_TRUE(value.has_value());
            EXPECT_EQ(*value, expected);
        }
    };
    expect(read.values[0], GetParam().root);
    expect(read.values[1], GetParam().view);
    expect(read.values[2], GetParam().number);
}

// The "--view= --number=-5" case shows that an empty value is kept as "" rather than treated as
// missing.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadFlagsTest,
    ::testing::Values(ReadCase{"", nullptr, nullptr, nullptr},
                      ReadCase{"--root --view set", "", "set", nullptr},
                      ReadCase{"-root -view=parquet", "", "parquet", nullptr},
                      ReadCase{"--view= --number=-5", nullptr, "", "-5"},
                      // A value may start with one dash, even when it spells a flag.
                      ReadCase{"--number -5 --view -root", nullptr, "-root", "-5"},
                      ReadCase{"--view a=b", nullptr, "a=b", nullptr}));

struct RefusedCase {
    const char* arguments;
    const char* error;
};

class RefusedFlagsTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFlagsTest, NamesTheArgumentInOneLine) {
    const FlagValues read = Read(GetParam().arguments);
    EXPECT_EQ(read.error, GetParam().error);
}

// "-view --root" lacks its value because the next argument starts with "--". "--h" is unknown
// because only the single-dash "-h" means help. "-5" is flag-like, so it is looked up under the
// name "5".
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedFlagsTest,
    ::testing::Values(
        RefusedCase{"--speed 3", "unknown flag '--speed' (see --help)"},
        RefusedCase{"-rooty", "unknown flag '-rooty' (see --help)"},
        RefusedCase{"--speed=3", "unknown flag '--speed' (see --help)"},
        RefusedCase{"--h", "unknown flag '--h' (see --help)"},
        RefusedCase{"--", "unknown flag '--' (see --help)"},
        RefusedCase{"-5", "unknown flag '-5' (see --help)"},
        RefusedCase{"extra", "unexpected argument 'extra' (see --help)"},
        RefusedCase{"-", "unexpected argument '-' (see --help)"},
        RefusedCase{"--view", "--view needs a value"},
        RefusedCase{"-view --root", "--view needs a value"},
        RefusedCase{"--root=yes", "--root takes no value"},
        RefusedCase{"--help=1", "--help takes no value"},
        RefusedCase{"--view set -view parquet", "--view is given twice"},
        RefusedCase{"--root -root", "--root is given twice"}));

// Help is found in any position, even after or between flags that take values.
TEST(ReadFlagsHelpTest, HelpInAnySpellingWinsOverWellFormedArguments) {
    for (const char* line : {"--help", "-help", "-h", "--root --help --view set", "--view set -h"}) {
        const FlagValues read = Read(line);
        EXPECT_TRUE(read.help) << line;
        EXPECT_EQ(read.error, "") << line;
    }
    // An argument that cannot be read is named, help or not.
    const FlagValues read = Read("--help --speed 3");
    EXPECT_EQ(read.error, "unknown flag '--speed' (see --help)");
}

TEST(ReadFlagsTest, AControlCharacterInAnArgumentKeepsTheErrorOneLine) {
    // This goes straight to ReadFlags, because Split would break the argument at the newline.
    const FlagValues read = ReadFlags({"--sp\need\x1b[2J"}, kFlags);
    // The expected text shows control characters written as \x0A and \x1B inside the quotes, so
    // the error stays on one line.
    EXPECT_EQ(read.error, "unknown flag '--sp\\x0Aeed\\x1B[2J' (see --help)");
}

TEST(NumberReadingTest, WholeNumbersWithinLimits) {
    EXPECT_EQ(ReadWholeIn("12", 1, 12), 12);
    EXPECT_EQ(ReadWholeIn("-999", -999, 999), -999);
    // Each case is refused for its own reason: "0" and "13" fall outside 1 to 12, while "+5",
    // blanks, "0x10", "1e2" and "2.0" are not plain digits. The last case overflows.
    for (const char* refused : {"", "13", "0", "+5", " 5", "5 ", "0x10", "1e2", "2.0", "99999999999999999999"}) {
        EXPECT_EQ(ReadWholeIn(refused, 1, 12), std::nullopt) << refused;
    }
    EXPECT_EQ(WholeNumberError("size", 134, 2160, "9"), "size must be a whole number from 134 to 2160, not '9'");
}

TEST(NumberReadingTest, FiniteDecimalNumbersOnly) {
    EXPECT_EQ(ReadFiniteNumber("-0.5"), -0.5);
    EXPECT_EQ(ReadFiniteNumber("8"), 8.0);
    // "2,5" stops parsing at the comma and "2.5x" at the 'x', so both fail the whole-text check.
    for (const char* refused : {"", "inf", "nan", "1e999", "0x10", "2,5", "2.5x"}) {
        EXPECT_EQ(ReadFiniteNumber(refused), std::nullopt) << refused;
    }
}

}  // namespace
}  // namespace kelvo
