#include "export/frame_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kelvo {

namespace {

std::string Quoted(const std::string& text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted += text;
    quoted += '\'';
    return quoted;
}

std::string ErrorText(int error) { return std::strerror(error); }

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// Writes all of `bytes` to `descriptor`; the errno of the failure, or 0.
int WriteAll(int descriptor, const std::vector<char>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        written += static_cast<std::size_t>(count);
    }
    return 0;
}

int DigitsOf(int value) {
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

std::string FrameFileName(int index, int frameCount, const std::string& extension) {
    const std::string number = std::to_string(index);
    const int width = DigitsOf(frameCount > 1 ? frameCount - 1 : 0);
    const std::size_t padding =
        static_cast<std::size_t>(width) > number.size() ? static_cast<std::size_t>(width) - number.size() : 0;
    return "frame-" + std::string(padding, '0') + number + extension;
}

std::string CheckOutputFolder(const std::string& folder) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return "cannot use folder " + Quoted(folder) + ": " + ErrorText(errno);
    }
    if (!S_ISDIR(status.st_mode)) return Quoted(folder) + " is not a folder";
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "cannot write to folder " + Quoted(folder) + ": " + ErrorText(errno);
    }
    return {};
}

std::string TemporaryFramePath(const std::string& folder, const std::string& name) {
    return JoinPath(folder, "." + name + ".part");
}

std::string WriteFrameFile(const std::string& folder, const std::string& name, int index,
                           const std::vector<char>& bytes) {
    const std::string path = JoinPath(folder, name);
    const std::string temporary = TemporaryFramePath(folder, name);
    auto failure = [&](int error) {
        return "cannot write frame " + std::to_string(index) + " to " + Quoted(path) + ": " +
               ErrorText(error);
    };
    const int descriptor =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) return failure(errno);
    int error = WriteAll(descriptor, bytes);
    if (::close(descriptor) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failure(error);
    }
    return {};
}

std::vector<char> EncodePpm(const std::uint32_t* pixels, int side) {
    const std::string header =
        "P6\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
    const std::size_t count = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    std::vector<char> bytes(header.begin(), header.end());
    bytes.reserve(header.size() + 3 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = pixels[i];
        bytes.push_back(static_cast<char>((pixel >> 16) & 0xFF));
        bytes.push_back(static_cast<char>((pixel >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(pixel & 0xFF));
    }
    return bytes;
}

std::string WritePpmFrame(std::FILE* stream, const std::uint32_t* pixels, int side, int index) {
    const std::vector<char> bytes = EncodePpm(pixels, side);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() ||
        std::fflush(stream) != 0) {
        return "cannot write frame " + std::to_string(index) + " to standard output: " +
               ErrorText(errno);
    }
    return {};
}

std::string ProgressLine(int done, int total, int barWidth) {
    const int filled = total > 0 ? static_cast<int>(static_cast<long long>(done) * barWidth / total) : 0;
    return "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(barWidth - filled), '.') + "] " +
           std::to_string(done) + "/" + std::to_string(total) + " frames";
}

}  // namespace kelvo
