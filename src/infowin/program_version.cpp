#include "infowin/program_version.h"

#include <QByteArray>
#include <QResource>

#include "version/version_info.h"

// Q_INIT_RESOURCE declares and calls a function of the global namespace. A
// resource list compiled into a static library is dropped by the linker unless
// code that is linked registers it.
static void RegisterVersionBlockResource() { Q_INIT_RESOURCE(version_block); }

namespace kelvo {

std::span<const std::uint8_t> EmbeddedVersionBlock() {
    // Copied out once: the resource may be stored compressed.
    static const QByteArray bytes = [] {
        RegisterVersionBlockResource();
        return QResource(QStringLiteral(":/kelvo/version-block.bin")).uncompressedData();
    }();
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

void InstallEmbeddedVersionBlock() { SetProgramVersionBlock(EmbeddedVersionBlock()); }

}  // namespace kelvo
