/*
 * Tests the saver's command-line reading through whitespace-split lines, with tables for where it
 * draws and for refused lines, both compared field by field or word for word. Target tests run
 * with and without a host window value standing for XSCREENSAVER_WINDOW. Error strings are checked
 * exactly, so a change of wording in the shared grammar or the saver's checks shows here.
 * ParseWindowId is tested directly, and the usage text is checked against the list of option
 * names.
 */
#include "saver/saver_arguments.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/mode.h"

namespace kelvo {
namespace {

// Splits on whitespace only, with no quoting: an empty line gives no arguments and a value cannot
// hold a space.
std::vector<std::string> Split(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    return arguments;
}

// hostWindow stands for XSCREENSAVER_WINDOW; nullopt is the variable unset.
SaverArguments Read(const std::string& line, std::optional<std::string> hostWindow = std::nullopt) {
    return ReadSaverArguments(Split(line), hostWindow);
}

// Every setting at its default: the tour, 20 seconds, a window of its own.
TEST(SaverArgumentsTest, NoArgumentsTourInAWindowOfItsOwn) {
    const SaverArguments read = Read("");
    ASSERT_EQ(read.error, "");
    EXPECT_FALSE(read.help);
    EXPECT_EQ(read.settings.target, SaverTarget::OwnWindow);
    EXPECT_TRUE(read.settings.tour);
    EXPECT_EQ(read.settings.tourSeconds, kDefaultTourSeconds);
}

// One row: the line, the host's window, and the target and id expected; windowId is 0 for rows
// that name no foreign window, as that is its default.
struct TargetCase {
    const char* arguments;
    std::optional<std::string> hostWindow;
    SaverTarget target;
    std::uint32_t windowId;
};

class SaverTargetTest : public ::testing::TestWithParam<TargetCase> {};

// The error is asserted first so that a refused line does not go on to report a misleading target.
TEST_P(SaverTargetTest, DrawsWhereTheArgumentsAndTheHostSay) {
    const SaverArguments read = Read(GetParam().arguments, GetParam().hostWindow);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.settings.target, GetParam().target);
    EXPECT_EQ(read.settings.windowId, GetParam().windowId);
}

// Covers one and two dashes, the "=value" form, decimal, and hex with either 'x' or 'X'.
INSTANTIATE_TEST_SUITE_P(
    Table, SaverTargetTest,
    ::testing::Values(
        TargetCase{"--root", std::nullopt, SaverTarget::RootWindow, 0},
        TargetCase{"-root", std::nullopt, SaverTarget::RootWindow, 0},
        TargetCase{"--window-id 4194311", std::nullopt, SaverTarget::ForeignWindow, 4194311},
        TargetCase{"--window-id 0x400007", std::nullopt, SaverTarget::ForeignWindow, 0x400007},
        TargetCase{"--window-id=0X1a", std::nullopt, SaverTarget::ForeignWindow, 0x1a},
        TargetCase{"-window-id 0x400007", std::nullopt, SaverTarget::ForeignWindow, 0x400007},
        // The host's window wins over -root, which hosts pass as well ...
        TargetCase{"-root", std::string("0x200001"), SaverTarget::ForeignWindow, 0x200001},
        TargetCase{"", std::string("77"), SaverTarget::ForeignWindow, 77},
        // ... but not over a window named on the command line, which also
        // wins over -root: a settings dialog's preview adds -window-id to
        // the module's line.
        TargetCase{"-root -window-id 0x400007", std::nullopt, SaverTarget::ForeignWindow, 0x400007},
        TargetCase{"--window-id 12 --root", std::nullopt, SaverTarget::ForeignWindow, 12},
        TargetCase{"--window-id 0x400007", std::string("0x200001"), SaverTarget::ForeignWindow,
                   0x400007},
        // An empty variable is no window.
        TargetCase{"", std::string(""), SaverTarget::OwnWindow, 0}));

// Drawing 5 is index 4; the two option names come out as MODE_OPT_RADIO and MODE_OPT_A, and -root
// still picks the root window alongside them.
TEST(SaverArgumentsTest, ViewDrawingAndOptionsChooseOneDrawing) {
    const SaverArguments read = Read("-root -view parquet -drawing 5 -options alternate-colors,fly");
    ASSERT_EQ(read.error, "");
    EXPECT_FALSE(read.settings.tour);
    EXPECT_EQ(read.settings.view, SaverView::Parquet);
    EXPECT_EQ(read.settings.drawingIndex, 4);
    EXPECT_EQ(read.settings.options, MODE_OPT_RADIO | MODE_OPT_A);
    EXPECT_EQ(read.settings.target, SaverTarget::RootWindow);
}

// A view alone leaves drawingIndex at 0, the first drawing.
TEST(SaverArgumentsTest, ViewAloneShowsItsFirstDrawing) {
    const SaverArguments read = Read("--view=set");
    ASSERT_EQ(read.error, "");
    EXPECT_FALSE(read.settings.tour);
    EXPECT_EQ(read.settings.view, SaverView::Set);
    EXPECT_EQ(read.settings.drawingIndex, 0);
}

// 45 is inside 5 to 3600 and 5 is the lowest accepted value.
TEST(SaverArgumentsTest, SecondsSetTheTourAndAreHarmlessWithOneDrawing) {
    EXPECT_EQ(Read("--seconds 45").settings.tourSeconds, 45);
    EXPECT_EQ(Read("-seconds 5").settings.tourSeconds, 5);
    // A settings dialog passes its duration whatever else is chosen.
    const SaverArguments single = Read("--view set --drawing 2 --seconds 60");
    EXPECT_EQ(single.error, "");
    EXPECT_FALSE(single.settings.tour);
}

// Fitted is the default whether or not a view is chosen.
TEST(SaverArgumentsTest, ThePlaneIsFittedUnlessTheWindowsIsAskedFor) {
    EXPECT_EQ(Read("").settings.plane, SetPlane::Fitted);
    EXPECT_EQ(Read("--plane window").settings.plane, SetPlane::Window);
    EXPECT_EQ(Read("-plane fitted --view set").settings.plane, SetPlane::Fitted);
}

// "--root --help" shows that help wins over valid flags given beside it.
TEST(SaverArgumentsTest, HelpInAnySpelling) {
    for (const char* line : {"--help", "-h", "-help", "--root --help"}) {
        EXPECT_TRUE(Read(line).help) << line;
    }
}

struct RefusedCase {
    const char* arguments;
    const char* error;
};

class RefusedSaverArgumentsTest : public ::testing::TestWithParam<RefusedCase> {};

// A refused line is never help; the error text must match word for word.
TEST_P(RefusedSaverArgumentsTest, NamesTheProblemInOneLine) {
    const SaverArguments read = Read(GetParam().arguments);
    EXPECT_FALSE(read.help);
    EXPECT_EQ(read.error, GetParam().error);
}

// "--drawing 0" and "--drawing 7" get different wording: 0 points out that drawings count from 1,
// while 7 is simply out of range.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedSaverArgumentsTest,
    ::testing::Values(
        RefusedCase{"--window-id 0", "window id must be a decimal or 0x hexadecimal number other than 0, not '0'"},
        RefusedCase{"--window-id 0xZZ", "window id must be a decimal or 0x hexadecimal number other than 0, not '0xZZ'"},
        RefusedCase{"--window-id 4294967296",
                    "window id must be a decimal or 0x hexadecimal number other than 0, not '4294967296'"},
        RefusedCase{"--window-id -5", "window id must be a decimal or 0x hexadecimal number other than 0, not '-5'"},
        RefusedCase{"--seconds 4", "seconds must be a whole number from 5 to 3600, not '4'"},
        RefusedCase{"--seconds 3601", "seconds must be a whole number from 5 to 3600, not '3601'"},
        RefusedCase{"--seconds many", "seconds must be a whole number from 5 to 3600, not 'many'"},
        RefusedCase{"--plane wide", "unknown plane 'wide': use window or fitted"},
        RefusedCase{"--drawing 2", "--drawing needs --view set or --view parquet"},
        RefusedCase{"--options fly", "--options needs --view set or --view parquet"},
        RefusedCase{"--view mandelbrot", "unknown view 'mandelbrot': use set or parquet"},
        RefusedCase{"--view set --drawing 0", "--drawing counts from 1 as the window does: 1 to 6"},
        RefusedCase{"--view set --drawing 7", "drawing must be a whole number from 1 to 6, not '7'"},
        RefusedCase{"--view set --drawing 2 --options real-tracks",
                    "option 'real-tracks' has no effect on drawing 2 of the set view"},
        RefusedCase{"--view parquet --drawing 1 --options fly",
                    "option 'fly' has no effect on drawing 1 of the parquet view"},
        RefusedCase{"--view parquet --options alternate-colors,,fly",
                    "empty option name in 'alternate-colors,,fly'"},
        RefusedCase{"--view parquet --options real-tracks",
                    "unknown option 'real-tracks' for the parquet view: use alternate-colors, fly, "
                    "linear, big-circle"}));

