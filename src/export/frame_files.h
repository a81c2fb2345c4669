#pragma once

// Where kelvo-export's frames go: numbered files in a folder, each written
// whole or not at all, or binary PPM pictures on a stream. The PNG encoding
// itself is the Qt shell's (main.cpp); everything else is here.
//
// Errors come back as one line of text without the program name; an empty
// string means success.

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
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

// A binary PPM (P6) picture of `side` x `side` pixels from top-down
// 0x??RRGGBB pixels: the header, then red, green and blue bytes row by row.
std::vector<char> EncodePpm(const std::uint32_t* pixels, int side);

// Writes frame `index` as PPM to `stream` and flushes it.
std::string WritePpmFrame(std::FILE* stream, const std::uint32_t* pixels, int side, int index);

// Encodes frames on helper threads while the caller draws the next ones, and
// writes them in their order on the caller's thread: the files, and what
// happens at a failure, are those of encoding and writing each frame at once.
// Frames go in with indexes 0, 1, 2, ...; a few are held at a time, so
// the caller waits when the encoders fall behind. With no helper (0 asked,
// or none the system would start) each frame is encoded by the caller.
class OrderedFrameWriter {
public:
    // The file's bytes of a frame; empty when the encoder fails.
    using Encode = std::function<std::vector<char>(const std::vector<std::uint32_t>& pixels,
                                                   int side)>;
    // Writes frame `index` (its bytes empty when the encoding failed);
    // returns an error, or "" on success.
    using Write = std::function<std::string(int index, const std::vector<char>& bytes)>;

    OrderedFrameWriter(int encoders, Encode encode, Write write);
    // Ends the helpers; frames not written by then are dropped.
    ~OrderedFrameWriter();
    OrderedFrameWriter(const OrderedFrameWriter&) = delete;
    OrderedFrameWriter& operator=(const OrderedFrameWriter&) = delete;

    // Takes a copy of the next frame's `side` x `side` pixels and writes every
    // frame whose encoding is done, in order. False once a write has failed:
    // no later frame is written, and Error() says why.
    bool Submit(const std::uint32_t* pixels, int side);
    // Waits for every frame taken and writes it; false when a write failed.
    bool Finish();
    const std::string& Error() const { return m_error; }
    int EncoderCount() const { return static_cast<int>(m_encoders.size()); }

private:
    struct Job {
        int index;
        int side;
        std::vector<std::uint32_t> pixels;
    };
    void EncoderLoop();
    // Writes the frames that are ready in order; with `wait`, first waits
    // until the next frame to write is ready. False after a failure.
    bool WriteReady(bool wait);

    Encode m_encode;
    Write m_write;
    std::vector<std::thread> m_encoders;
    std::mutex m_lock;
    std::condition_variable m_jobReady;
    std::condition_variable m_frameEncoded;
    std::deque<Job> m_jobs;
    std::map<int, std::vector<char>> m_encoded;
    bool m_quit = false;
    int m_submitted = 0;
    int m_written = 0;
    std::string m_error;
};

// One state of the progress bar: a carriage return, a bar `barWidth` wide and
// "done/total frames".
std::string ProgressLine(int done, int total, int barWidth);

}  // namespace kelvo
