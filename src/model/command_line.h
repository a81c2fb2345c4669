#pragma once

// The grammar of kelvo-export's and kelvo-saver's command lines, read the same
// way for both, with the same one-line errors.
//
// - A flag is written "--name value", "--name=value", or with a single dash
//   ("-name value", "-name=value"), the spelling screen-saver hosts use.
// - A flag that takes a value always takes the next argument, unless that
//   starts with "--": so "--number -5" and "--view -root" give the values
//   "-5" and "-root", while "--out --stream ppm" lacks its value.
// - "--help", "-help" and "-h" ask for the usage. Help wins over every other
//   well-formed argument, but not over an argument that cannot be read.
// - Each flag may be given once. An argument that is not a flag is refused.
//
// Reading only splits the arguments into values; what a value means is the
// program's to check, with the number readers below.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// A flag a program takes: its name without dashes, and whether a value follows.
struct FlagSpec {
    std::string_view name;
    bool takesValue = true;
};

struct FlagValues {
    bool help = false;   // --help, -help or -h was given
    std::string error;   // one line; empty when every argument could be read
    // One entry per flag, in the order of the specs: the value given, "" for a
    // flag without a value, nothing for a flag not given.
    std::vector<std::optional<std::string>> values;
};

// Splits the arguments after the program name by `flags`. The first argument
// that cannot be read gives the error and ends the reading.
FlagValues ReadFlags(const std::vector<std::string>& arguments, std::span<const FlagSpec> flags);

// A whole number written as digits with an optional minus sign and nothing
// else, within [lowest, highest]; nothing otherwise.
std::optional<long long> ReadWholeIn(std::string_view text, long long lowest, long long highest);

// A finite decimal number such as 2, -0.5 or 1.37 (no infinity, no NaN, no
// hexadecimal); nothing otherwise.
std::optional<double> ReadFiniteNumber(std::string_view text);

// "WHAT must be a whole number from LOWEST to HIGHEST, not 'TEXT'".
std::string WholeNumberError(std::string_view what, long long lowest, long long highest,
                             std::string_view text);

}  // namespace kelvo
