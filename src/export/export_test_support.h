#pragma once

// The reference for kelvo-export's frames: the real render thread runs the
// drawing as the window runs it (select, go, the clock moving), and every
// presentation and status report it makes is recorded in order. The frames
// the window shows are then rebuilt from the recording alone: the picture
// after all presentations up to the end of frame k.
//
// Rules for users: test sources only; no render thread may be running.

#include <cstdint>
#include <vector>

#include "export/export_arguments.h"

namespace kelvo::export_test {

// A frame as RGB pixels (0x00RRGGBB), top row first.
using Frame = std::vector<std::uint32_t>;

// The first settings.frames frames the window shows for a run of the real
// render thread started as `settings` says: the drawing selected, the number
// and options set, the start exponent shown, the clock at settings.seed, go.
std::vector<Frame> WindowFramesFromRenderThread(const ExportSettings& settings);

}  // namespace kelvo::export_test
