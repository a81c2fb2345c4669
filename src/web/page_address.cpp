/*
 * Translates between a page's query string and ExportSettings by turning each query word into
 * kelvo-export's flag and value, and letting ReadExportArguments judge the result. Reading splits
 * the query on '&', undoes escapes, refuses unknown or repeated words, then adds the window's
 * start values for missing view, drawing, size and frames and always a PPM stream. Any refusal
 * returns DefaultPageSettings with a one-line error. PageAddressOf writes the reverse in a fixed
 * word order, with options, seed, start and frames only where they read back as the same run.
 */
#include "web/page_address.h"

#include <array>
#include <cstdio>
#include <vector>

#include "core/mode.h"
#include "model/command_line_words.h"
#include "model/dialog_text.h"
#include "model/system_menu.h"

namespace kelvo {

namespace {

// The words an address may carry: kelvo-export's flags without their dashes,
// less the ones that name files or streams.
constexpr std::array<std::string_view, 8> kPageWords = {"view",    "drawing", "size", "number",
                                                        "options", "start",   "seed", "frames"};

// -1 marks a character that is not a hexadecimal digit, so Decoded leaves that '%' sequence as
// text.
int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

// Undoes the address's escapes: %XX and '+' for a blank.
std::string Decoded(std::string_view text) {
    std::string plain;
    // One pass from left to right: what an escape yields is not read again, and a '%' needs two
    // hex digits after it, so "%4" at the end or "%zz" stays as typed.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            plain += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // The two digits make one byte, the first digit being the high one.
            plain += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

bool IsPageWord(std::string_view word) {
    for (const std::string_view known : kPageWords) {
        // Matching is exact and case-sensitive: "View" or "views" is an unknown word.
        if (known == word) return true;
    }
    return false;
}

// The names of the options set in `bits` that the window enables for the
// drawing (a grayed option's bit may stay set, but reads nothing), in the
// order the names are listed.
std::string OptionList(bool parquet, int drawingIndex, std::uint32_t bits) {
    static constexpr std::array<std::string_view, 4> kSetNames = {
        "real-tracks", "high-resolution", "high-depth", "high-interpolations"};
    static constexpr std::array<std::string_view, 4> kParquetNames = {"alternate-colors", "fly",
                                                                      "linear", "big-circle"};
    static constexpr std::array<std::uint32_t, 4> kBits = {MODE_OPT_RADIO, MODE_OPT_A, MODE_OPT_B,
                                                           MODE_OPT_C};
    std::string list;
    // k indexes three parallel tables, so each bit pairs with the name at the same place in the
    // set or parquet list.
    for (std::size_t k = 0; k < kBits.size(); ++k) {
        if ((bits & kBits[k]) == 0) continue;
        // The option's column in the window's enable table follows the first radio item.
        const int column = static_cast<int>(k) + 1;
        // A set bit the drawing grays is left out, so the address carries only options that
        // ReadExportArguments accepts for that drawing.
        if (OptionEnableState(parquet, drawingIndex, column) != MenuEnable::Enabled) continue;
        if (!list.empty()) list += ',';
        list += parquet ? kParquetNames[k] : kSetNames[k];
    }
    return list;
}

}  // namespace

PageSettings DefaultPageSettings() {
    PageSettings page;
    page.settings.view = ExportView::Set;
    page.settings.drawingIndex = 0;
    page.settings.side = 204;
    // The most frames of a set-view run, the count an address without frames also gets.
    page.settings.frames = LargestFrameCount(ExportView::Set);
    page.settings.number = 1;
    page.settings.startExponent = 1.0;
    page.settings.output = ExportOutput::PpmStream;
    return page;
}

PageSettings ReadPageAddress(std::string_view query) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    std::vector<std::pair<std::string, std::string>> words;
    std::size_t begin = 0;
    // Each pass takes the text up to the next '&'; the loop ends after the part with no '&' behind
    // it.
    while (begin <= query.size() && !query.empty()) {
        const std::size_t amp = query.find('&', begin);
        const std::string_view part =
            query.substr(begin, amp == std::string_view::npos ? std::string_view::npos : amp - begin);
        // Empty parts, as in "a&&b" or a trailing '&', are skipped.
        if (!part.empty()) {
            const std::size_t equals = part.find('=');
            std::string word = Decoded(part.substr(0, equals));
            std::string value =
                equals == std::string_view::npos ? std::string() : Decoded(part.substr(equals + 1));
            words.emplace_back(std::move(word), std::move(value));
        }
        if (amp == std::string_view::npos) break;
        begin = amp + 1;
    }

