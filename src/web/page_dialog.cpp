/*
 * Runs the program's drawing engine behind a browser page the way the window runs it. PagePicture
 * keeps a square picture under a mutex: the render thread presents rows into it, a frames=N export
 * shows whole frames, and the page side takes each change once as 4-byte pixels. PageDialog's
 * Start takes a PageSettings, builds the menu, sets view, drawing, options and number, optionally
 * makes the export synchronously, reserves memory, hooks itself up for status and the picture for
 * presenting, then starts the render thread. Carry maps page commands onto the window's actions,
 * HandleStatus follows thread reports, and Address and StateJson describe the state for the page.
 */
#include "web/page_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/mode.h"
#include "core/picture_sides.h"
#include "core/render_link.h"
#include "export/frame_export.h"
#include "model/dialog_text.h"
#include "model/picture_copy.h"
#include "model/system_menu.h"
#include "render/render_thread.h"

namespace kelvo {

// ---- PagePicture ----------------------------------------------------------------

void PagePicture::Reset(const PictureRect& rect, int side) {
    std::lock_guard guard(m_lock);
    m_rect = rect;
    m_side = side;
    // A blank picture of side × side pixels, each 0xFF000000, marked changed so the page fetches
    // it.
    m_pixels.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0xFF000000u);
    m_changed = true;
}

void PagePicture::PresentRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount,
                              int destLeft, int destTop) {
    std::lock_guard guard(m_lock);
    // Rows go into the square image placed at the rect's left and top; the picture counts as
    // changed only when at least one pixel was written.
    const int written = CopyPresentedRows(
        pixels, width, firstRow, rowCount, destLeft, destTop,
        SquarePictureImage(m_pixels.data(), m_side, m_rect.left, m_rect.top));
    if (written > 0) m_changed = true;
}

void PagePicture::Place(const PictureRect& rect) {
    std::lock_guard guard(m_lock);
    // Only the place changes and the pixels stay, which Start uses to keep an export's last frame.
    m_rect = rect;
}

void PagePicture::ShowFrame(const std::uint32_t* pixels, int side) {
    std::lock_guard guard(m_lock);
    // A frame of another side is dropped; otherwise side × side pixels are copied, so the caller's
    // buffer must hold that many.
    if (side != m_side) return;
    std::copy(pixels, pixels + m_pixels.size(), m_pixels.begin());
    m_changed = true;
}

int PagePicture::TakeChanged(std::vector<std::uint8_t>& bytes) {
    std::lock_guard guard(m_lock);
    // 0 means nothing new since the last call; the flag is cleared under the lock, so each change
    // is handed out once.
    if (!m_changed) return 0;
    m_changed = false;
    bytes.resize(m_pixels.size() * 4);
    std::uint8_t* out = bytes.data();
    // Four bytes per pixel: bits 16–23, bits 8–15, bits 0–7, then 255, whatever the pixel's top
    // byte held.
    for (const std::uint32_t pixel : m_pixels) {
        *out++ = static_cast<std::uint8_t>(pixel >> 16);
        *out++ = static_cast<std::uint8_t>(pixel >> 8);
        *out++ = static_cast<std::uint8_t>(pixel);
        *out++ = 0xFF;
    }
    return m_side;
}

int PagePicture::Side() const {
    std::lock_guard guard(m_lock);
    return m_side;
}

std::vector<std::uint32_t> PagePicture::Pixels(int& side) const {
    std::lock_guard guard(m_lock);
    side = m_side;
    // The side is read under the same lock as the copy of the pixels, so the two belong together.
    return m_pixels;
}

// ---- PageDialog ----------------------------------------------------------------

PageDialog::~PageDialog() { Exit(); }

void PageDialog::PostRenderStatus(std::uint32_t code, std::int32_t param) {
    // Reports are dropped when no onStatus is set.
    if (onStatus) onStatus(code, param);
}

