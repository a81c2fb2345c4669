#pragma once

// kelvo-export's PNG encoding, with libpng. Everything an encoding needs is
// given to it: the file's bytes go into a vector whose room was reserved
// before the first frame, and libpng and its compressor take their working
// memory from a fixed work area, so that encoding a frame allocates nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/frame_files.h"

namespace kelvo {

// Room enough for the PNG file of any picture of `side` x `side` pixels: the
// rows as they go to the compressor (three bytes a pixel and a filter byte a
// row), what the compressor adds to bytes it cannot shrink, the file's chunk
// framing and its fixed chunks.
std::size_t PngSizeBound(int side);

// Working memory enough for libpng and zlib to encode a picture of `side` x
// `side` pixels.
std::size_t PngWorkBytes(int side);

// Appends the PNG file of `side` x `side` top-down 0xFFRRGGBB pixels to
// `bytes`, with zlib's fastest level. libpng's and zlib's memory comes from
// `work` (its whole size is used). NoMemory when the file outgrows the room
// of `bytes` and more cannot be had, or when `work` is too small. Does not
// throw; may be called on any thread.
Encoding EncodePng(const std::uint32_t* pixels, int side, std::vector<char>& bytes,
                   std::vector<unsigned char>& work);

}  // namespace kelvo
