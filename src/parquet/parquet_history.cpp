/*
 * Resets the noise state and the bubbles, with their seed, to program-start values.
 */
#include "parquet/parquet_history.h"

#include "parquet/soft_look.h"

namespace kelvo {

void ForgetParquetHistory() {
    g_noiseIndex = 0;
    g_noiseSeedA = 0;
    g_noiseSeedB = 0;
    g_noiseLevel = kNoiseLevelAtStart;
    ClearBubbles();
    g_bubbleSeed = kBubbleSeedAtStart;
}

}  // namespace kelvo
