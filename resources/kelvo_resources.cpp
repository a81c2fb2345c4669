#include "kelvo_resources.h"

#include <QFile>

// Q_INIT_RESOURCE declares and calls a function of the global namespace, so it must be used
// outside namespace kelvo.
static void RegisterKelvoResourceList() { Q_INIT_RESOURCE(kelvo); }

namespace kelvo {

void InitKelvoResources() {
    // A function-local static is initialised exactly once, also when threads race to it.
    static const bool registered = [] {
        RegisterKelvoResourceList();
        return true;
    }();
    (void)registered;
}

QString IconResource(int id) {
    InitKelvoResources();
    return QStringLiteral(":/kelvo/icon-%1.png").arg(id);
}

QString SmallIconResource(int id) {
    InitKelvoResources();
    return QStringLiteral(":/kelvo/icon-%1-16.png").arg(id);
}

QString ErrorIconResource() {
    InitKelvoResources();
    return QStringLiteral(":/kelvo/icon-error.png");
}

QString BitmapResource(int id) {
    InitKelvoResources();
    return QStringLiteral(":/kelvo/bitmap-%1.png").arg(id);
}

QString PhotographResource() {
    InitKelvoResources();
    return QStringLiteral(":/kelvo/photograph.png");
}

QString StringResource(int id) {
    InitKelvoResources();
    QFile file(QStringLiteral(":/kelvo/string-%1.txt").arg(id));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

QIcon ApplicationIcon() {
    QIcon icon;
    icon.addFile(IconResource(128), QSize(32, 32));
    icon.addFile(SmallIconResource(128), QSize(16, 16));
    return icon;
}

}  // namespace kelvo
