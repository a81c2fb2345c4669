#pragma once

// What the parquet drawings carry from one run to the next. The soft tracks'
// noise and bubbles (parquet/soft_look.h) live on across starts, as in the
// window, where a new run continues the noise of the one before; every other
// drawing sets its state up afresh at its start.
//
// Rules for callers: render thread only, or with no render thread running.

namespace kelvo {

// Puts the state the parquet drawings carry between runs back as it is when
// the program starts, so that the next run begins like the program's first.
void ForgetParquetHistory();

}  // namespace kelvo
