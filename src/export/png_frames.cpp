#include "export/png_frames.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <new>

namespace kelvo {

namespace {

// zlib's fastest level: the encoding, not the drawing, sets an export's pace,
// and level 1 costs about a third of the default level's time for files a
// few percent larger.
constexpr int kCompressionLevel = 1;

// Where libpng's allocations come from: a bump allocator over the work area.
// Nothing is given back before the encoding ends, and the whole area is used
// again by the next one.
struct WorkArea {
    unsigned char* base = nullptr;
    std::size_t size = 0;
    std::size_t used = 0;
    bool exhausted = false;
};

png_voidp AllocateFromWork(png_structp png, png_alloc_size_t bytes) {
    auto* work = static_cast<WorkArea*>(png_get_mem_ptr(png));
    constexpr std::size_t kAlignment = alignof(std::max_align_t);
    const std::size_t start = (work->used + kAlignment - 1) / kAlignment * kAlignment;
    if (start > work->size || work->size - start < bytes) {
        work->exhausted = true;
        return nullptr;  // libpng reports it as an error
    }
    work->used = start + bytes;
    return work->base + start;
}

void FreeIntoWork(png_structp, png_voidp) {}

// Where the file's bytes go.
struct Output {
    std::vector<char>* bytes = nullptr;
    bool outOfMemory = false;
};

// Grows `bytes` for `length` more; false when the memory is refused. No
// exception leaves it, since its callers are called from libpng, which is C.
bool MakeRoom(std::vector<char>& bytes, std::size_t length) {
    if (bytes.capacity() - bytes.size() >= length) return true;
    try {
        bytes.reserve(std::max(bytes.capacity() * 2, bytes.size() + length));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void WriteToOutput(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<Output*>(png_get_io_ptr(png));
    if (!MakeRoom(*output->bytes, length)) {
        output->outOfMemory = true;
        png_error(png, "no memory for the file's bytes");
    }
    // Within the room made above: no allocation, nothing thrown.
    output->bytes->insert(output->bytes->end(), data, data + length);
}

void FlushOutput(png_structp) {}

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng's error path: back to the setjmp in WriteRows.
[[noreturn]] void ReturnFromError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Writes the picture through `png`; false after a libpng error. Only
// trivially destructible objects live in this frame, as longjmp requires.
bool WriteRows(png_structp png, png_infop info, const std::uint32_t* pixels, int side) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    const auto width = static_cast<png_uint_32>(side);
    png_set_IHDR(png, info, width, width, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, kCompressionLevel);
    png_write_info(png, info);
    // A pixel 0xFFRRGGBB lies in memory as blue, green, red, then the byte
    // the file leaves out.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int row = 0; row < side; ++row) {
        const std::uint32_t* start = pixels + static_cast<std::size_t>(row) * width;
        png_write_row(png, reinterpret_cast<png_const_bytep>(start));
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

std::size_t PngSizeBound(int side) {
    const auto rows = static_cast<std::size_t>(side);
    const std::size_t raw = rows * (3 * rows + 1);
    // zlib adds at most 5 bytes to each stored block of up to 64 KiB and a
    // few bytes of its own; libpng cuts the data into chunks of 8 KiB with 12
    // bytes of framing each. raw / 256 covers both with room to spare, and
    // 4 KiB the signature, the header and the end.
    return raw + raw / 256 + 4096;
}

std::size_t PngWorkBytes(int side) {
    // zlib's window, hash chains and pending buffer at the default memory
    // level and libpng's state with its 8 KiB output buffer take about
    // 270 KiB; libpng adds a few rows (the current and previous one and its
    // filter trials) of up to four bytes a pixel. Both with ample room.
    const std::size_t row = 4 * static_cast<std::size_t>(side) + 16;
    return 512 * 1024 + 8 * row;
}

Encoding EncodePng(const std::uint32_t* pixels, int side, std::vector<char>& bytes,
                   std::vector<unsigned char>& work) {
    WorkArea area{work.data(), work.size(), 0, false};
    Output output{&bytes, false};
    png_structp png =
        png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, ReturnFromError, IgnoreWarning,
                                  &area, AllocateFromWork, FreeIntoWork);
    if (png == nullptr) return area.exhausted ? Encoding::NoMemory : Encoding::Failed;
    png_infop info = png_create_info_struct(png);
    bool written = false;
    if (info != nullptr) {
        png_set_write_fn(png, &output, WriteToOutput, FlushOutput);
        written = WriteRows(png, info, pixels, side);
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (written) return Encoding::Done;
    return area.exhausted || output.outOfMemory || info == nullptr ? Encoding::NoMemory
                                                                     : Encoding::Failed;
}

}  // namespace kelvo
