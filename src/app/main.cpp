#include <QApplication>

#include "app/kelvo_app.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    kelvo::CKelvoApp app;
    app.InitInstance();
    return 0;
}
