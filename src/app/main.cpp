#include <QApplication>
#include <cstddef>

#include "app/kelvo_app.h"
#include "platform/page_allocation.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // A test hook for the start-up failure on a real desktop: with
    // KELVO_TEST_REFUSE_MEMORY=1 every block the program reserves is refused,
    // as when memory has run out. The program reads no other setting.
    if (qEnvironmentVariableIntValue("KELVO_TEST_REFUSE_MEMORY") == 1) {
        kelvo::SetPageAllocationGate([](std::size_t) { return false; });
    }
    kelvo::CKelvoApp app;
    app.InitInstance();
    return app.ExitCode();
}
