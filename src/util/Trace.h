#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quilla {

// The record of observable events: one line per event, tab-separated, the tick
// first and the event's name second, then its fields (UTF-8). Headless runs
// write it to a file for tests and authors' tools; the program keeps it off.
// Content errors (a bad script line, a missing picture) go through error():
// into the trace when one is open, otherwise one line to standard error.
//
// Event names are stable once used: cmd, state, var, chain, scene, overlay,
// message, choice, stage, sound, save, load, box, end, error, speak,
// speakStop.
class Trace {
public:
    using TickSource = std::function<std::uint32_t()>;

    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Starts writing to `path`. False when the file cannot be created.
    [[nodiscard]] bool openFile(const std::string& path);
    // Writes into a string instead (tests).
    void captureToString(std::string* sink) { sink_ = sink; }
    void setTickSource(TickSource ticks) { ticks_ = std::move(ticks); }
    bool enabled() const { return file_ != nullptr || sink_ != nullptr; }

    void event(std::string_view name, std::initializer_list<std::string_view> fields = {});
    // The same with fields put together at run time (a list of choices).
    void event(std::string_view name, const std::vector<std::string>& fields);
    // A content error: never fatal, never shown to the player.
    void error(std::string_view what);

private:
    template <class Fields> void writeEvent(std::string_view name, const Fields& fields);
    void writeLine(const std::string& line);

    std::FILE* file_ = nullptr;
    std::string* sink_ = nullptr;
    TickSource ticks_;
};

} // namespace quilla
