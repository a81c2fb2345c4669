#pragma once

namespace kelvo {

// The application object: runs the main dialog modally and ends the program
// when it closes. A QApplication must exist.
class CKelvoApp {
public:
    // Loads the resources, runs the dialog and destroys it. Returns false: there
    // is nothing left to run once the dialog has closed.
    bool InitInstance();
};

}  // namespace kelvo
