/*
 * Tests ReadExportArguments against exact behaviour: a table of refused command lines, each
 * matched to the whole one-line error it must give, then accepted lines for each view checked
 * field by field and through ModeWord, then help precedence, corner cases of the grammar, and what
 * the usage text must name. Each test builds its argument vector with Split from a single written
 * line, so a test reads like the command a user would type.
 */
#include "export/export_arguments.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/mode.h"

namespace kelvo {
namespace {

// Splits on whitespace by stream extraction, so runs of spaces make no empty words; an empty value
// can therefore be written only attached, as in "--out=".
std::vector<std::string> Split(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    return arguments;
}

// Both members point at string literals in the table below; the error is compared as a whole
// string, so a change to any message wording must change its row here.
struct RefusedCase {
    const char* arguments;
    const char* error;
};

class RefusedArgumentsTest : public ::testing::TestWithParam<RefusedCase> {};

// Each row must be refused without help being set, with exactly the listed text, and the message
// must fit on one line as ExportArguments::error promises.
TEST_P(RefusedArgumentsTest, NamesTheProblemInOneLine) {
    const ExportArguments read = ReadExportArguments(Split(GetParam().arguments));
    EXPECT_FALSE(read.help);
    EXPECT_EQ(read.error, GetParam().error);
    EXPECT_EQ(read.error.find('\n'), std::string::npos);
}

// A valid base to change one thing in: "--view set --drawing 1 --size 134 --frames 2 --out d".
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedArgumentsTest,
    ::testing::Values(
        RefusedCase{"--view set --drawing 1 --size 134 --frames 2 --out d --speed 3",
                    "unknown flag '--speed' (see --help)"},
        RefusedCase{"--view set --drawing 1 --size 134 --frames 2 --out d extra",
                    "unexpected argument 'extra' (see --help)"},
        RefusedCase{"--view set --drawing 1 --size 134 --frames 2 --out", "--out needs a value"},
        RefusedCase{"--view --drawing 1 --size 134 --frames 2 --out d", "--view needs a value"},
        RefusedCase{"--view set --view set --drawing 1 --size 134 --frames 2 --out d",
                    "--view is given twice"},
        RefusedCase{"--drawing 1 --size 134 --frames 2 --out d", "missing --view"},
        RefusedCase{"--view set --size 134 --frames 2 --out d", "missing --drawing"},
        RefusedCase{"--view set --drawing 1 --frames 2 --out d", "missing --size"},
        RefusedCase{"--view set --drawing 1 --size 134 --out d", "missing --frames"},
        RefusedCase{"--view mandelbrot --drawing 1 --size 134 --frames 2 --out d",
                    "unknown view 'mandelbrot': use set or parquet"},
        RefusedCase{"--view set --drawing 0 --size 134 --frames 2 --out d",
                    "--drawing counts from 1 as the window does: 1 to 6"},
        RefusedCase{"--view parquet --drawing=-0 --size 134 --frames 2 --out d",
                    "--drawing counts from 1 as the window does: 1 to 6"},
        RefusedCase{"--view set --drawing 7 --size 134 --frames 2 --out d",
                    "drawing must be a whole number from 1 to 6, not '7'"},
        RefusedCase{"--view set --drawing=-1 --size 134 --frames 2 --out d",
                    "drawing must be a whole number from 1 to 6, not '-1'"},
        RefusedCase{"--view set --drawing 2x --size 134 --frames 2 --out d",
                    "drawing must be a whole number from 1 to 6, not '2x'"},
        RefusedCase{"--view set --drawing 1 --size 133 --frames 2 --out d",
                    "size must be a whole number from 134 to 2160, not '133'"},
        RefusedCase{"--view set --drawing 1 --size 2161 --frames 2 --out d",
                    "size must be a whole number from 134 to 2160, not '2161'"},
        RefusedCase{"--view set --drawing 1 --size 99999999999999999999 --frames 2 --out d",
                    "size must be a whole number from 134 to 2160, not '99999999999999999999'"},
        RefusedCase{"--view set --drawing 1 --size 134 --frames 0 --out d",
                    "frames must be a whole number from 1 to 6666 in the set view, not '0'"},
        RefusedCase{"--view set --drawing 1 --size 134 --frames 6667 --out d",
                    "frames must be a whole number from 1 to 6666 in the set view, not '6667'"},
        RefusedCase{"--view parquet --drawing 1 --size 134 --frames many --out d",
                    "frames must be a whole number from 1 to 10000000 in the parquet view, not "
                    "'many'"},
        RefusedCase{"--view set --drawing 1 --size 134 --frames 2 --number 0 --out d",
                    "number must be a whole number from -999 to 999 other than 0, not '0'"},
        RefusedCase{"--view set --drawing 1 --size 134 --frames 2 --number 1000 --out d",
                    "number must be a whole number from -999 to 999 other than 0, not '1000'"},
        RefusedCase{"--view set --drawing 1 --size 134 --frames 2 --number 2.5 --out d",
                    "number must be a whole number from -999 to 999 other than 0, not '2.5'"},
        RefusedCase{"--view set --drawing 4 --size 134 --frames 2 --options real-tracks,fly --out d",
                    "unknown option 'fly' for the set view: use real-tracks, high-resolution, "
                    "high-depth, high-interpolations"},
        RefusedCase{"--view parquet --drawing 4 --size 134 --frames 2 --options b --out d",
                    "unknown option 'b' for the parquet view: use alternate-colors, fly, linear, "
                    "big-circle"},
        RefusedCase{"--view set --drawing 4 --size 134 --frames 2 --options real-tracks,,high-depth "
                    "--out d",
                    "empty option name in 'real-tracks,,high-depth'"},
        RefusedCase{"--view set --drawing 1 --size 134 --frames 2 --options real-tracks --out d",
                    "option 'real-tracks' has no effect on drawing 1 of the set view"},
        RefusedCase{"--view set --drawing 5 --size 134 --frames 2 --options high-interpolations "
                    "--out d",
                    "option 'high-interpolations' has no effect on drawing 5 of the set view"},
        RefusedCase{"--view parquet --drawing 3 --size 134 --frames 2 --options fly --out d",
                    "option 'fly' has no effect on drawing 3 of the parquet view"},
        RefusedCase{"--view set --drawing 1 --size 134 --frames 2 --start inf --out d",
                    "start exponent must be a finite number, not 'inf'"},
        RefusedCase{"--view parquet --drawing 1 --size 134 --frames 2 --start 2 --out d",
                    "--start is for the set view only"},
        RefusedCase{"--view set --drawing 1 --size 134 --frames 2 --seed 5 --out d",
                    "--seed is for the parquet view only"},
        RefusedCase{"--view parquet --drawing 1 --size 134 --frames 2 --seed 4294967296 --out d",
                    "seed must be a whole number from 0 to 4294967295, not '4294967296'"},
        RefusedCase{"--view set --drawing 1 --size 134 --frames 2 --out d --stream ppm",
                    "give either --out or --stream, not both"},
        RefusedCase{"--view set --drawing 1 --size 134 --frames 2",
                    "give --out FOLDER or --stream ppm"},
        RefusedCase{"--view set --drawing 1 --size 134 --frames 2 --stream png",
                    "unknown stream format 'png': use ppm"},
        RefusedCase{"--view set --drawing 1 --size 134 --frames 2 --out=",
                    "--out needs a folder name"},
        RefusedCase{"--view set --drawing 1 --size 134 --frames 2 --plane big --out d",
                    "unknown plane 'big': use window or fitted"}));

// Covers the attached form "--out=frames" and a flag written with one dash, "-plane fitted", which
// is read as --plane. The number -10 and exponent -0.5 show that negative values after a separate
// flag are taken as values, not as flags.
TEST(ExportArgumentsTest, ReadsEveryFlagOfTheSetView) {
    const ExportArguments read = ReadExportArguments(
        Split("--view set --drawing 6 --size 612 --frames 6666 --number -10 --start -0.5 "
              "--options real-tracks,high-resolution,high-depth,high-interpolations --out=frames "
              "-plane fitted"));
    // ASSERT rather than EXPECT: after a refusal the settings are not valid, so the checks below
    // would only add noise.
    ASSERT_EQ(read.error, "");
    const ExportSettings& settings = read.settings;
    EXPECT_EQ(settings.view, ExportView::Set);
    // The window's drawing 6 is stored as index 5.
    EXPECT_EQ(settings.drawingIndex, 5);
    EXPECT_EQ(settings.side, 612);
    EXPECT_EQ(settings.frames, 6666);
    EXPECT_EQ(settings.number, -10);
    EXPECT_EQ(settings.startExponent, -0.5);
    EXPECT_EQ(settings.output, ExportOutput::Folder);
    EXPECT_EQ(settings.folder, "frames");
    EXPECT_EQ(settings.plane, SetPlane::Fitted);
    // The mode word is checked against the test's own combination of the index, a constant and
    // MODE_OPTIONS, so a change to how ModeWord packs the set view shows up here.
    EXPECT_EQ(settings.ModeWord(), 5u | 0x50u | MODE_OPTIONS);
}

// Parquet runs without --number take a number that depends on the drawing, seed 1 and the Window
// plane; --drawing is given last to show that flags may come in any order.
TEST(ExportArgumentsTest, ParquetDrawingsBringTheWindowsNumberAndSeedOne) {
    // Indexed by drawingIndex: drawings 1 to 3 bring 100, drawing 4 brings 1, drawings 5 and 6
    // bring 25.
    const int expected[6] = {100, 100, 100, 1, 25, 25};
    // The window's drawings 1 to 6 are the mode word's indexes 0 to 5.
    for (int drawing = 0; drawing < 6; ++drawing) {
        const ExportArguments read = ReadExportArguments(
            Split("--view parquet --size 134 --frames 1 --stream ppm --drawing " +
                  std::to_string(drawing + 1)));
        // Inside the loop so the first refused drawing stops the test before its defaults are
        // read.
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(read.settings.drawingIndex, drawing);
        EXPECT_EQ(read.settings.number, expected[drawing]) << drawing;
        EXPECT_EQ(read.settings.seed, 1u);
        EXPECT_EQ(read.settings.plane, SetPlane::Window);
        EXPECT_EQ(read.settings.output, ExportOutput::PpmStream);
        // For the parquet view the word is MODE_PARQUET, the index and KindOfDrawing of that index
        // ORed together, with no option bits when none are given.
        EXPECT_EQ(read.settings.ModeWord(),
                  MODE_PARQUET | static_cast<std::uint32_t>(drawing) |
                      KindOfDrawing(static_cast<std::uint32_t>(drawing)));
    }
    // The largest seed, 4294967295, is accepted while the refused table rejects one more; the
    // options are listed in a different order from the usage's list.
    const ExportArguments options = ReadExportArguments(
        Split("--view parquet --drawing 5 --size 134 --frames 1 --out d --seed 4294967295 "
              "--options big-circle,alternate-colors"));
    ASSERT_EQ(options.error, "");
    // big-circle sets MODE_OPT_C and alternate-colors MODE_OPT_RADIO; the order in the comma list
    // does not matter.
    EXPECT_EQ(options.settings.options, MODE_OPT_C | MODE_OPT_RADIO);
    EXPECT_EQ(options.settings.seed, 4294967295u);
}

// --help and -h both set help, and help then suppresses the checks for missing flags, but every
// flag name is still checked, so an unknown flag is an error even after --help.
TEST(ExportArgumentsTest, HelpWinsOverMissingValuesButNotOverUnknownFlags) {
    EXPECT_TRUE(ReadExportArguments({"--help"}).help);
    // Only --view is given, yet no "missing --drawing" error appears because help was asked for.
    const ExportArguments withOthers = ReadExportArguments(Split("--view set -h"));
    EXPECT_TRUE(withOthers.help);
    EXPECT_EQ(withOthers.error, "");
    // The unknown flag comes after --help and still wins, so help is not a signal to stop reading
    // at once.
    EXPECT_EQ(ReadExportArguments(Split("--help --colour red")).error,
              "unknown flag '--colour' (see --help)");
}

// Points of the grammar where common argument libraries read differently:
// an attached value is the whole value even when empty, numbers are decimal,
// "--" is no separator, and a value may begin with a single dash.
TEST(ExportArgumentsTest, ReadsAttachedEmptyValuesDecimalsAndDashValuesAsWritten) {
    // The base has no output flag, so each case below adds --out or its own variant.
    const std::string base = "--view set --drawing 1 --size 134 --frames 2 ";
    // "--out=" gives an empty folder; it does not take the next argument as one.
    EXPECT_EQ(ReadExportArguments(Split(base + "--out= --number=5")).error,
              "--out needs a folder name");
    // Leading zeros are read as decimal: "010" gives 10, not the octal 8.
    const ExportArguments decimal = ReadExportArguments(Split(base + "--number 010 --out d"));
    ASSERT_EQ(decimal.error, "");
    EXPECT_EQ(decimal.settings.number, 10);
    // A hexadecimal prefix is not a whole number here and is refused with the number message.
    EXPECT_EQ(ReadExportArguments(Split(base + "--number 0x10 --out d")).error,
              "number must be a whole number from -999 to 999 other than 0, not '0x10'");
    // "--" ends nothing and is reported as an unknown flag, so arguments after it are never taken
    // as plain words.
    EXPECT_EQ(ReadExportArguments(Split("--view set -- --drawing 1 --size 134 --frames 2 --out d"))
                  .error,
              "unknown flag '--' (see --help)");
    // A separate value that starts with one dash is still taken as the value, so the folder is
    // "-frames".
    const ExportArguments dashFolder = ReadExportArguments(Split(base + "--out -frames"));
    ASSERT_EQ(dashFolder.error, "");
    EXPECT_EQ(dashFolder.settings.folder, "-frames");
}

// Checks substrings only, not layout: renaming a flag or option name means updating both the usage
// text and this list, which also requires an "Exit status" section and the phrase "drawing 1 to 6
// of the view".
TEST(ExportArgumentsTest, UsageNamesEveryFlagAndOptionName) {
    const std::string usage = ExportUsage();
    for (const char* word :
         {"--view", "--drawing", "--size", "--frames", "--number", "--options", "--start", "--seed",
          "--plane", "--out", "--stream", "--help", "real-tracks", "high-resolution", "high-depth",
          "high-interpolations", "alternate-colors", "fly", "linear", "big-circle", "Exit status",
          "drawing 1 to 6 of the view"}) {
        // Streaming the word names the one that is missing when the check fails.
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace kelvo
