// Fuzzes the command-line grammar both programs share. The input is a list of
// arguments separated by zero bytes. Whatever it holds, reading must not
// crash, an error must be one line, and a successful reading must be stable:
// the values it found, written back as "--name=value", read the same again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/command_line.h"

namespace {

constexpr std::array<kelvo::FlagSpec, 4> kFlags = {
    {{"root", false}, {"window-id", true}, {"view", true}, {"number", true}}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back() += static_cast<char>(data[i]);
        }
    }
    const kelvo::FlagValues read = kelvo::ReadFlags(arguments, kFlags);
    if (read.values.size() != kFlags.size()) std::abort();
    if (read.error.find('\n') != std::string::npos) std::abort();
    if (!read.error.empty()) return 0;

    std::vector<std::string> again;
    for (std::size_t flag = 0; flag < kFlags.size(); ++flag) {
        const std::optional<std::string>& value = read.values[flag];
        if (!value) continue;
        std::string argument = "--" + std::string(kFlags[flag].name);
        if (kFlags[flag].takesValue) argument += "=" + *value;
        again.push_back(argument);
    }
    if (read.help) again.push_back("-h");
    const kelvo::FlagValues reread = kelvo::ReadFlags(again, kFlags);
    if (!reread.error.empty() || reread.help != read.help || reread.values != read.values) std::abort();
    return 0;
}
