// kelvo-saver: Kelvo's drawings filling a window or the screen, as a screen
// saver. This file only wires the parts together: the arguments
// (saver_arguments.h), the termination signals (termination_signals.h), the
// X window (x_window.h), the engine and the tour (saver_engine.h,
// tour_player.h), the drawing (x_picture.h) and the events (x_events.h).
// One thread waits on the X connection, a 25 ms timer and the signals; the
// render thread draws.

#include <poll.h>
#include <sys/resource.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/picture_sides.h"
#include "platform/tick_clock.h"
#include "saver/picture_fit.h"
#include "saver/saver_arguments.h"
#include "saver/saver_engine.h"
#include "saver/termination_signals.h"
#include "saver/tour_player.h"
#include "saver/tour_schedule.h"
#include "saver/x_events.h"
#include "saver/x_picture.h"
#include "saver/x_window.h"

namespace {

using namespace kelvo;

constexpr int kBadArguments = 2;
constexpr int kCannotRun = 1;
// The nice value the program runs at, as screen-saver hosts start their
// modules; the render thread goes a little lower still.
constexpr int kSaverNiceness = 10;
// The window's timer: the tick that paces the drawings and shows new frames.
constexpr long kTickNanoseconds = 25'000'000;

void ReportError(const std::string& text) { std::fprintf(stderr, "kelvo-saver: %s\n", text.c_str()); }

// The process at the nice value of a screen-saver module, unless it is lower
// already. A refusal leaves it as it is.
void LowerPriority() {
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    if (errno == 0 && current < kSaverNiceness) (void)setpriority(PRIO_PROCESS, 0, kSaverNiceness);
}

int TickTimer() {
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (timer < 0) return -1;
    itimerspec period{};
    period.it_interval.tv_nsec = kTickNanoseconds;
    period.it_value.tv_nsec = kTickNanoseconds;
    if (timerfd_settime(timer, 0, &period, nullptr) != 0) {
        close(timer);
        return -1;
    }
    return timer;
}

std::string UseTarget(xcb_connection_t* connection, xcb_screen_t* screen, const SaverSettings& settings,
                      Target& target) {
    switch (settings.target) {
        case SaverTarget::OwnWindow:
            return CreateOwnWindow(connection, screen, target);
        case SaverTarget::RootWindow:
            return AdoptWindow(connection, screen->root, target);
        case SaverTarget::ForeignWindow:
            return AdoptWindow(connection, settings.windowId, target);
    }
    return {};
}

// Waits on the connection, the signals and the timer until one ends the run.
LoopEnd RunLoop(xcb_connection_t* connection, int signals, int timer, WindowEvents& events) {
    const SteadyTickClock clock;
    LoopEnd end = events.Tick(clock.Now());
    pollfd waits[3] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {signals, POLLIN, 0}, {timer, POLLIN, 0}};
    while (end == LoopEnd::Running) {
        end = events.HandleEvents();
        if (end != LoopEnd::Running) break;
        if (poll(waits, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if ((waits[1].revents & POLLIN) != 0) break;  // SIGTERM, SIGINT or SIGHUP
        if ((waits[0].revents & (POLLERR | POLLHUP)) != 0) return LoopEnd::ConnectionLost;
        if ((waits[2].revents & POLLIN) != 0) {
            std::uint64_t expirations = 0;
            (void)read(timer, &expirations, sizeof expirations);
            end = events.Tick(clock.Now());
        }
    }
    return end;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const char* hostWindow = std::getenv("XSCREENSAVER_WINDOW");
    const SaverArguments parsed = ReadSaverArguments(
        arguments, hostWindow != nullptr ? std::optional<std::string>(hostWindow) : std::nullopt);
    if (!parsed.error.empty()) {
        ReportError(parsed.error);
        return kBadArguments;
    }
    if (parsed.help) {
        std::fputs(SaverUsage().c_str(), stdout);
        return 0;
    }
    const SaverSettings& settings = parsed.settings;

    LowerPriority();
    // Before any other thread starts: a signal to any thread reaches the loop.
    const std::unique_ptr<TerminationSignals> signals = TerminationSignals::Install();
    const int timer = TickTimer();
    if (!signals || timer < 0) {
        ReportError("the system gave no signal handler or timer descriptor");
        return kCannotRun;
    }

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        const char* display = std::getenv("DISPLAY");
        ReportError(std::string("cannot open the display ") + (display != nullptr ? display : "(DISPLAY is not set)"));
        return kCannotRun;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem != 0; ++i) xcb_screen_next(&screens);
    xcb_screen_t* screen = screens.data;

    Target target;
    const std::string problem = UseTarget(connection, screen, settings, target);
    if (!problem.empty()) {
        ReportError(problem);
        xcb_disconnect(connection);
        return kCannotRun;
    }

    PictureSender sender(connection, target);
    // Memory for the largest picture this screen can need: its shorter side,
    // or the window's when that is larger (an own window on a screen that
    // grows later shows its picture enlarged).
    const int screenSide = std::min<int>(screen->width_in_pixels, screen->height_in_pixels);
    const int largestSide =
        std::min(kLargestPictureSide, std::max(screenSide, std::min(target.width, target.height)));
    const PictureFit fit = FitPicture(target.width, target.height, largestSide, kSmallestSaverSide);
    SaverEngine engine;
    if (!engine.Start(fit.side, largestSide, settings.plane)) {
        ReportError("no memory for a picture of " + std::to_string(fit.side) + " x " + std::to_string(fit.side));
        xcb_disconnect(connection);
        return kCannotRun;
    }
    sender.Place(engine.Side(), engine.LargestSide());
    sender.FillBorders();
    xcb_flush(connection);

    TourSchedule schedule = settings.tour ? TourSchedule::Tour(settings.tourSeconds)
                                          : TourSchedule::Single(SingleDrawingStop(settings));
    TourPlayer player(engine, schedule);
    WindowEvents events(connection, screen, sender, engine, player);
    const LoopEnd end = RunLoop(connection, signals->Descriptor(), timer, events);

    // The render thread ends before anything it uses goes.
    engine.Exit();
    xcb_disconnect(connection);
    close(timer);
    if (end == LoopEnd::ConnectionLost) {
        ReportError("the connection to the display was lost");
        return kCannotRun;
    }
    return 0;
}
