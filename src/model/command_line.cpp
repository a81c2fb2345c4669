/*
 * Splits a program's arguments into one value per flag spec and offers strict readers for whole
 * and decimal numbers plus their shared error text. ReadFlags walks the arguments once. FlagName
 * strips the dashes and any "=value", help is caught before the spec lookup, and each matched spec
 * fills one optional slot. The first argument that cannot be read sets a one-line error and stops
 * the walk. The number readers are separate: callers run them on the strings ReadFlags returns.
 */
#include "model/command_line.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "model/command_line_words.h"

namespace kelvo {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The flag's name: "--name" or "-name" without its dashes and without "=value".
// Empty for what is not written as a flag ("value", "-", "--").
std::string_view FlagName(std::string_view argument) {
    std::string_view body;
    if (StartsWith(argument, "--")) {
        body = argument.substr(2);
    } else if (StartsWith(argument, "-")) {
        body = argument.substr(1);
    } else {
        return {};
    }
    // With no '=' the find gives npos and the whole body stays, so "--view=set" gives "view" and
    // "--" gives "".
    return body.substr(0, body.find('='));
}

}  // namespace

FlagValues ReadFlags(const std::vector<std::string>& arguments, std::span<const FlagSpec> flags) {
    FlagValues read;
    read.values.resize(flags.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const std::string_view name = FlagName(argument);
        // "-" and "value" count as not flag-like, while "--" passes here and is refused below as
        // an unknown flag because its name is empty.
        const bool flagLike = argument.size() > 1 && argument[0] == '-';
        if (!flagLike) {
            read.error = "unexpected argument " + Quoted(argument) + " (see --help)";
            return read;
        }
        const std::size_t equals = argument.find('=');
        // Errors always use the two-dash spelling, so "-view" is reported as "--view".
        const std::string spelled = "--" + std::string(name);
        // Help only sets a mark and moves on, so an unreadable argument before or after it still
        // gives the error. "--h" is not help and falls through to the lookup.
        if (name == "help" || (name == "h" && !StartsWith(argument, "--"))) {
            if (equals != std::string_view::npos) {
                read.error = spelled + " takes no value";
                return read;
            }
            read.help = true;
            continue;
        }
        std::size_t flag = 0;
        while (flag < flags.size() && flags[flag].name != name) ++flag;
        if (name.empty() || flag == flags.size()) {
            read.error = "unknown flag " + Quoted(argument.substr(0, equals)) + " (see --help)";
            return read;
        }
        std::optional<std::string>& slot = read.values[flag];
        // A flag without a value stores "" rather than nothing, so repeating it is caught here
        // too.
        if (slot) {
            read.error = spelled + " is given twice";
            return read;
        }
        if (!flags[flag].takesValue) {
            if (equals != std::string_view::npos) {
                read.error = spelled + " takes no value";
                return read;
            }
            slot = std::string();
        } else if (equals != std::string_view::npos) {
            // Everything after the first '=' is the value: "--view=a=b" gives "a=b", and "--view="
            // gives "".
            slot = std::string(argument.substr(equals + 1));
        } else if (i + 1 < arguments.size() && !StartsWith(arguments[i + 1], "--")) {
            slot = arguments[++i];
        } else {
            read.error = spelled + " needs a value";
            return read;
        }
    }
    // values was sized to the specs up front, so it has one slot per spec even when an error ends
    // the reading.
    return read;
}

std::optional<long long> ReadWholeIn(std::string_view text, long long lowest, long long highest) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, value);
    // from_chars takes a leading minus but no plus or blanks. stop != end refuses trailing text
    // such as "2.0", and an overflowing "99999999999999999999" gives result_out_of_range.
    if (text.empty() || problem != std::errc() || stop != end || value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ReadFiniteNumber(std::string_view text) {
    double value = 0.0;
#if defined(__cpp_lib_to_chars)
    const char* end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, value);
    // from_chars accepts "inf" and "nan", which isfinite refuses. "1e999" gives
    // result_out_of_range, and "0x10" stops at 'x'.
    if (text.empty() || problem != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
#else
    // A standard library without from_chars for doubles (the browser
    // build's): strtod reads the same decimal forms once the text is known to
    // hold only them (strtod alone would also take blanks, a plus sign and
    // hexadecimal). The browser build's locale is always "C".
    if (text.empty() || text.front() == '+' ||
        text.find_first_not_of("0123456789.eE+-") != std::string_view::npos) {
        return std::nullopt;
    }
    // The copy supplies the terminating zero that strtod needs and a string_view does not
    // guarantee.
    const std::string copy(text);
    char* stop = nullptr;
    value = std::strtod(copy.c_str(), &stop);
    // On overflow, as with "1e999", strtod returns an infinite value that isfinite refuses.
    if (stop != copy.c_str() + copy.size() || !std::isfinite(value)) return std::nullopt;
#endif
    return value;
}

std::string WholeNumberError(std::string_view what, long long lowest, long long highest,
                             std::string_view text) {
    return std::string(what) + " must be a whole number from " + std::to_string(lowest) + " to " +
           std::to_string(highest) + ", not " + Quoted(text);
}

}  // namespace kelvo
