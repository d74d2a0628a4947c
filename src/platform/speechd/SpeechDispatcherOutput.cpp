#include "platform/speechd/SpeechDispatcherOutput.h"

#include <libspeechd.h>

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <string>

namespace quilla::platform {

namespace {

// The library's functions, looked up by their own names and types.
#define QUILLA_SPEECHD_FUNCTIONS(X)                                                                \
    X(spd_open2)                                                                                   \
    X(spd_close)                                                                                   \
    X(spd_say)                                                                                     \
    X(spd_cancel)                                                                                  \
    X(spd_set_language)

struct Library {
#define QUILLA_SPEECHD_MEMBER(name) decltype(&::name) name = nullptr;
    QUILLA_SPEECHD_FUNCTIONS(QUILLA_SPEECHD_MEMBER)
#undef QUILLA_SPEECHD_MEMBER
};

// The shared library's ABI name, the one libspeechd.h is made for.
constexpr const char* kLibraryFile = "libspeechd.so.2";

// Loaded once and kept for the life of the process, so that no connection
// ever outlives the library's code.
const Library* loadLibrary(std::string& why) {
    struct Loaded {
        Library library;
        bool ok = false;
        std::string why;
        Loaded() {
            void* handle = dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* error = dlerror();
                why = std::string("the speech library could not be loaded") +
                      (error ? std::string(": ") + error : std::string());
                return;
            }
#define QUILLA_SPEECHD_LOOKUP(name)                                                                \
    library.name = reinterpret_cast<decltype(library.name)>(dlsym(handle, #name));                 \
    if (!library.name) {                                                                           \
        why = "the speech library lacks " #name;                                                   \
        return;                                                                                    \
    }
            QUILLA_SPEECHD_FUNCTIONS(QUILLA_SPEECHD_LOOKUP)
#undef QUILLA_SPEECHD_LOOKUP
            ok = true;
        }
    };
    static const Loaded loaded;
    why = loaded.why;
    return loaded.ok ? &loaded.library : nullptr;
}

// libspeechd writes to its socket plainly: a daemon that went away would
// raise SIGPIPE, which ends a process that has not set the signal aside.
// While one of its calls runs the signal is held back on this thread, and
// one it raised is taken off again, so that the call just fails.
class PipeSignalHeld {
  public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~PipeSignalHeld() {
        sigset_t pending;
        if (!wasPending_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{0, 0};
            (void)sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

  private:
    sigset_t pipe_;
    sigset_t old_;
    bool wasPending_ = false;
};

} // namespace

struct SpeechDispatcherOutput::Connection {
    const Library* library = nullptr;
    SPDConnection* spd = nullptr;
};

SpeechDispatcherOutput::SpeechDispatcherOutput(SpeechAutospawn autospawn) : autospawn_(autospawn) {}

SpeechDispatcherOutput::~SpeechDispatcherOutput() {
    close();
}

bool SpeechDispatcherOutput::open(std::string& why) {
    if (connection_) return true;
    const Library* library = loadLibrary(why);
    if (!library) return false;
    char* error = nullptr;
    const PipeSignalHeld held;
    SPDConnection* spd = library->spd_open2("quilla", "main", nullptr, SPD_MODE_SINGLE, nullptr,
                                            autospawn_ == SpeechAutospawn::Yes ? 1 : 0, &error);
    // The reason is the caller's to free.
    const std::string reason = error ? std::string(": ") + error : std::string();
    std::free(error);
    if (!spd) {
        why = "no speech-dispatcher could be reached" + reason;
        return false;
    }
    // The game's texts and the program's own are Japanese: the daemon picks
    // the user's voice for that language (its default voice when it has none).
    (void)library->spd_set_language(spd, "ja");
    connection_ = std::make_unique<Connection>(Connection{library, spd});
    return true;
}

bool SpeechDispatcherOutput::isOpen() const {
    return connection_ != nullptr;
}

bool SpeechDispatcherOutput::speak(std::string_view utf8, std::string& why) {
    if (!connection_) return false;
    const std::string text(utf8); // the library takes a terminated string
    const PipeSignalHeld held;
    if (connection_->library->spd_say(connection_->spd, SPD_TEXT, text.c_str()) >= 0) return true;
    why = "the speech-dispatcher connection was lost";
    close();
    return false;
}

void SpeechDispatcherOutput::stop() {
    if (!connection_) return;
    const PipeSignalHeld held;
    (void)connection_->library->spd_cancel(connection_->spd);
}

void SpeechDispatcherOutput::close() {
    if (!connection_) return;
    const PipeSignalHeld held;
    connection_->library->spd_close(connection_->spd);
    connection_.reset();
}

} // namespace quilla::platform
