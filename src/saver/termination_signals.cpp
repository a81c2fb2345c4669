#include "saver/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace kelvo {

namespace {

constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end for the handler; -1 while none is installed.
std::atomic<int> g_signalPipe{-1};

extern "C" void OnTerminationSignal(int) {
    const int saved = errno;
    const int pipe = g_signalPipe.load();
    const char byte = 1;
    // A full pipe already says that a signal came.
    if (pipe >= 0) (void)!::write(pipe, &byte, 1);
    errno = saved;
}

}  // namespace

std::unique_ptr<TerminationSignals> TerminationSignals::Install() {
    std::unique_ptr<TerminationSignals> signals(new TerminationSignals());
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return nullptr;
    signals->m_read = ends[0];
    signals->m_write = ends[1];
    g_signalPipe = ends[1];

    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (const int signal : kSignals) {
        if (::sigaction(signal, &action, &signals->m_before[signals->m_installed]) != 0) return nullptr;
        ++signals->m_installed;
    }
    // Blocked signals would never reach the handler of a thread that blocks
    // them: every thread started from here on inherits this mask.
    sigset_t unblocked;
    sigemptyset(&unblocked);
    for (const int signal : kSignals) sigaddset(&unblocked, signal);
    if (::pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr) != 0) return nullptr;
    return signals;
}

TerminationSignals::~TerminationSignals() {
    for (int i = 0; i < m_installed; ++i) ::sigaction(kSignals[i], &m_before[i], nullptr);
    g_signalPipe = -1;
    if (m_read >= 0) ::close(m_read);
    if (m_write >= 0) ::close(m_write);
}

bool TerminationSignals::Arrived() {
    char bytes[64];
    bool arrived = false;
    while (::read(m_read, bytes, sizeof bytes) > 0) arrived = true;
    return arrived;
}

}  // namespace kelvo
