#pragma once

// The engine's own random generator. The parquet drawings take their layout
// from it, and the render thread seeds it with the clock tick at each restart.
//
// It yields exactly the sequence of the GNU C library's default rand(): an
// additive feedback generator over 31 words with a separation of 3, its words
// seeded by multiplying by 16807 modulo 2^31 - 1, and its first 310 outputs
// dropped. Owning it keeps every frame the same on any C library (the
// WebAssembly build's generator differs), while the frames recorded so far
// stay as they were.
//
// Like rand(), there is one generator for the whole process; calls from
// several threads are serialised, so they never race (a drawing and a test
// thread still share its sequence, as they shared rand()'s).

namespace kelvo {

// The largest value NextRandom returns (2^31 - 1).
inline constexpr int kRandomMax = 2147483647;

// Restarts the sequence from `seed` (0 counts as 1), as srand() does.
void SeedRandom(unsigned seed);

// The next value of the sequence, 0 to kRandomMax, as rand() returns it. Before
// the first SeedRandom the sequence is the one of seed 1.
int NextRandom();

}  // namespace kelvo
