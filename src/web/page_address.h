#pragma once

// The browser page's address carries its settings in kelvo-export's words:
// ?view=set&drawing=1&size=612&number=10&start=2.5 (and options, seed,
// frames). A link therefore starts the same animation, and with frames=N the
// page shows the N frames kelvo-export writes for the same words.

#include <cstdint>
#include <string>
#include <string_view>

#include "export/export_arguments.h"

namespace kelvo {

// The settings an address asks for.
struct PageSettings {
    ExportSettings settings;  // the run; settings.frames is meaningful only with framesGiven
    bool framesGiven = false; // frames=N: run at once and stop after N frames
    std::string error;        // one line; empty when every word was read
};

// The page's settings when the address has none: the window's at start-up
// (the set view's first drawing at 204 pixels, number 1).
PageSettings DefaultPageSettings();

// Reads the query part of an address (with or without its leading '?'). Words
// are read as kelvo-export reads its flags; a word the page does not know, a
// repeated word or a value kelvo-export refuses gives `error` and the
// defaults. Missing view, drawing and size take the defaults' values.
PageSettings ReadPageAddress(std::string_view query);

// The query (with its '?') that starts the run `settings` describes, in the
// words ReadPageAddress reads: frames is written when framesGiven.
std::string PageAddressOf(const ExportSettings& settings, bool framesGiven);

}  // namespace kelvo
