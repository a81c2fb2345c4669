/*
 * Tests that ReadPageAddress gives the window's start for an empty query, maps each word onto the
 * settings kelvo-export would read, and answers every bad word with one line and the defaults.
 * Further tests check that PageAddressOf writes queries that read back as the same run, word for
 * word, and that options the drawing grays stay out of the written address.
 */
#include "web/page_address.h"

#include <gtest/gtest.h>

#include "core/mode.h"

namespace kelvo {
namespace {

TEST(PageAddressTest, AnEmptyAddressGivesTheWindowsStart) {
    // With or without the '?', an empty query gives every default and no error.
    for (const char* query : {"", "?"}) {
        const PageSettings page = ReadPageAddress(query);
        EXPECT_EQ(page.error, "") << query;
        EXPECT_FALSE(page.framesGiven);
        EXPECT_EQ(page.settings.view, ExportView::Set);
        EXPECT_EQ(page.settings.drawingIndex, 0);
        EXPECT_EQ(page.settings.side, 204);
        EXPECT_EQ(page.settings.number, 1);
        EXPECT_EQ(page.settings.startExponent, 1.0);
    }
}

TEST(PageAddressTest, WordsAreKelvoExportsFlags) {
    const PageSettings set =
        ReadPageAddress("?view=set&drawing=4&size=612&number=10&start=2.5&options=real-tracks");
    ASSERT_EQ(set.error, "");
    // drawing=4 counts from 1, so the index is 3.
    EXPECT_EQ(set.settings.drawingIndex, 3);
    EXPECT_EQ(set.settings.side, 612);
    EXPECT_EQ(set.settings.number, 10);
    EXPECT_EQ(set.settings.startExponent, 2.5);
    // real-tracks is the first set option name, which stands for MODE_OPT_RADIO.
    EXPECT_EQ(set.settings.options, MODE_OPT_RADIO);
    EXPECT_FALSE(set.framesGiven);

    // Escapes are undone; the parquet view's number defaults to the drawing's own.
    const PageSettings parquet =
        ReadPageAddress("view=parquet&drawing=2&options=alternate%2Dcolors&seed=7&frames=30");
    ASSERT_EQ(parquet.error, "");
    EXPECT_EQ(parquet.settings.view, ExportView::Parquet);
    // Without a number word the parquet drawing's own number is taken, 100 for drawing 2.
    EXPECT_EQ(parquet.settings.number, 100);
    // alternate-colors is the first parquet option name, the same bit as real-tracks.
    EXPECT_EQ(parquet.settings.options, MODE_OPT_RADIO);
    EXPECT_EQ(parquet.settings.seed, 7u);
    EXPECT_TRUE(parquet.framesGiven);
    EXPECT_EQ(parquet.settings.frames, 30);
}

TEST(PageAddressTest, BadWordsGiveOneLineAndTheDefaults) {
    struct BadAddress {
        const char* query;
        const char* error;
    };
    const BadAddress cases[] = {
        {"?view=sets", "unknown view 'sets': use set or parquet"},
        {"?drawing=0", "--drawing counts from 1 as the window does: 1 to 6"},
        {"?size=2161", "size must be a whole number from 134 to 2160, not '2161'"},
        {"?number=0", "number must be a whole number from -999 to 999 other than 0, not '0'"},
        {"?out=frames", "unknown word 'out' in the address: use view, drawing, size, number, "
                        "options, start, seed or frames"},
        {"?size=300&size=400", "the word 'size' is given twice in the address"},
        {"?view=parquet&start=2", "--start is for the set view only"},
        {"?frames=", "frames must be a whole number from 1 to 6666 in the set view, not ''"},
        {"?drawing=1&options=real-tracks",
         "option 'real-tracks' has no effect on drawing 1 of the set view"},
    };
    for (const BadAddress& bad : cases) {
        const PageSettings page = ReadPageAddress(bad.query);
        EXPECT_EQ(page.error, bad.error) << bad.query;
        // Every refusal leaves the defaults: side 204, set view, frames not given.
        EXPECT_EQ(page.settings.side, 204) << bad.query;
        EXPECT_EQ(page.settings.view, ExportView::Set) << bad.query;
        EXPECT_FALSE(page.framesGiven) << bad.query;
    }
}

// What the page writes into its address reads back as the same run.
TEST(PageAddressTest, AnAddressReadsBackAsTheSameRun) {
    const char* queries[] = {
        "?view=set&drawing=1&size=612&number=10&start=2.5",
        "?view=set&drawing=6&size=134&number=-3&options=real-tracks,high-depth&start=0.1",
        "?view=parquet&drawing=5&size=2160&number=25&options=alternate-colors,big-circle&seed=99",
        "?view=parquet&drawing=1&size=204&number=100&frames=40",
    };
    for (const char* query : queries) {
        const PageSettings page = ReadPageAddress(query);
        ASSERT_EQ(page.error, "") << query;
        // Exact equality needs each query in PageAddressOf's order (view, drawing, size, number,
        // options, seed or start, frames), with start in its shortest form and no seed of 1.
        EXPECT_EQ(PageAddressOf(page.settings, page.framesGiven), query);
    }
}

// An option the drawing grays stays out of the address: the link must read.
TEST(PageAddressTest, GrayedOptionsStayOutOfTheAddress) {
    ExportSettings settings = DefaultPageSettings().settings;
    settings.options = MODE_OPT_RADIO | MODE_OPT_A;
    // Neither option is enabled for the set view's first drawing, so both are dropped and no
    // options word is written; with them the address would give the error shown for real-tracks.
    EXPECT_EQ(PageAddressOf(settings, false), "?view=set&drawing=1&size=204&number=1&start=1");
    EXPECT_EQ(ReadPageAddress(PageAddressOf(settings, false)).error, "");
}

}  // namespace
}  // namespace kelvo
