// The browser page's entry points. The page (web/kelvo-page.js) calls these
// on the browser's main thread, which must never wait for long: every
// command goes into a queue that the engine thread works through. That thread
// plays the window's part (PageDialog), publishes the 25 ms clock, and leaves
// a description of the controls for the page to fetch; the render thread
// presents into the picture, which the page copies onto its canvas.

#include <emscripten/emscripten.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "web/page_address.h"
#include "web/page_dialog.h"

namespace kelvo {
namespace {

struct QueuedItem {
    bool status = false;  // a render status report rather than a page command
    PageCommand command = PageCommand::Go;
    std::uint32_t code = 0;
    std::int32_t value = 0;
    std::string text;
};

std::mutex g_queueLock;
std::condition_variable g_queueSignal;
std::deque<QueuedItem> g_queue;
// Set by the page's stop: a frames=N run ends at its next frame.
std::atomic<bool> g_stopExport{false};

std::mutex g_stateLock;
std::string g_state = "{}";
std::atomic<unsigned> g_stateVersion{0};

std::thread g_engine;
PagePicture* g_picture = nullptr;  // the engine's, set before the page may read it
std::atomic<bool> g_pictureReady{false};

// The main thread's copies of what the page reads.
std::string g_stateRead;
std::vector<std::uint8_t> g_pictureBytes;

void Enqueue(QueuedItem item) {
    {
        std::lock_guard guard(g_queueLock);
        g_queue.push_back(std::move(item));
    }
    g_queueSignal.notify_one();
}

void PublishState(const PageDialog& dialog) {
    std::string state = dialog.StateJson();
    std::lock_guard guard(g_stateLock);
    g_state = std::move(state);
    g_stateVersion.fetch_add(1);
}

std::uint32_t NowMs() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

void EngineThread(PageSettings page, double devicePixelRatio) {
    static PageDialog dialog;
    dialog.onStatus = [](std::uint32_t code, std::int32_t param) {
        Enqueue(QueuedItem{.status = true, .code = code, .value = param});
    };
    dialog.onExportFrame = [] {
        PublishState(dialog);
        return !g_stopExport.load();
    };
    g_picture = &dialog.Picture();
    g_pictureReady = true;
    PublishState(dialog);
    if (!dialog.Start(page, devicePixelRatio)) {
        std::lock_guard guard(g_stateLock);
        g_state = "{\"failed\":\"Error: no memory\"}";
        g_stateVersion.fetch_add(1);
        return;
    }
    PublishState(dialog);

    // The window's 25 ms timer: the clock that paces the drawings.
    constexpr auto kTimerPeriod = std::chrono::milliseconds(25);
    auto nextTick = std::chrono::steady_clock::now();
    for (;;) {
        std::deque<QueuedItem> items;
        {
            std::unique_lock lock(g_queueLock);
            g_queueSignal.wait_until(lock, nextTick, [] { return !g_queue.empty(); });
            items.swap(g_queue);
        }
        if (std::chrono::steady_clock::now() >= nextTick) {
            dialog.Tick(NowMs());
            nextTick += kTimerPeriod;
            // A page in the background gets its clock back without a burst.
            const auto now = std::chrono::steady_clock::now();
            if (nextTick < now) nextTick = now + kTimerPeriod;
        }
        if (items.empty()) continue;
        for (const QueuedItem& item : items) {
            if (item.status) {
                dialog.HandleStatus(item.code, item.value);
            } else {
                dialog.Carry(item.command, item.value, item.text);
            }
        }
        PublishState(dialog);
    }
}

}  // namespace
}  // namespace kelvo

extern "C" {

// Starts the engine with the settings of the page's address (its query part)
// at `devicePixelRatio` device pixels per page pixel. Once only.
EMSCRIPTEN_KEEPALIVE void kelvo_page_start(const char* query, double devicePixelRatio) {
    using namespace kelvo;
    if (g_engine.joinable()) return;
    PageSettings page = ReadPageAddress(query == nullptr ? "" : query);
    if (!page.error.empty()) {
        // Bad words: one line on the page, and the window's start-up settings.
        std::string error = page.error;
        page = DefaultPageSettings();
        page.error = std::move(error);
    }
    g_engine = std::thread(EngineThread, std::move(page), devicePixelRatio);
}

// A command of the page (PageCommand's order), its number and its text.
EMSCRIPTEN_KEEPALIVE void kelvo_page_command(int command, int value, const char* text) {
    using namespace kelvo;
    if (command < 0 || command > static_cast<int>(PageCommand::Resize)) return;
    const auto pageCommand = static_cast<PageCommand>(command);
    if (pageCommand == PageCommand::Stop) g_stopExport = true;
    Enqueue(QueuedItem{.status = false,
                       .command = pageCommand,
                       .value = value,
                       .text = text == nullptr ? std::string() : std::string(text)});
}

// Counts the changes of the controls' description.
EMSCRIPTEN_KEEPALIVE unsigned kelvo_page_state_version() { return kelvo::g_stateVersion.load(); }

// The controls' description as JSON, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* kelvo_page_state() {
    using namespace kelvo;
    std::lock_guard guard(g_stateLock);
    g_stateRead = g_state;
    return g_stateRead.c_str();
}

// When the picture changed since the last call: its side, with its RGBA
// bytes at kelvo_page_picture_bytes(); 0 otherwise.
EMSCRIPTEN_KEEPALIVE int kelvo_page_take_picture() {
    using namespace kelvo;
    if (!g_pictureReady.load()) return 0;
    return g_picture->TakeChanged(g_pictureBytes);
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* kelvo_page_picture_bytes() { return kelvo::g_pictureBytes.data(); }

}  // extern "C"

int main() {
    // The page starts the engine once it has read its address; the module
    // stays alive after main returns.
    return 0;
}
