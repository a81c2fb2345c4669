// The widget tests' main: an offscreen QApplication unless a platform is named,
// so the tests also run (and are listed at build time) without a display. The
// program's version block is installed as the program does at start-up.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "infowin/program_version.h"
#include "kelvo_resources.h"

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    kelvo::InitKelvoResources();
    kelvo::InstallEmbeddedVersionBlock();
    return RUN_ALL_TESTS();
}
