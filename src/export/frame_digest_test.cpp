// Frames that must never change: a digest of the first frames of all twelve
// drawings, with and without their menu options, at five picture sides up to
// the window's largest at scale 1. The digests were recorded before the engine
// learnt larger pictures; a change to any of these frames is a change users
// would see in a window they already know.
//
// Set frames are compared on every vector path this processor has (the large
// tracks frames on the one in use): the paths give the same pixels by design,
// so the recorded digest holds on any machine.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/mode.h"
#include "core/picture_sides.h"
#include "export/export_test_support.h"
#include "export/frame_export.h"
#include "render/set_kernel.h"
#include "tracks/track_memory.h"

namespace kelvo {
namespace {

struct DigestCase {
    ExportView view;
    int drawingIndex;  // 0 to 5
    bool withOptions;  // every option the window enables for the drawing
    int side;
    std::uint64_t digest;
};

// Every option the window's menu enables for the drawing.
std::uint32_t OptionsOf(ExportView view, int drawingIndex) {
    if (view == ExportView::Set) {
        if (drawingIndex < 3) return 0;
        return MODE_OPT_RADIO | MODE_OPT_A | MODE_OPT_B | (drawingIndex == 5 ? MODE_OPT_C : 0);
    }
    return MODE_OPT_RADIO | (drawingIndex >= 3 ? MODE_OPT_A | MODE_OPT_B | MODE_OPT_C : 0);
}

ExportSettings SettingsOf(const DigestCase& run) {
    ExportSettings settings;
    settings.view = run.view;
    settings.drawingIndex = run.drawingIndex;
    settings.side = run.side;
    settings.options = run.withOptions ? OptionsOf(run.view, run.drawingIndex) : 0;
    if (run.view == ExportView::Set) {
        // A real exponent and then a whole one: both ways of iterating. The
        // tracks drawings' frames are slow to draw; their first one is enough.
        settings.frames = run.drawingIndex >= 3 ? 1 : 2;
        settings.number = 2;
        settings.startExponent = 2.5;
    } else {
        // Drawings 4 to 6 change their loops over a few frames: a short change
        // length lets the first frames show rewiring.
        settings.frames = 8;
        settings.number = run.drawingIndex >= 3 ? 3 : 100;
        settings.seed = 4711;
    }
    return settings;
}

// FNV-1a over the side and the RGB pixels of every frame.
class FrameDigest {
public:
    void Add(std::uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8) {
            m_value ^= (word >> shift) & 0xFF;
            m_value *= 0x100000001B3ull;
        }
    }
    std::uint64_t Value() const { return m_value; }

private:
    std::uint64_t m_value = 0xCBF29CE484222325ull;
};

std::uint64_t DigestOfRun(const ExportSettings& settings) {
    FrameDigest digest;
    int frames = 0;
    const ExportEnd end = ExportFrames(settings, [&](const ShownFrame& frame) {
        digest.Add(static_cast<std::uint32_t>(frame.side));
        const std::size_t count = static_cast<std::size_t>(frame.side) * frame.side;
        for (std::size_t i = 0; i < count; ++i) digest.Add(frame.pixels[i] & 0xFFFFFF);
        ++frames;
        return true;
    });
    EXPECT_EQ(end, ExportEnd::Finished);
    EXPECT_EQ(frames, settings.frames);
    return digest.Value();
}

std::string NameOf(const DigestCase& run) {
    return std::string(run.view == ExportView::Set ? "Set" : "Parquet") +
           std::to_string(run.drawingIndex + 1) + (run.withOptions ? "Options" : "Plain") +
           std::to_string(run.side);
}

std::string Hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(value));
    return text;
}

// The vector paths of this processor (the reference path is a test aid that
// the window never uses).
std::vector<KernelPath> VectorPaths() {
    std::vector<KernelPath> paths;
    for (const KernelPath path : {KernelPath::Baseline, KernelPath::Avx2, KernelPath::Avx512}) {
        if (KernelPathSupported(path)) paths.push_back(path);
    }
    return paths;
}

class FrameDigestTest : public ::testing::TestWithParam<DigestCase> {};

TEST_P(FrameDigestTest, FramesAreAsRecorded) {
    const DigestCase& run = GetParam();
    const ExportSettings settings = SettingsOf(run);
    if (run.view == ExportView::Parquet) {
        // Memory for just this side, as kelvo-export reserves it, and then for
        // the largest side, as a window on a dense screen reserves it: the
        // track drawings' lists and canvas grow with it, their frames must not.
        ReleaseTrackWorkMemory();
        EXPECT_EQ(Hex(DigestOfRun(settings)), Hex(run.digest));
        ASSERT_EQ(SetUpTrackWorkMemory(kLargestPictureSide), 0);
        EXPECT_EQ(Hex(DigestOfRun(settings)), Hex(run.digest)) << "with the largest work memory";
        return;
    }
    // Every path at the small sides; the large tracks frames take long enough
    // on one path.
    const bool everyPath = run.drawingIndex < 3 || run.side <= 205;
    const KernelPath chosen = CurrentKernelPath();
    for (const KernelPath path : everyPath ? VectorPaths() : std::vector{chosen}) {
        ASSERT_TRUE(SetKernelPath(path));
        EXPECT_EQ(Hex(DigestOfRun(settings)), Hex(run.digest)) << KernelPathName(path);
    }
    SetKernelPath(chosen);
}

// Recorded from the engine as it drew pictures of at most 612 pixels a side.
#include "export/frame_digests.inc"

INSTANTIATE_TEST_SUITE_P(UpTo612, FrameDigestTest, ::testing::ValuesIn(kRecordedDigests),
                         [](const ::testing::TestParamInfo<DigestCase>& run) {
                             return NameOf(run.param);
                         });

}  // namespace
}  // namespace kelvo
