#include "app/kelvo_app.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "app/kelvo_dialog.h"
#include "infowin/info_boxes.h"
#include "infowin/program_version.h"
#include "kelvo_resources.h"

namespace kelvo {

namespace {

// The code with which the dialog ends when start-up failed.
constexpr int kStartUpFailed = -1;

}  // namespace

bool CKelvoApp::InitInstance() {
    m_exitCode = EXIT_SUCCESS;
    try {
        InitKelvoResources();
        InstallEmbeddedVersionBlock();
        // Before the dialog reserves its large blocks: the box that reports a
        // refused reservation then needs no memory for its icon.
        PrepareErrorBox();
        auto dialog = std::make_unique<CKelvoDlg>();
        if (dialog->DoModal() == kStartUpFailed) m_exitCode = EXIT_FAILURE;
        // The dialog has ended its render thread in done(); destroying it frees the rest.
        dialog.reset();
    } catch (const std::bad_alloc&) {
        // Memory ran out where no box could be shown any more.
        WriteErrorLine(kNoMemoryMessage);
        m_exitCode = EXIT_FAILURE;
    }
    return false;
}

}  // namespace kelvo
