#pragma once

// Where kelvo-export's frames go: numbered files in a folder, each written
// whole or not at all, or binary PPM pictures on a stream. The PNG encoding
// itself is the Qt shell's (main.cpp); everything else is here.
//
// Errors come back as one line of text without the program name; an empty
// string means success.

#include <cstdint>
#include <cstdio>
#include <string>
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

// One state of the progress bar: a carriage return, a bar `barWidth` wide and
// "done/total frames".
std::string ProgressLine(int done, int total, int barWidth);

}  // namespace kelvo
