#pragma once

#include <cstdint>

namespace kelvo {

// The dialog's mode word holds every choice of the user. The window thread
// writes it; the render thread reads it and only ever sets MODE_PICTURE_HELD.
// Every change is one atomic read-modify-write of the whole word.
inline constexpr std::uint32_t MODE_INDEX = 0x7;            // drawing 0..5 of the view
inline constexpr std::uint32_t MODE_KIND = 0x70;            // 0x00, 0x10, 0x30 or 0x50
inline constexpr std::uint32_t MODE_BAD_NUMBER = 0x100;     // edit text is not accepted
inline constexpr std::uint32_t MODE_SLOW = 0x800;           // 100 ms frame interval
inline constexpr std::uint32_t MODE_READY = 0x1000;         // start-up has finished
inline constexpr std::uint32_t MODE_PICTURE_HELD = 0x2000;  // the picture holds a drawing
inline constexpr std::uint32_t MODE_SIZE_LIMIT = 0x4000;    // the picture cannot grow
inline constexpr std::uint32_t MODE_OPT_RADIO = 0x10000;    // second radio option chosen
inline constexpr std::uint32_t MODE_OPT_A = 0x20000;        // check item 800 unchecked
inline constexpr std::uint32_t MODE_OPT_B = 0x40000;        // check item 816 unchecked
inline constexpr std::uint32_t MODE_OPT_C = 0x80000;        // check item 832 unchecked
inline constexpr std::uint32_t MODE_PARQUET = 0x200000;     // parquet view; clear: set view

// Kind bits of MODE_KIND as readers test them.
inline constexpr std::uint32_t MODE_KIND_TRACKS = 0x10;  // drawings 3 to 5
inline constexpr std::uint32_t MODE_KIND_DASH = 0x20;    // drawing 4
inline constexpr std::uint32_t MODE_KIND_SOFT = 0x40;    // drawing 5

// The four option bits together; a view switch clears them.
inline constexpr std::uint32_t MODE_OPTIONS = MODE_OPT_RADIO | MODE_OPT_A | MODE_OPT_B | MODE_OPT_C;

// The kind code of drawing `index` (0..5).
constexpr std::uint32_t KindOfDrawing(std::uint32_t index) {
    constexpr std::uint32_t kKinds[6] = {0x00, 0x00, 0x00, 0x10, 0x30, 0x50};
    return index < 6 ? kKinds[index] : 0;
}

}  // namespace kelvo