bool PageDialog::Start(const PageSettings& page, double devicePixelRatio) {
    m_error = page.error;
    const ExportSettings& settings = page.settings;
    m_pageSide = settings.side;
    m_seed = settings.seed;
    // The picture is drawn at device pixels, as the window draws it on a
    // scaled screen, up to the engine's largest side.
    m_pictureScale = std::isfinite(devicePixelRatio) && devicePixelRatio >= 1.0
                         ? std::min(devicePixelRatio, 16.0)
                         : 1.0;
    // m_pictureScale is now 1 for a ratio below 1 or not finite, and at most 16: 0.5 gives 1, 2.5
    // stays 2.5, 40 gives 16.
    m_largestDeviceSide = kLargestPictureSide;

    // The menu as the window builds it (the About item has no place on the
    // page, but keeps the items where the window has them).
    AppendProgramItems(m_menu, "&About Kelvo...");
    // MODE_READY is the starting word; the parquet view toggles its bit, relabels the menu and
    // checks its radio item.
    m_mode = MODE_READY;
    if (settings.view == ExportView::Parquet) {
        m_mode.fetch_xor(MODE_PARQUET);
        RelabelMenu(m_menu, true);
        m_menu.CheckRadioItem(CMD_SET_VIEW, CMD_PARQUET_VIEW, CMD_PARQUET_VIEW);
    }
    // The drawing goes first: it sets the menu's enable row, and ApplyMenuCommand runs only items
    // that can be chosen, so the option commands below depend on it. In the parquet view it also
    // replaces m_number, which the next lines overwrite.
    SelectDrawing(settings.drawingIndex);
    // The options as the menu sets them: each is one command of the menu.
    if ((settings.options & MODE_OPT_RADIO) != 0) ApplyMenuCommand(CMD_OPT_SECOND_RADIO);
    if ((settings.options & MODE_OPT_A) != 0) ApplyMenuCommand(CMD_OPT_A);
    if ((settings.options & MODE_OPT_B) != 0) ApplyMenuCommand(CMD_OPT_B);
    if ((settings.options & MODE_OPT_C) != 0) ApplyMenuCommand(CMD_OPT_C);
    // The address's number wins over the drawing's own; ShowNumber(0) shows it and sets or clears
    // MODE_BAD_NUMBER.
    m_number = settings.number;
    // The set view starts from the address's start exponent, the parquet view from 0.
    m_value = settings.view == ExportView::Parquet ? 0.0 : settings.startExponent;
    ShowNumber(0);

    if (page.framesGiven) {
        // A frames=N run is made here, to its end, before memory is reserved and the render thread
        // starts.
        m_exportFrames = settings.frames;
        RunExport(settings);
    }

    // The memory for the largest picture at once, as the window reserves it
    // at start-up: a change of size later allocates nothing.
    if (ReserveDrawingMemory(kLargestPictureSide) != 0 ||
        ReserveFrameBuffer(kLargestPictureSide * kLargestPictureSide) != 0) {
        return false;
    }
    ResetRenderLink();
    // From here status reports come to this dialog and presented rows go into m_picture.
    m_statusSink = this;
    m_presenter = &m_picture;
    // The side before ResizePicture, to tell whether an export's frames still fit the resized
    // picture.
    const int shownSide = m_picture.Side();
    ResizePicture(m_pageSide, m_pageSide);
    // The last frame of a frames=N run stays on the page until the next run.
    if (m_exportShown > 0 && shownSide == m_width) {
        m_picture.Place(m_picRect);
    } else {
        m_picture.Reset(m_picRect, m_width);
    }
    // A failed thread start returns false; otherwise Start returns only after WaitForRenderIdle.
    if (!m_thread.Start(*this)) return false;
    WaitForRenderIdle();
    return true;
}

void PageDialog::RunExport(const ExportSettings& settings) {
    // kelvo-export's frames of the same words, at the page's own side: at a
    // device pixel ratio of 1 exactly its frames.
    ExportSettings run = settings;
    // The side in device pixels, clamped to the engine's range: side 204 at ratio 2 gives 408, and
    // at ratio 1 the frames are exactly kelvo-export's.
    run.side = std::clamp(static_cast<int>(std::lround(settings.side * m_pictureScale)),
                          kSmallestExportSide, kLargestPictureSide);
    PictureRect rect{};
    m_picture.Reset(rect, run.side);
    const ExportEnd end = ExportFrames(run, [this](const ShownFrame& frame) {
        m_picture.ShowFrame(frame.pixels, frame.side);
        // The count of frames shown: frame index 0 makes it 1.
        m_exportShown = frame.index + 1;
        // Returning false stops the export; without onExportFrame every frame is made.
        return !onExportFrame || onExportFrame();
    });
    m_exportStopped = end == ExportEnd::StoppedBySink;
    if (end == ExportEnd::NoMemory) m_error = "no memory for the frames asked for";
}

