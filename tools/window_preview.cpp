// Shows the start-up error box on a real display: runs the program's main
// dialog with every page allocation refused, so that start-up fails as it does
// when the system has no memory to give. For looking at the box (and taking
// screenshots of it) under a window manager; it is not part of the program.
#include <QApplication>

#include "app/kelvo_app.h"
#include "platform/page_allocation.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    kelvo::SetPageAllocationGate([](std::size_t) { return false; });
    kelvo::CKelvoApp app;
    app.InitInstance();
    return 0;
}
