#pragma once

// SIGTERM, SIGINT and SIGHUP as a descriptor the event loop polls.
//
// A handler writes one byte to a pipe whichever thread the kernel picks for
// the signal: one sent to the process, and one sent to a single thread
// (tgkill) as well. (A signalfd reads only the signals pending for the
// process and for the thread that reads it: with the signals blocked in
// every thread, one sent to another thread would stay pending there for
// ever.) The signals are left unblocked in every thread, and the handler
// restarts the system calls it interrupts.
//
// Rules for callers: at most one TerminationSignals exists at a time; it is
// made before the threads that should not see EINTR start, and the
// dispositions it replaced come back when it goes.

#include <csignal>
#include <memory>

namespace kelvo {

class TerminationSignals {
public:
    // Installs the handler; null when the system refused the pipe or the handler.
    static std::unique_ptr<TerminationSignals> Install();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Readable once one of the signals has arrived.
    int Descriptor() const { return m_read; }
    // True when a signal arrived; takes what is waiting in the pipe.
    bool Arrived();

private:
    TerminationSignals() = default;
    int m_read = -1;
    int m_write = -1;
    struct sigaction m_before[3] = {};
    int m_installed = 0;  // handlers installed, in the order of the signal list
};

}  // namespace kelvo
