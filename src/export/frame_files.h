#pragma once

// Where kelvo-export's frames go: numbered files in a folder, each written
// whole or not at all, or binary PPM pictures on a stream. The PNG encoding
// itself is the Qt shell's (main.cpp); everything else is here.
//
// Errors come back as one line of text without the program name; an empty
// string means success.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvo {

// "frame-" and the index zero-padded to the digits of frameCount - 1, then
// `extension` (".png"): frame-07.png for index 7 of 100 frames.
std::string FrameFileName(int index, int frameCount, const std::string& extension);

// Checks that `folder` exists, is a folder and may be written to.
std::string CheckOutputFolder(const std::string& folder);

// Writes `bytes` to folder/name through a hidden temporary file in the same
// folder that is renamed into place, so that folder/name is either the old
// file or the whole new one. The temporary file is always a new file under a
// name of its own (".NAME.RANDOM.part"): an existing file or link of that name
// is never opened, so another user of a shared folder cannot have a file
// written through a planted link, and two exports into one folder never share
// one. It gets the mode a new file gets (0644 under the umask). On failure the
// temporary file is removed and the error names the frame `index` and the
// file.
std::string WriteFrameFile(const std::string& folder, const std::string& name, int index,
                           const std::vector<char>& bytes);

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary file that
// WriteFrameFile is writing on the calling thread, then end the program as the
// signal would have (its exit status names the signal). A signal that was
// ignored when this is called stays ignored. Call it once, from the thread
// that writes the frames; a signal that another thread takes is passed on to
// that thread.
void RemoveTemporaryFileOnInterrupt();

// For kelvo-export's own tests only: `hook` is called with the temporary
// file's path once it is complete and closed, just before it is renamed into
// place (null: no hook).
using BeforeRenameHook = void (*)(const char* temporaryPath);
void SetBeforeRenameHook(BeforeRenameHook hook);

// The bytes of a binary PPM (P6) picture of `side` x `side` pixels: its
// header and three bytes a pixel.
std::size_t PpmSize(int side);

// A binary PPM (P6) picture of `side` x `side` pixels from top-down
// 0x??RRGGBB pixels: the header, then red, green and blue bytes row by row.
// The picture replaces what `bytes` held; a vector with PpmSize(side) bytes
// of room takes it without allocating.
void EncodePpm(const std::uint32_t* pixels, int side, std::vector<char>& bytes);
std::vector<char> EncodePpm(const std::uint32_t* pixels, int side);

// Writes frame `index` as PPM to `stream` and flushes it, encoding it in
// `buffer` (reserve PpmSize(side) bytes in it before the first frame, so that
// no frame allocates).
std::string WritePpmFrame(std::FILE* stream, const std::uint32_t* pixels, int side, int index,
                          std::vector<char>& buffer);

// How an encoding went.
enum class Encoding {
    Done,      // the file's bytes are complete
    Failed,    // the encoder refused the picture
    NoMemory,  // the bytes did not fit and more memory was refused
};

// Encodes frames on helper threads while the caller draws the next ones, and
// writes them in their order on the caller's thread: the files, and what
// happens at a failure, are those of encoding and writing each frame at once.
// Frames go in with indexes 0, 1, 2, ...; a few are held at a time, so
// the caller waits when the encoders fall behind. With no helper (0 asked,
// or none the system would start) each frame is encoded by the caller.
//
// The memory for every frame held at once (its pixels and its file's bytes)
// is reserved before the first frame and used again frame after frame, so
// that an export either gets all of it at the start or stops there.
class OrderedFrameWriter {
public:
    // Puts the file's bytes of a picture of `side` x `side` pixels into
    // `bytes`, which holds room for them (see Reserve) and nothing else,
    // using `work` as its working memory. Must not throw.
    using Encode = std::function<Encoding(const std::uint32_t* pixels, int side,
                                          std::vector<char>& bytes,
                                          std::vector<unsigned char>& work)>;
    // Writes frame `index` (its bytes empty when the encoder failed);
    // returns an error, or "" on success.
    using Write = std::function<std::string(int index, const std::vector<char>& bytes)>;

    OrderedFrameWriter(int encoders, Encode encode, Write write);
    // Ends the helpers; frames not written by then are dropped.
    ~OrderedFrameWriter();
    OrderedFrameWriter(const OrderedFrameWriter&) = delete;
    OrderedFrameWriter& operator=(const OrderedFrameWriter&) = delete;

    // Reserves, for every frame held at once, a copy of `side` x `side`
    // pixels, room for `encodedBytes` of its file and `workBytes` of working
    // memory for its encoder. False, with nothing kept, when the memory is
    // refused. Call it once, before the first frame.
    bool Reserve(int side, std::size_t encodedBytes, std::size_t workBytes);

    // Takes a copy of the next frame's `side` x `side` pixels (as reserved)
    // and writes every frame whose encoding is done, in order. False once a
    // write has failed or memory ran out: no later frame is written, and
    // Error() says why.
    bool Submit(const std::uint32_t* pixels, int side);
    // Waits for every frame taken and writes it; false when a write failed or
    // memory ran out.
    bool Finish();
    const std::string& Error() const { return m_error; }
    // True when the export stopped because an encoder ran out of memory.
    bool OutOfMemory() const { return m_outOfMemory; }
    int EncoderCount() const { return static_cast<int>(m_encoders.size()); }

private:
    // One frame's memory, used again for frame after frame.
    struct Slot {
        enum class State { Free, Waiting, Encoding, Encoded };
        State state = State::Free;
        int index = -1;
        int side = 0;
        Encoding result = Encoding::Done;
        std::vector<std::uint32_t> pixels;
        std::vector<char> bytes;
        std::vector<unsigned char> work;
    };
    void EncoderLoop();
    // Encodes the slot's pixels into its bytes.
    Encoding EncodeSlot(Slot& slot);
    // The waiting slot of the lowest frame index, or null.
    Slot* NextWaiting();
    // The slot of the frame to write next once it is encoded, or null.
    Slot* NextToWrite();
    // Writes the slot's frame (or records why it cannot be written) and frees
    // the slot; false after a failure.
    bool WriteSlot(Slot& slot);
    // Writes the frames that are ready in order; with `wait`, first waits
    // until the next frame to write is ready. False after a failure.
    bool WriteReady(bool wait);
    int HeldFrames() const;

    Encode m_encode;
    Write m_write;
    std::vector<std::thread> m_encoders;
    std::mutex m_lock;
    std::condition_variable m_jobReady;
    std::condition_variable m_frameEncoded;
    std::vector<Slot> m_slots;
    bool m_quit = false;
    int m_submitted = 0;
    int m_written = 0;
    std::string m_error;
    bool m_outOfMemory = false;
};

// One state of the progress bar: a carriage return, a bar `barWidth` wide and
// "done/total frames".
std::string ProgressLine(int done, int total, int barWidth);

}  // namespace kelvo