void PageDialog::Exit() {
    // The thread is ended before m_presenter and m_statusSink, the hooks it presents and reports
    // through, are cleared.
    m_thread.Exit();
    m_running = false;
    m_presenter = nullptr;
    m_statusSink = nullptr;
}

// ---- Commands -------------------------------------------------------------------

void PageDialog::Carry(PageCommand command, int value, const std::string& text) {
    // A command changes what a link would start: the address no longer
    // names a frames=N run.
    m_exportFrames = 0;
    switch (command) {
        case PageCommand::Go:
            Go();
            break;
        case PageCommand::Stop:
            if (m_running) StopRun();
            break;
        case PageCommand::NextDrawing:
            // The running thread draws the selected drawing; it changes only when idle.
            if (!m_running) SelectDrawing(-1);
            break;
        case PageCommand::ResetOrSkip:
            ResetOrSkip();
            break;
        case PageCommand::ClockToggle:
            ClockToggle();
            break;
        case PageCommand::NumberEdited:
            NumberEdited(text);
            break;
        case PageCommand::NumberLeft:
            ShowNumber(0);
            break;
        case PageCommand::MenuCommand:
            ApplyMenuCommand(value);
            break;
        case PageCommand::Resize:
            Resize(value);
            break;
    }
}

void PageDialog::Go() {
    // The same three conditions StateJson writes as goEnabled: not running, first idle seen,
    // number accepted.
    if (m_running || !m_goEnabled || HasMode(MODE_BAD_NUMBER)) return;
    // The picture is held and the run marked before the go is sent.
    SetModeBits(MODE_PICTURE_HELD);
    m_running = true;
    m_resetEnabled = false;
    SendGo();
}

void PageDialog::StopRun() {
    StopRendering();
    m_running = false;
}

void PageDialog::ResetOrSkip() {
    if (m_running) {
        // While running, the button asks the thread to advance; when idle it restarts, and the
        // value returns to the view's start, 0 for parquet and 1 for set.
        SendRequest(REQ_ADVANCE, true);
        return;
    }
    RestartAndWait();
    m_value = HasMode(MODE_PARQUET) ? 0.0 : 1.0;
}

void PageDialog::ClockToggle() {
    if (HasMode(MODE_SLOW)) {
        ClearModeBits(MODE_SLOW);
        // The slow bit and the frame interval change together: 25 normally, 100 when slow.
        g_frameInterval = 25;
    } else {
        SetModeBits(MODE_SLOW);
        g_frameInterval = 100;
    }
}

void PageDialog::NumberEdited(const std::string& text) {
    // The running thread reads the number; a change waits for the idle thread.
    if (m_running) {
        ShowNumber(0);
        return;
    }
    m_numberText = text;
    // The text is kept as typed; a refused number sets MODE_BAD_NUMBER, which keeps Go from
    // starting.
    m_number = ReadNumber(text);
    FollowNumberAcceptance();
}

void PageDialog::FollowNumberAcceptance() {
    if (!IsAcceptedNumber(m_number)) {
        SetModeBits(MODE_BAD_NUMBER);
    } else {
        ClearModeBits(MODE_BAD_NUMBER);
    }
}

void PageDialog::ShowNumber(int number) {
    // 0 is never an accepted number, so ShowNumber(0) means the number in effect and rechecks it;
    // a number reported by the thread is only shown, leaving m_number and the bad-number bit
    // alone.
    const bool numberInEffect = number == 0;
    if (numberInEffect) number = m_number;
    m_numberText = std::to_string(number);
    if (numberInEffect) FollowNumberAcceptance();
}

void PageDialog::SelectDrawing(int index) {
    const std::uint32_t current = m_mode.load();
    // -1 steps to the next drawing, from 5 back to 0; any other index is taken modulo 6, so 7
    // selects 1.
    index = index < 0 ? static_cast<int>(((current & MODE_INDEX) + 1) % 6) : index % 6;
    const auto drawing = static_cast<std::uint32_t>(index);
    UpdateMode([drawing](std::uint32_t word) {
        // The index and kind bits are replaced in one update.
        return (word & ~(MODE_INDEX | MODE_KIND)) | drawing | KindOfDrawing(drawing);
    });
    const bool parquet = HasMode(MODE_PARQUET);
    if (parquet) {
        m_value = 0.0;
        const int number = ParquetDrawingNumber(index);
        // A drawing whose parquet number is 0 keeps the number in effect.
        if (number != 0) m_number = number;
        ShowNumber(0);
    }
    // The menu's enable row follows the drawing, graying options as the window does.
    ApplyEnableRow(m_menu, parquet, index);
    g_restartDrawing = -1;
}

