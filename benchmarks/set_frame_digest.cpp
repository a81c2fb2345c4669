// kelvo_set_digest: prints a digest of runs of set frames, one line per kernel
// path, drawing, options, picture size and exponent sequence, so that a change
// to the renderer's speed can be checked to leave every frame bit for bit as
// it was: run it before and after, and compare the output. Paths the
// processor lacks are left out. Frames follow each other on one picture as in
// a run (the tracks drawings carry their picture over), with the row pool at
// its automatic size.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/dialog_state.h"
#include "core/mode.h"
#include "core/render_link.h"
#include "render/row_pool.h"
#include "render/set_kernel.h"
#include "render/set_renderer.h"

namespace kelvo {
namespace {

struct Sequence {
    double start;
    std::int32_t number;
    std::int32_t frames;
};

// Whole exponents from -3 up (0 included), real steps of a tenth, and steps
// of a quarter that pass through 3.
constexpr Sequence kSequences[] = {{-3.0, 1, 8}, {1.0, 10, 8}, {2.5, 4, 3}};
constexpr std::uint32_t kOptionSets[] = {0, MODE_OPT_RADIO | MODE_OPT_B,
                                         MODE_OPT_A | MODE_OPT_C};
constexpr int kSides[] = {134, 205};

std::uint64_t Digest(const std::uint32_t* pixels, int count, std::uint64_t hash) {
    for (int i = 0; i < count; ++i) {
        hash ^= pixels[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

}  // namespace
}  // namespace kelvo

int main() {
    using namespace kelvo;
    DialogState dialog;
    if (dialog.ReserveFrameBuffer(MAX_PICTURE * MAX_PICTURE) != 0) return 1;
    ResetRenderLink();
    g_request = 0;
    for (const KernelPath path :
         {KernelPath::Reference, KernelPath::Baseline, KernelPath::Avx2, KernelPath::Avx512}) {
        if (!SetKernelPath(path)) continue;
        for (std::uint32_t drawing = 0; drawing < 6; ++drawing) {
            for (const std::uint32_t options : kOptionSets) {
                if (drawing < 3 && options != 0) continue;
                for (const int side : kSides) {
                    for (const Sequence& sequence : kSequences) {
                        dialog.ResizePicture(side, side);
                        dialog.m_mode = drawing | KindOfDrawing(drawing) | options;
                        dialog.m_number = sequence.number;
                        const int area = side * side;
                        for (int i = 0; i < area; ++i) {
                            g_pixels[i] = SetBackgroundColor(static_cast<std::int32_t>(drawing));
                        }
                        std::uint64_t hash = 0xCBF29CE484222325ull;
                        for (std::int32_t frame = 0; frame < sequence.frames; ++frame) {
                            DrawSetFrame(dialog, frame, sequence.start, FramePacing::Unpaced);
                            hash = Digest(g_pixels, area, hash);
                        }
                        std::printf("%-9s drawing %u options %05x side %d start %g number %d: %016llx\n",
                                    KernelPathName(path), drawing, options >> 12, side,
                                    sequence.start, sequence.number,
                                    static_cast<unsigned long long>(hash));
                    }
                }
            }
        }
    }
    EndRowHelpers();
    return 0;
}