// What the grammar refuses, worded as kelvo-export words it.
TEST(SaverArgumentsTest, GrammarRefusalsAreTheSharedOneLineErrors) {
    // A plain table rather than a parameterised suite; these errors come from the shared grammar,
    // not the saver's own checks.
    const struct {
        const char* arguments;
        const char* error;
    } cases[] = {
        {"--speed 3", "unknown flag '--speed' (see --help)"},
        {"extra", "unexpected argument 'extra' (see --help)"},
        {"--window-id", "--window-id needs a value"},
        {"--view set --view parquet", "--view is given twice"},
        {"-rooty", "unknown flag '-rooty' (see --help)"},
        {"--root=1", "--root takes no value"},
    };
    // Each refusal must also leave help false, since help counts only without an error.
    for (const auto& refused : cases) {
        const SaverArguments read = Read(refused.arguments);
        EXPECT_FALSE(read.help);
        EXPECT_EQ(read.error, refused.error);
    }
}

// The view takes "-root" as its value, so the root flag is never set and the name is refused as an
// unknown view.
TEST(SaverArgumentsTest, AValueThatLooksLikeAnOptionStaysAValue) {
    // "-root" after --view is the view's value, not the root flag.
    const SaverArguments read = Read("--view -root");
    // ReadTarget runs before the view is refused and finds neither window nor --root, so the
    // target stays at its default.
    EXPECT_EQ(read.settings.target, SaverTarget::OwnWindow);
    EXPECT_NE(read.error, "");
}

// "0x" has only two characters, so it is read as decimal and stops at 'x'; "0x100000000" is one
// past 32 bits; " 12" fails on its first character.
TEST(ParseWindowIdTest, DecimalAndHexOnly) {
    EXPECT_EQ(ParseWindowId("12"), 12u);
    EXPECT_EQ(ParseWindowId("0x1F"), 0x1Fu);
    EXPECT_EQ(ParseWindowId("4294967295"), 4294967295u);
    EXPECT_EQ(ParseWindowId("0xFFFFFFFF"), 0xFFFFFFFFu);
    for (const char* bad : {"", "0", "0x", "0x0", "+5", "-5", "12a", " 12", "0x-1", "1e3", "0x100000000"}) {
        EXPECT_EQ(ParseWindowId(bad), std::nullopt) << bad;
    }
}

// Keeps the usage text and the flag table in step.
TEST(SaverArgumentsTest, UsageMentionsEveryOption) {
    const std::string usage = SaverUsage();
    for (const std::string& name : SaverOptionNames()) {
        EXPECT_NE(usage.find("--" + name), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace kelvo