void PageDialog::SwitchView(int command) {
    const bool parquet = HasMode(MODE_PARQUET);
    // Only a command that changes the view acts; choosing the current view returns at once.
    if (!((command == CMD_SET_VIEW && parquet) || (command == CMD_PARQUET_VIEW && !parquet))) {
        return;
    }
    g_restartDrawing = -1;
    if (m_running) StopRun();
    // One read-modify-write: toggle the view and clear the four options.
    const std::uint32_t mode =
        UpdateMode([](std::uint32_t word) { return (word ^ MODE_PARQUET) & ~MODE_OPTIONS; });
    const bool nowParquet = (mode & MODE_PARQUET) != 0;
    RelabelMenu(m_menu, nowParquet);
    m_menu.CheckRadioItem(CMD_SET_VIEW, CMD_PARQUET_VIEW, command);
    if (nowParquet) {
        // The view's start values: parquet 100 and 0, set 1 and 1; SelectDrawing(0) below may give
        // a parquet drawing's own number instead.
        m_number = 100;
        m_value = 0.0;
    } else {
        m_value = 1.0;
        m_number = 1;
    }
    ShowNumber(0);
    RedrawFrame(CLEAR_CAPTION | CLEAR_FACE);
    SelectDrawing(0);
    // The option radio group returns to its first item, matching the cleared option bits.
    m_menu.CheckRadioItem(CMD_OPT_FIRST_RADIO, CMD_OPT_SECOND_RADIO, CMD_OPT_FIRST_RADIO);
}

void PageDialog::ApplyMenuCommand(int command) {
    // View commands skip the item check and go through SwitchView.
    if (command == CMD_SET_VIEW || command == CMD_PARQUET_VIEW) {
        SwitchView(command);
        return;
    }
    // Only an item that can be chosen runs its command, as in the window's menu.
    const MenuItem* item = m_menu.Find(command);
    if (item == nullptr || !item->CanBeChosen()) return;
    // A request goes out only when an option command was applied and a kind bit is set; m_running
    // is passed along with it.
    if (ApplyOptionCommand(command, *this, m_menu) && HasMode(MODE_KIND)) {
        SendRequest(REQ_OPTIONS, m_running);
    }
}

void PageDialog::Resize(int pageSide) {
    // Clamped before the compare, so a side that clamps to the current one does nothing.
    pageSide = std::clamp(pageSide, kSmallestExportSide, kLargestPictureSide);
    if (pageSide == m_pageSide) return;
    const bool wasRunning = m_running;
    if (m_running) StopRun();
    m_pageSide = pageSide;
    ResizePicture(pageSide, pageSide);
    // The picture restarts blank at the new width.
    m_picture.Reset(m_picRect, m_width);
    // ResizePicture asked for a restart: a run begins again with the drawing
    // started afresh at the new size.
    if (wasRunning) Go();
}

void PageDialog::HandleStatus(std::uint32_t code, std::int32_t value) {
    switch (code) {
        case RS_STATE:
            // Idle or running reports enable reset and, once not running, show the number in
            // effect; a first-idle report alone enables Go.
            if ((value & (RS_STATE_IDLE | RS_STATE_RUNNING)) != 0) {
                // Only an idle report of the thread's return after the go ends
                // a run that ended by itself.
                if (m_running && value == RS_STATE_IDLE && RunEndedSinceGo()) m_running = false;
                m_resetEnabled = true;
                if (!m_running) ShowNumber(0);
            } else if ((value & RS_STATE_FIRST_IDLE) != 0) {
                m_goEnabled = true;
            }
            break;
        case RS_NUMBER:
            // The thread's number is shown without changing m_number.
            ShowNumber(value);
            break;
        default:
            break;
    }
}

// ---- The page's view ------------------------------------------------------------

namespace {

void AppendJsonString(std::string& json, const std::string& text) {
    json += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            json += escaped;
        } else {
            json += c;
        }
    }
    json += '"';
}