    PageSettings failed = DefaultPageSettings();
    bool hasView = false;
    bool hasDrawing = false;
    bool hasSize = false;
    bool hasFrames = false;
    std::vector<std::string> arguments;
    // Words are checked in address order, so the first bad word names the error; a word both
    // unknown and repeated is reported as unknown.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto& [word, value] = words[i];
        if (!IsPageWord(word)) {
            failed.error = "unknown word " + Quoted(word) +
                           " in the address: use view, drawing, size, number, options, start, "
                           "seed or frames";
            return failed;
        }
        // Compared after decoding, so an escaped spelling of a word counts as the same word.
        for (std::size_t j = 0; j < i; ++j) {
            if (words[j].first == word) {
                failed.error = "the word " + Quoted(word) + " is given twice in the address";
                return failed;
            }
        }
        hasView = hasView || word == "view";
        hasDrawing = hasDrawing || word == "drawing";
        hasSize = hasSize || word == "size";
        hasFrames = hasFrames || word == "frames";
        arguments.push_back("--" + word);
        arguments.push_back(value);
    }
    std::string viewName = "set";
    // Repeats were refused above, so at most one view word is found.
    for (const auto& [word, value] : words) {
        if (word == "view") viewName = value;
    }
    // Missing words get the window's start values: "?number=5" becomes --number 5 --view set
    // --drawing 1 --size 204 --frames (largest set count) --stream ppm.
    if (!hasView) arguments.insert(arguments.end(), {"--view", "set"});
    if (!hasDrawing) arguments.insert(arguments.end(), {"--drawing", "1"});
    if (!hasSize) arguments.insert(arguments.end(), {"--size", "204"});
    if (!hasFrames) {
        // An open-ended run: as many frames as one run of the window makes.
        const ExportView view = viewName == "parquet" ? ExportView::Parquet : ExportView::Set;
        arguments.insert(arguments.end(),
                         {"--frames", std::to_string(LargestFrameCount(view))});
    }
    // The page words cannot name an output, so this stream flag never meets a second one.
    arguments.insert(arguments.end(), {"--stream", "ppm"});

    const ExportArguments read = ReadExportArguments(arguments);
    if (!read.error.empty()) {
        failed.error = read.error;
        return failed;
    }
    // A fresh PageSettings, so error stays empty on success.
    PageSettings page;
    page.settings = read.settings;
    page.framesGiven = hasFrames;
    return page;
}

std::string PageAddressOf(const ExportSettings& settings, bool framesGiven) {
    const bool parquet = settings.view == ExportView::Parquet;
    std::string query = "?view=" + ViewName(parquet) +
                        "&drawing=" + std::to_string(settings.drawingIndex + 1) +
                        "&size=" + std::to_string(settings.side) +
                        "&number=" + std::to_string(settings.number);
    const std::string options = OptionList(parquet, settings.drawingIndex, settings.options);
    if (!options.empty()) query += "&options=" + options;
    if (parquet) {
        // A seed of 1 is left out of the address.
        if (settings.seed != 1) query += "&seed=" + std::to_string(settings.seed);
    } else {
        // The shortest text that reads back as the same double.
        char text[32];
        // 17 significant digits always read back as the same finite double, so the loop ends with
        // a matching text: 2.5 fails with one digit ("2") and stops at two, 1.0 stops at once with
        // "1".
        for (int digits = 1; digits <= 17; ++digits) {
            std::snprintf(text, sizeof text, "%.*g", digits, settings.startExponent);
            double back = 0.0;
            if (std::sscanf(text, "%lf", &back) == 1 && back == settings.startExponent) break;
        }
        query += "&start=";
        query += text;
    }
    // Without framesGiven no frames word is written, so the link starts an open-ended run.
    if (framesGiven) query += "&frames=" + std::to_string(settings.frames);
    return query;
}

}  // namespace kelvo
