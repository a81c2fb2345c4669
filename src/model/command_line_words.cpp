#include "model/command_line_words.h"

#include <array>

#include "core/mode.h"
#include "model/command_line.h"
#include "model/system_menu.h"

namespace kelvo {

namespace {

// An option of the menu by the name the command line gives it. `column` is its
// place in the window's enable table (system_menu.h), which decides for which
// drawings it exists.
struct OptionName {
    std::string_view name;
    std::uint32_t bit;
    int column;
};

// The set view: the second radio item "Real tracks", and the three check items
// "Low resolution", "Low depth" and "Low interpolations" unchecked.
constexpr std::array<OptionName, 4> kSetOptionNames = {{
    {"real-tracks", MODE_OPT_RADIO, 1},
    {"high-resolution", MODE_OPT_A, 2},
    {"high-depth", MODE_OPT_B, 3},
    {"high-interpolations", MODE_OPT_C, 4},
}};

// The parquet view: the second radio item "Alternate colors", and the three
// check items "Disable fly", "Disable linear" and "Disable big circle" unchecked.
constexpr std::array<OptionName, 4> kParquetOptionNames = {{
    {"alternate-colors", MODE_OPT_RADIO, 1},
    {"fly", MODE_OPT_A, 2},
    {"linear", MODE_OPT_B, 3},
    {"big-circle", MODE_OPT_C, 4},
}};

const std::array<OptionName, 4>& OptionNamesOf(bool parquet) {
    return parquet ? kParquetOptionNames : kSetOptionNames;
}

std::string OptionNameList(bool parquet) {
    std::string list;
    for (const OptionName& option : OptionNamesOf(parquet)) {
        if (!list.empty()) list += ", ";
        list += option.name;
    }
    return list;
}

std::string ReadOptionNamesInto(std::string_view list, bool parquet, int drawingIndex,
                                std::uint32_t& bits) {
    std::size_t begin = 0;
    for (;;) {
        const std::size_t comma = list.find(',', begin);
        const std::string_view name = list.substr(
            begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin);
        if (name.empty()) return "empty option name in " + Quoted(list);
        const OptionName* found = nullptr;
        for (const OptionName& option : OptionNamesOf(parquet)) {
            if (option.name == name) found = &option;
        }
        if (found == nullptr) {
            return "unknown option " + Quoted(name) + " for the " + ViewName(parquet) +
                   " view: use " + OptionNameList(parquet);
        }
        // The window grays what a drawing does not read; it cannot be chosen there.
        if (OptionEnableState(parquet, drawingIndex, found->column) != MenuEnable::Enabled) {
            return "option " + Quoted(name) + " has no effect on drawing " +
                   std::to_string(drawingIndex + 1) + " of the " + ViewName(parquet) + " view";
        }
        bits |= found->bit;
        if (comma == std::string_view::npos) return {};
        begin = comma + 1;
    }
}

}  // namespace

std::string ViewName(bool parquet) { return parquet ? "parquet" : "set"; }

std::string Quoted(std::string_view text) {
    // Appended piece by piece: "'" + std::string(...) trips GCC 12's -Wrestrict
    // at -O3 with a false alarm.
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    for (const char c : text) {
        // A control character (a line break, a terminal's escape) is shown by
        // its code, so that an error stays one line of plain text.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            constexpr char kHex[] = "0123456789ABCDEF";
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 0xF];
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

std::string ReadViewName(std::string_view text, bool& parquet) {
    parquet = text == "parquet";
    if (parquet || text == "set") return {};
    return "unknown view " + Quoted(text) + ": use set or parquet";
}

std::string ReadPlaneName(std::string_view text, SetPlane& plane) {
    if (text == "window") {
        plane = SetPlane::Window;
    } else if (text == "fitted") {
        plane = SetPlane::Fitted;
    } else {
        return "unknown plane " + Quoted(text) + ": use window or fitted";
    }
    return {};
}

std::string ReadDrawingNumber(std::string_view text, int& drawingIndex) {
    // Drawings are numbered 1 to 6, as the window's next-drawing button and
    // its tooltips number them; a 0 is most likely counted from 0.
    if (ReadWholeIn(text, 0, 0)) return "--drawing counts from 1 as the window does: 1 to 6";
    const std::optional<long long> drawing = ReadWholeIn(text, 1, 6);
    if (!drawing) return WholeNumberError("drawing", 1, 6, text);
    drawingIndex = static_cast<int>(*drawing) - 1;
    return {};
}

std::string ReadOptionNames(std::string_view list, bool parquet, int drawingIndex,
                            std::uint32_t& bits) {
    bits = 0;
    if (list.empty()) return {};
    std::string error = ReadOptionNamesInto(list, parquet, drawingIndex, bits);
    if (!error.empty()) bits = 0;
    return error;
}

}  // namespace kelvo
