#pragma once

#include <cstdint>

namespace kelvo {

// Status reports of the render thread to the window (posted, never sent).
inline constexpr std::uint32_t WM_RENDER_STATUS = 0x410;  // the private window message
inline constexpr std::uint32_t RS_STATE =
    256;  // param: 0x10000000 first idle, 0x100 idle, 0x200 running
inline constexpr std::uint32_t RS_NUMBER =
    512;  // param: a number for the edit box; refresh the caption
inline constexpr std::uint32_t RS_CAPTION = 1024;  // refresh the caption

inline constexpr std::int32_t RS_STATE_FIRST_IDLE = 0x10000000;
inline constexpr std::int32_t RS_STATE_IDLE = 0x100;
inline constexpr std::int32_t RS_STATE_RUNNING = 0x200;

// Where the render thread posts its reports. Implementations must be safe to
// call from the render thread and must not block on the window thread.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void PostRenderStatus(std::uint32_t code, std::int32_t param) = 0;
};

}  // namespace kelvo
