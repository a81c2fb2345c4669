#include "web/page_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/mode.h"
#include "export/frame_export.h"
#include "model/system_menu.h"

namespace kelvo {
namespace {

// The page's engine thread in small: the test thread carries the commands and
// takes the render thread's reports, and ticks the clock while it waits.
class PageDialogTest : public ::testing::Test {
protected:
    void TearDown() override { m_dialog.Exit(); }

    void Start(const std::string& query) {
        m_dialog.onStatus = [this](std::uint32_t code, std::int32_t param) {
            std::lock_guard guard(m_lock);
            m_reports.emplace_back(code, param);
        };
        ASSERT_TRUE(m_dialog.Start(ReadPageAddress(query), 1.0));
    }

    // Handles reports and ticks the clock until `done` holds of the state
    // (10 s at most).
    template <typename Done>
    bool WaitFor(Done done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::uint32_t tick = 0;
        for (;;) {
            std::deque<std::pair<std::uint32_t, std::int32_t>> reports;
            {
                std::lock_guard guard(m_lock);
                reports.swap(m_reports);
            }
            for (const auto& [code, value] : reports) m_dialog.HandleStatus(code, value);
            if (done(m_dialog.StateJson())) return true;
            if (std::chrono::steady_clock::now() > limit) return false;
            tick += 25;
            m_dialog.Tick(tick);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    static bool Has(const std::string& state, const std::string& part) {
        return state.find(part) != std::string::npos;
    }

    PageDialog m_dialog;
    std::mutex m_lock;
    std::deque<std::pair<std::uint32_t, std::int32_t>> m_reports;
};

// frames=N shows kelvo-export's last frame for the same words.
TEST_F(PageDialogTest, FramesRunShowsTheExportsLastFrame) {
    for (const char* query : {"?view=set&drawing=2&size=134&number=4&start=2.5&frames=3",
                              "?view=parquet&drawing=3&size=134&seed=9&frames=5"}) {
        SCOPED_TRACE(query);
        const PageSettings page = ReadPageAddress(query);
        ASSERT_EQ(page.error, "");
        std::vector<std::uint32_t> last;
        ASSERT_EQ(ExportFrames(page.settings,
                               [&](const ShownFrame& frame) {
                                   last.assign(frame.pixels,
                                               frame.pixels + frame.side * frame.side);
                                   return true;
                               }),
                  ExportEnd::Finished);

        PageDialog dialog;
        ASSERT_TRUE(dialog.Start(page, 1.0));
        int side = 0;
        EXPECT_EQ(dialog.Picture().Pixels(side), last);
        EXPECT_EQ(side, 134);
        EXPECT_TRUE(Has(dialog.StateJson(), "\"exportShown\":" + std::to_string(page.settings.frames)));
        dialog.Exit();
    }
}

TEST_F(PageDialogTest, GoAndStopFollowTheWindowsControls) {
    Start("?view=set&drawing=1&size=134&number=50");
    ASSERT_TRUE(WaitFor([](const std::string& s) { return Has(s, "\"goEnabled\":true"); }));
    m_dialog.Carry(PageCommand::Go, 0, "");
    std::string state = m_dialog.StateJson();
    // The controls follow at once, not when the running report arrives.
    EXPECT_TRUE(Has(state, "\"running\":true"));
    EXPECT_TRUE(Has(state, "\"nextEnabled\":false"));
    EXPECT_TRUE(Has(state, "\"stopEnabled\":true"));
    // The caption follows the frames: the exponent moves on from 1 by 1/50.
    ASSERT_TRUE(WaitFor([](const std::string& s) { return Has(s, "\"caption\":\"Kelvo 1.02"); }));
    m_dialog.Carry(PageCommand::Stop, 0, "");
    state = m_dialog.StateJson();
    EXPECT_TRUE(Has(state, "\"running\":false"));
    EXPECT_TRUE(Has(state, "\"goEnabled\":true"));
    // The address carries the exponent where the run stopped.
    EXPECT_FALSE(Has(state, "&start=1\"")) << state;
    EXPECT_TRUE(Has(state, "&start=1.")) << state;
}

TEST_F(PageDialogTest, NumberMenuAndDrawingCommandsChangeTheState) {
    Start("");
    ASSERT_TRUE(WaitFor([](const std::string& s) { return Has(s, "\"goEnabled\":true"); }));
    // An unaccepted number disables go; an accepted one enables it again.
    m_dialog.Carry(PageCommand::NumberEdited, 0, "0");
    EXPECT_TRUE(Has(m_dialog.StateJson(), "\"goEnabled\":false"));
    m_dialog.Carry(PageCommand::NumberEdited, 0, "12");
    EXPECT_TRUE(Has(m_dialog.StateJson(), "\"goEnabled\":true"));
    EXPECT_TRUE(Has(m_dialog.StateJson(), "&number=12&"));

    // The options of the set view's first drawing are grayed; its fourth
    // drawing enables them.
    m_dialog.Carry(PageCommand::MenuCommand, CMD_OPT_SECOND_RADIO, "");
    EXPECT_FALSE(m_dialog.HasMode(MODE_OPT_RADIO));
    for (int step = 0; step < 3; ++step) m_dialog.Carry(PageCommand::NextDrawing, 0, "");
    EXPECT_TRUE(Has(m_dialog.StateJson(), "\"drawing\":3"));
    m_dialog.Carry(PageCommand::MenuCommand, CMD_OPT_SECOND_RADIO, "");
    EXPECT_TRUE(m_dialog.HasMode(MODE_OPT_RADIO));
    EXPECT_TRUE(Has(m_dialog.StateJson(), "options=real-tracks"));

    // The view switch: the parquet view's labels and numbers.
    m_dialog.Carry(PageCommand::MenuCommand, CMD_PARQUET_VIEW, "");
    const std::string state = m_dialog.StateJson();
    EXPECT_TRUE(Has(state, "\"parquet\":true"));
    EXPECT_TRUE(Has(state, "\"number\":\"100\""));
    EXPECT_TRUE(Has(state, "?view=parquet&drawing=1&"));
    EXPECT_FALSE(m_dialog.HasMode(MODE_OPT_RADIO));
}

}  // namespace
}  // namespace kelvo
