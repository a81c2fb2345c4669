#include "app/kelvo_app.h"

#include <memory>

#include "app/kelvo_dialog.h"
#include "infowin/program_version.h"
#include "kelvo_resources.h"

namespace kelvo {

bool CKelvoApp::InitInstance() {
    InitKelvoResources();
    InstallEmbeddedVersionBlock();
    auto dialog = std::make_unique<CKelvoDlg>();
    dialog->DoModal();
    // The dialog has ended its render thread in done(); destroying it frees the rest.
    dialog.reset();
    return false;
}

}  // namespace kelvo
