#include "export/frame_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "model/command_line_words.h"
#include "platform/worker_thread.h"

namespace kelvo {

namespace {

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
    const std::size_t padding = static_cast<std::size_t>(width) > number.size()
                                    ? static_cast<std::size_t>(width) - number.size()
                                    : 0;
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

namespace {

// ---- The temporary file's name ----------------------------------------------

// How often a new random name is tried when the one drawn exists already.
constexpr int kTemporaryNameTries = 100;

// Twelve characters of 64 kinds: 72 random bits, so that no other writer
// picks the same name and nobody can guess it in advance.
std::string RandomNamePart() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    unsigned char bytes[12];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // No random source: the name is still exclusive, only guessable.
        static std::atomic<unsigned long long> counter{0};
        unsigned long long mix = static_cast<unsigned long long>(
                                     std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                 (static_cast<unsigned long long>(::getpid()) << 40) ^
                                 (counter++ * 0x9E3779B97F4A7C15ull);
        for (unsigned char& byte : bytes) {
            byte = static_cast<unsigned char>(mix);
            mix = (mix >> 6) | (mix << 58);
        }
    }
    std::string part;
    for (const unsigned char byte : bytes) part += kAlphabet[byte & 63];
    return part;
}

// Creates a new hidden file beside folder/name for writing and stores its
// path in `temporary`; the descriptor, or -1 with errno set. O_EXCL makes the
// creation fail on any existing entry, a link included, so nothing is ever
// written through a name somebody else made.
int CreateTemporaryFile(const std::string& folder, const std::string& name,
                        std::string& temporary) {
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        temporary = JoinPath(folder, "." + name + "." + RandomNamePart() + ".part");
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

// ---- Removal on an interrupting signal ---------------------------------------
//
// The handler may use only async-signal-safe calls, so the path of the
// temporary file being written lives in a fixed buffer, and a flag says
// whether it names a file of ours. Only the writing thread's handler reads
// them; the writing thread changes them with the signals blocked, so the
// handler never sees a half-written path.

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

char g_temporaryPath[PATH_MAX];
volatile std::sig_atomic_t g_temporaryPathHeld = 0;
std::atomic<bool> g_removalInstalled{false};
pthread_t g_writingThread;

BeforeRenameHook g_beforeRenameHook = nullptr;

void RemoveTemporaryAndEnd(int signal) {
    if (pthread_equal(pthread_self(), g_writingThread) == 0) {
        // A signal sent to the process may land on any thread; the writing
        // thread takes it as soon as it may.
        ::pthread_kill(g_writingThread, signal);
        return;
    }
    if (g_temporaryPathHeld != 0) ::unlink(g_temporaryPath);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    ::sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signal, &defaultAction, nullptr);
    // Blocked while this handler runs: the signal ends the process, with its
    // usual status, as soon as the handler returns.
    ::raise(signal);
}

// True on the thread whose temporary file a signal removes.
bool TemporaryFileIsWatched() {
    return g_removalInstalled.load() && pthread_equal(pthread_self(), g_writingThread) != 0;
}

// Keeps the interrupting signals waiting on this thread for its lifetime.
class InterruptsHeld {
public:
    InterruptsHeld() {
        sigset_t signals;
        ::sigemptyset(&signals);
        for (const int signal : kInterruptSignals) ::sigaddset(&signals, signal);
        ::pthread_sigmask(SIG_BLOCK, &signals, &m_before);
    }
    ~InterruptsHeld() { ::pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t m_before{};
};

void WatchTemporaryFile(const std::string& temporary) {
    if (temporary.size() >= sizeof g_temporaryPath) return;  // open refuses such a path anyway
    std::memcpy(g_temporaryPath, temporary.c_str(), temporary.size() + 1);
    g_temporaryPathHeld = 1;
}

void ForgetTemporaryFile() { g_temporaryPathHeld = 0; }

}  // namespace

void RemoveTemporaryFileOnInterrupt() {
    g_writingThread = pthread_self();
    g_removalInstalled = true;
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndEnd;
    ::sigemptyset(&action.sa_mask);
    for (const int signal : kInterruptSignals) ::sigaddset(&action.sa_mask, signal);
    // Threads that only pass the signal on go back to what they were doing.
    action.sa_flags = SA_RESTART;
    for (const int signal : kInterruptSignals) {
        struct sigaction before {};
        ::sigaction(signal, nullptr, &before);
        // A signal ignored from the start (nohup, a background job) stays ignored.
        if (before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

void SetBeforeRenameHook(BeforeRenameHook hook) { g_beforeRenameHook = hook; }

std::string WriteFrameFile(const std::string& folder, const std::string& name, int index,
                           const std::vector<char>& bytes) {
    const std::string path = JoinPath(folder, name);
    auto failure = [&](int error) {
        return "cannot write frame " + std::to_string(index) + " to " + Quoted(path) + ": " +
               ErrorText(error);
    };
    const bool watched = TemporaryFileIsWatched();
    std::string temporary;
    int descriptor = -1;
    int error = 0;
    {
        // A signal between the creation and the watch would leave the file.
        std::optional<InterruptsHeld> held;
        if (watched) held.emplace();
        descriptor = CreateTemporaryFile(folder, name, temporary);
        if (descriptor < 0) error = errno;
        if (descriptor >= 0 && watched) WatchTemporaryFile(temporary);
    }
    if (descriptor < 0) return failure(error);
    error = WriteAll(descriptor, bytes);
    if (::close(descriptor) != 0 && error == 0) error = errno;
    if (error == 0 && g_beforeRenameHook != nullptr) g_beforeRenameHook(temporary.c_str());
    {
        // After the rename the name may be somebody else's again.
        std::optional<InterruptsHeld> held;
        if (watched) held.emplace();
        if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
        if (error != 0) ::unlink(temporary.c_str());
        if (watched) ForgetTemporaryFile();
    }
    if (error != 0) return failure(error);
    return {};
}

namespace {

std::string PpmHeader(int side) {
    return "P6\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
}

}  // namespace

std::size_t PpmSize(int side) {
    return PpmHeader(side).size() + 3 * static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
}

void EncodePpm(const std::uint32_t* pixels, int side, std::vector<char>& bytes) {
    const std::string header = PpmHeader(side);
    const std::size_t count = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    bytes.resize(PpmSize(side));
    char* out = std::copy(header.begin(), header.end(), bytes.data());
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = pixels[i];
        *out++ = static_cast<char>((pixel >> 16) & 0xFF);
        *out++ = static_cast<char>((pixel >> 8) & 0xFF);
        *out++ = static_cast<char>(pixel & 0xFF);
    }
}

std::vector<char> EncodePpm(const std::uint32_t* pixels, int side) {
    std::vector<char> bytes;
    EncodePpm(pixels, side, bytes);
    return bytes;
}

std::string WritePpmFrame(std::FILE* stream, const std::uint32_t* pixels, int side, int index,
                          std::vector<char>& buffer) {
    EncodePpm(pixels, side, buffer);
    if (std::fwrite(buffer.data(), 1, buffer.size(), stream) != buffer.size() ||
        std::fflush(stream) != 0) {
        return "cannot write frame " + std::to_string(index) +
               " to standard output: " + ErrorText(errno);
    }
    return {};
}

std::string ProgressLine(int done, int total, int barWidth) {
    const int filled =
        total > 0 ? static_cast<int>(static_cast<long long>(done) * barWidth / total) : 0;
    return "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(barWidth - filled), '.') + "] " +
           std::to_string(done) + "/" + std::to_string(total) + " frames";
}

// ---------------------------------------------------------------------------
// Encoding on helper threads, writing in order
// ---------------------------------------------------------------------------

namespace {

// Frames held per encoder, encoded or waiting: enough that an encoder always
// finds the next frame when it is done, few enough to keep memory small.
constexpr int kFramesPerEncoder = 2;

}  // namespace

OrderedFrameWriter::OrderedFrameWriter(int encoders, Encode encode, Write write)
    : m_encode(std::move(encode)), m_write(std::move(write)) {
    for (int i = 0; i < encoders; ++i) {
        std::optional<std::thread> encoder = StartThreadAtCallerPriority([this] { EncoderLoop(); });
        if (!encoder) break;
        m_encoders.push_back(std::move(*encoder));
    }
}

OrderedFrameWriter::~OrderedFrameWriter() {
    {
        std::lock_guard guard(m_lock);
        m_quit = true;
    }
    m_jobReady.notify_all();
    for (std::thread& encoder : m_encoders) encoder.join();
}

int OrderedFrameWriter::HeldFrames() const {
    return m_encoders.empty() ? 0 : kFramesPerEncoder * static_cast<int>(m_encoders.size());
}

bool OrderedFrameWriter::Reserve(int side, std::size_t encodedBytes, std::size_t workBytes) {
    // Submit keeps at most HeldFrames() frames unwritten between calls, and
    // takes one more while it runs.
    const auto count = static_cast<std::size_t>(HeldFrames() + 1);
    const std::size_t pixels = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
    try {
        std::vector<Slot> slots(count);
        for (Slot& slot : slots) {
            slot.pixels.reserve(pixels);
            slot.bytes.reserve(encodedBytes);
            slot.work.resize(workBytes);
        }
        std::lock_guard guard(m_lock);
        m_slots = std::move(slots);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

OrderedFrameWriter::Slot* OrderedFrameWriter::NextWaiting() {
    Slot* next = nullptr;
    for (Slot& slot : m_slots) {
        if (slot.state == Slot::State::Waiting && (next == nullptr || slot.index < next->index)) {
            next = &slot;
        }
    }
    return next;
}

OrderedFrameWriter::Slot* OrderedFrameWriter::NextToWrite() {
    for (Slot& slot : m_slots) {
        if (slot.state == Slot::State::Encoded && slot.index == m_written) return &slot;
    }
    return nullptr;
}

Encoding OrderedFrameWriter::EncodeSlot(Slot& slot) {
    slot.bytes.clear();
    try {
        return m_encode(slot.pixels.data(), slot.side, slot.bytes, slot.work);
    } catch (const std::bad_alloc&) {
        // An encoder that breaks its promise not to throw still ends the
        // export with the memory error rather than ending the process.
        return Encoding::NoMemory;
    }
}

void OrderedFrameWriter::EncoderLoop() {
    std::unique_lock guard(m_lock);
    for (;;) {
        Slot* slot = nullptr;
        m_jobReady.wait(guard, [&] { return m_quit || (slot = NextWaiting()) != nullptr; });
        if (m_quit) return;
        slot->state = Slot::State::Encoding;
        guard.unlock();
        // The slot is this thread's until it is marked encoded.
        const Encoding result = EncodeSlot(*slot);
        guard.lock();
        slot->result = result;
        slot->state = Slot::State::Encoded;
        m_frameEncoded.notify_all();
    }
}

bool OrderedFrameWriter::WriteSlot(Slot& slot) {
    // Encoded slots are left alone by the encoders: the bytes are read here
    // without the lock, while the encoders go on.
    const int index = slot.index;
    bool written = false;
    if (slot.result == Encoding::NoMemory) {
        m_outOfMemory = true;
        m_error = "no memory to encode frame " + std::to_string(index);
    } else {
        if (slot.result == Encoding::Failed) slot.bytes.clear();
        m_error = m_write(index, slot.bytes);
        written = m_error.empty();
    }
    {
        std::lock_guard guard(m_lock);
        slot.state = Slot::State::Free;
        slot.index = -1;
    }
    if (!written) return false;
    ++m_written;
    return true;
}

bool OrderedFrameWriter::WriteReady(bool wait) {
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock guard(m_lock);
            if (wait) {
                m_frameEncoded.wait(guard, [this] { return NextToWrite() != nullptr; });
                wait = false;
            }
            slot = NextToWrite();
        }
        if (slot == nullptr) return true;
        if (!WriteSlot(*slot)) return false;
    }
}

bool OrderedFrameWriter::Submit(const std::uint32_t* pixels, int side) {
    if (!m_error.empty()) return false;
    if (m_slots.empty() && !Reserve(side, 0, 0)) {
        m_outOfMemory = true;
        m_error = "no memory to hold frame " + std::to_string(m_submitted);
        return false;
    }
    // Frames held between calls leave at least one slot free.
    Slot* slot = nullptr;
    {
        std::lock_guard guard(m_lock);
        for (Slot& candidate : m_slots) {
            if (candidate.state == Slot::State::Free) {
                slot = &candidate;
                break;
            }
        }
    }
    if (slot == nullptr) {
        m_error = "no room for frame " + std::to_string(m_submitted);
        return false;
    }
    const int index = m_submitted++;
    try {
        // Within the reserved room: no allocation.
        slot->pixels.assign(pixels, pixels + static_cast<std::size_t>(side) * side);
    } catch (const std::bad_alloc&) {
        m_outOfMemory = true;
        m_error = "no memory to hold frame " + std::to_string(index);
        return false;
    }
    slot->index = index;
    slot->side = side;
    if (m_encoders.empty()) {
        slot->result = EncodeSlot(*slot);
        slot->state = Slot::State::Encoded;
        return WriteSlot(*slot);
    }
    {
        std::lock_guard guard(m_lock);
        slot->state = Slot::State::Waiting;
    }
    m_jobReady.notify_one();
    if (!WriteReady(false)) return false;
    while (m_submitted - m_written > HeldFrames()) {
        if (!WriteReady(true)) return false;
    }
    return true;
}

bool OrderedFrameWriter::Finish() {
    if (!m_error.empty()) return false;
    while (m_written < m_submitted) {
        if (!WriteReady(true)) return false;
    }
    return true;
}

}  // namespace kelvo
