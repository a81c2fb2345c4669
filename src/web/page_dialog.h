#pragma once

// The window's dialog as the browser page has it: the same commands (next
// drawing, go, stop, reset or skip, the number, the clock, the view switch
// and the menu's options), carried out on the engine's render thread through
// the same protocol, with the same names, tips and grayed items. The page
// itself (web/) only shows this state and sends commands.
//
// A run asked for with frames=N is made the way kelvo-export makes it (the
// export's restart, frames and presentations, on this object's thread) and
// stops after its last frame; the render thread starts once it has ended.
//
// Rules for callers:
// - Every member except PagePicture's, Post, PostStatus and Snapshot runs on
//   one thread, the page's engine thread (web_main.cpp), which also calls
//   Tick every 25 ms.
// - At most one PageDialog exists, and no other render thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/dialog_state.h"
#include "core/presenter.h"
#include "core/render_status.h"
#include "model/menu_model.h"
#include "render/window_side.h"
#include "web/page_address.h"

namespace kelvo {

// The picture the page shows: top-down rows of 0xFFRRGGBB pixels, and whether
// it changed since the page last took it.
class PagePicture final : public Presenter {
public:
    // A black picture of side x side standing at `rect` of the client area.
    void Reset(const PictureRect& rect, int side);
    void PresentRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount,
                     int destLeft, int destTop) override;
    // Moves the picture to `rect` of the client area and keeps what it shows.
    void Place(const PictureRect& rect);
    // Replaces the whole picture by a frame of the same side (top row first).
    void ShowFrame(const std::uint32_t* pixels, int side);

    // When the picture changed since the last call: writes it as RGBA bytes
    // (the canvas's order) into `bytes` and returns its side; 0 otherwise.
    int TakeChanged(std::vector<std::uint8_t>& bytes);
    // The picture as it stands (top row first, 0xFFRRGGBB) and its side.
    std::vector<std::uint32_t> Pixels(int& side) const;
    int Side() const;

private:
    mutable std::mutex m_lock;
    PictureRect m_rect;
    int m_side = 0;
    std::vector<std::uint32_t> m_pixels;
    bool m_changed = false;
};

// The page's commands, with their argument.
enum class PageCommand {
    Go,
    Stop,
    NextDrawing,
    ResetOrSkip,
    ClockToggle,
    NumberEdited,  // text: what the number box holds now
    NumberLeft,    // the box lost the focus: it shows the number in effect again
    MenuCommand,   // value: a view or option command of the menu
    Resize,        // value: the picture's side in page pixels (134 to 2160)
};

class PageDialog final : public DialogState, public StatusSink {
public:
    PageDialog() = default;
    PageDialog(const PageDialog&) = delete;
    PageDialog& operator=(const PageDialog&) = delete;
    ~PageDialog() override;

    // Reserves the memory for the engine's largest picture, selects what
    // `page` asks for and shows it at `devicePixelRatio` device pixels per
    // page pixel; with page.framesGiven, first makes that run's frames. Then
    // starts the render thread. False when memory or the thread was refused.
    bool Start(const PageSettings& page, double devicePixelRatio);
    void Carry(PageCommand command, int value, const std::string& text);
    // A status report of the render thread, taken on this object's thread.
    void HandleStatus(std::uint32_t code, std::int32_t value);
    void Tick(std::uint32_t nowMs) { PublishTick(nowMs); }
    // Stops a run and ends the render thread.
    void Exit();

    // StatusSink, called on the render thread: hands the report to `onStatus`.
    void PostRenderStatus(std::uint32_t code, std::int32_t param) override;
    std::function<void(std::uint32_t code, std::int32_t param)> onStatus;
    // Called on this object's thread after each frame of a frames=N run;
    // returns false to end the run there (the page's stop).
    std::function<bool()> onExportFrame;

    // The page's view of the dialog, as one JSON object.
    std::string StateJson() const;
    PagePicture& Picture() { return m_picture; }

private:
    void SelectDrawing(int index);
    void SwitchView(int command);
    void ApplyMenuCommand(int command);
    void Go();
    void StopRun();
    void ResetOrSkip();
    void ClockToggle();
    void NumberEdited(const std::string& text);
    void FollowNumberAcceptance();
    void ShowNumber(int number);
    void Resize(int pageSide);
    void RunExport(const ExportSettings& settings);
    // The address of what is selected now.
    std::string Address() const;

    PagePicture m_picture;
    RenderThread m_thread;
    MenuModel m_menu;
    bool m_running = false;
    bool m_goEnabled = false;   // go waits for the thread's first idle report
    bool m_resetEnabled = true;
    std::string m_numberText = "1";
    int m_pageSide = 204;
    std::uint32_t m_seed = 1;       // the parquet view's seed of a frames=N run
    int m_exportFrames = 0;         // frames of the frames=N run, 0 when none was asked
    int m_exportShown = 0;          // frames it has shown
    bool m_exportStopped = false;   // the page stopped it before its last frame
    std::string m_error;            // the address's error line, if any
};

}  // namespace kelvo