// Every field ends with a comma: StateJson closes a menu item by overwriting the last one with
// '}', and the help object follows the top-level fields directly.
void AppendField(std::string& json, const char* name, const std::string& text) {
    json += '"';
    json += name;
    json += "\":";
    AppendJsonString(json, text);
    json += ',';
}

void AppendField(std::string& json, const char* name, long long value) {
    json += '"';
    json += name;
    json += "\":" + std::to_string(value) + ",";
}

void AppendField(std::string& json, const char* name, bool value) {
    json += '"';
    json += name;
    json += value ? "\":true," : "\":false,";
}

}  // namespace

std::string PageDialog::Address() const {
    ExportSettings settings;
    const std::uint32_t mode = m_mode.load();
    settings.view = (mode & MODE_PARQUET) != 0 ? ExportView::Parquet : ExportView::Set;
    settings.drawingIndex = static_cast<int>(mode & MODE_INDEX);
    settings.side = m_pageSide;
    // A refused number is written as 1 so the link reads back without error.
    settings.number = IsAcceptedNumber(m_number) ? static_cast<int>(m_number) : 1;
    settings.options = mode & MODE_OPTIONS;
    // Only the set view carries a start; the parquet view passes 1.0, which PageAddressOf does not
    // write for it.
    settings.startExponent = settings.view == ExportView::Set ? m_value.load() : 1.0;
    settings.seed = m_seed;
    settings.frames = m_exportFrames;
    // frames is written only while m_exportFrames is above 0; Carry clears it on every command, so
    // after one the link starts an open-ended run.
    return PageAddressOf(settings, m_exportFrames > 0);
}

std::string PageDialog::StateJson() const {
    const std::uint32_t mode = m_mode.load();
    const bool parquet = (mode & MODE_PARQUET) != 0;
    const bool badNumber = (mode & MODE_BAD_NUMBER) != 0;
    const ControlHelpState helpState{.parquetView = parquet,
                                     .drawing = static_cast<int>(mode & MODE_INDEX),
                                     .running = m_running,
                                     .introPending = false,
                                     .slow = (mode & MODE_SLOW) != 0};
    std::string json = "{";
    AppendField(json, "parquet", parquet);
    AppendField(json, "drawing", static_cast<long long>(mode & MODE_INDEX));
    AppendField(json, "running", m_running);
    AppendField(json, "slow", (mode & MODE_SLOW) != 0);
    AppendField(json, "number", m_numberText);
    AppendField(json, "caption", BuildCaption(mode, m_value.load()));
    AppendField(json, "address", Address());
    AppendField(json, "error", m_error);
    AppendField(json, "side", static_cast<long long>(m_pageSide));
    AppendField(json, "exportFrames", static_cast<long long>(m_exportFrames));
    AppendField(json, "exportShown", static_cast<long long>(m_exportShown));
    // Enabled as the window enables its controls.
    AppendField(json, "goEnabled", !m_running && m_goEnabled && !badNumber);
    AppendField(json, "stopEnabled", m_running);
    AppendField(json, "nextEnabled", !m_running);
    AppendField(json, "numberEnabled", !m_running);
    AppendField(json, "resetEnabled", m_resetEnabled);
    json += "\"help\":{";
    bool first = true;
    // Each control's help is keyed by its id, in the order listed, with texts chosen by the
    // current state.
    for (const int id : {4, 3, 1007, 1003, 1002, 1005}) {
        const ControlHelp help = HelpForControl(id, helpState);
        if (!first) json += ',';
        first = false;
        json += '"' + std::to_string(id) + "\":{\"name\":";
        AppendJsonString(json, help.name);
        json += ",\"tip\":";
        AppendJsonString(json, help.tip);
        json += '}';
    }
    json += "},\"menu\":[";
    first = true;
    for (const MenuItem& item : m_menu.Items()) {
        // The About item is left out; the page has no About box.
        if (item.command == CMD_ABOUT) continue;
        if (!first) json += ',';
        first = false;
        json += '{';
        AppendField(json, "command", static_cast<long long>(item.command));
        AppendField(json, "text", item.text);
        AppendField(json, "separator", item.IsSeparator());
        AppendField(json, "checked", item.IsChecked());
        AppendField(json, "radio", item.IsRadio());
        AppendField(json, "grayed", item.IsGrayed());
        AppendField(json, "disabled", item.IsDisabled());
        // The item's last comma becomes its closing brace.
        json.back() = '}';
    }
    json += "]}";
    return json;
}

}  // namespace kelvo
