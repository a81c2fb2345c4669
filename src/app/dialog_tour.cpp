// The demonstration tour carried out in the dialog: the tour's table
// (DemoScript) says what to do at each timer tick and status code, and the
// dialog does it through its own handlers, as a user's clicks would.

#include <cstdint>

#include "app/kelvo_dialog.h"
#include "core/mode.h"
#include "core/render_link.h"
#include "model/system_menu.h"

namespace kelvo {

void CKelvoDlg::DemoTick() { CarryOut(TickCommands()); }

void CKelvoDlg::DemoEvent(int code) { CarryOut(EventCommands(code)); }

void CKelvoDlg::CarryOut(const DemoCommands& commands) {
    for (const DemoCommand& command : commands) {
        switch (command.action) {
            case DemoAction::GrowWindow:
                GrowWindow();
                break;
            case DemoAction::RestartDrawing:
                g_restartDrawing = -1;
                break;
            case DemoAction::Go:
                Go();
                break;
            case DemoAction::NextDrawing:
                NextDrawing();
                break;
            case DemoAction::ResetOrSkip:
                ResetOrSkip();
                break;
            case DemoAction::ClockToggle:
                ClockToggle();
                break;
            case DemoAction::StopIfRunning:
                if (m_running == 1) StopRendering();
                break;
            case DemoAction::SetNumber:
                SetNumber(command.argument);
                break;
            case DemoAction::SetModeBits:
                // The mode word only: no options request, no menu marks.
                SetModeBits(static_cast<std::uint32_t>(command.argument));
                break;
            case DemoAction::ClearModeBits:
                ClearModeBits(static_cast<std::uint32_t>(command.argument));
                break;
            case DemoAction::ParquetView:
                OnSysCommand(CMD_PARQUET_VIEW);
                break;
            case DemoAction::OnStop:
                OnStop();
                break;
        }
    }
}

void CKelvoDlg::GrowWindow() {
    constexpr int kGrowth = 150;
    resize(width() + kGrowth, height() + kGrowth);
    // Under a window manager the X server takes the new size a little later;
    // the geometry check then brings the picture along as for a drag.
    m_geometryRetries = 0;
    m_geometryCheck.start();
    update();
}

}  // namespace kelvo
