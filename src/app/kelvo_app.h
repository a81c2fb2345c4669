#pragma once

namespace kelvo {

// The application object: runs the main dialog modally and ends the program
// when it closes. A QApplication must exist.
class CKelvoApp {
public:
    // Loads the resources, runs the dialog and destroys it. Returns false: there
    // is nothing left to run once the dialog has closed.
    bool InitInstance();

    // The program's exit status once InitInstance has returned: 0 after the
    // dialog was closed, nonzero when start-up failed (the dialog ended with -1)
    // or memory ran out.
    int ExitCode() const { return m_exitCode; }

private:
    int m_exitCode = 0;
};

}  // namespace kelvo
