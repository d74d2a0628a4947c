/*
 * Writes events as single lines to a file, a string or both. The event() overloads and error()
 * meet in writeEvent(), which builds the line before writeLine() hands it to whichever outputs are
 * set. Without a tick source the tick is 0.
 */
#include "util/Trace.h"

namespace quilla {

Trace::~Trace() {
    if (file_)
        std::fclose(file_);
}

bool Trace::openFile(const std::string& path) {
    if (file_)
        std::fclose(file_);
    // If this fails, the earlier file is already closed and file_ is null, so file output stops.
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Trace::event(std::string_view name, std::initializer_list<std::string_view> fields) {
    writeEvent(name, fields);
}

void Trace::event(std::string_view name, const std::vector<std::string>& fields) {
    writeEvent(name, fields);
}

template <class Fields> void Trace::writeEvent(std::string_view name, const Fields& fields) {
    if (!enabled())
        return;
    std::string line = std::to_string(ticks_ ? ticks_() : 0);
    line += '\t';
    line += name;
    for (std::string_view f : fields) {
        line += '\t';
        // Fields never contain the separators themselves.
        for (char c : f)
            line += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
    }
    line += '\n';
    writeLine(line);
}

void Trace::error(std::string_view what) {
    if (enabled()) {
        event("error", {what});
        return;
    }
    // A string_view need not end in a NUL, so its length is passed.
    std::fprintf(stderr, "quilla: %.*s\n", static_cast<int>(what.size()), what.data());
}

void Trace::writeLine(const std::string& line) {
    if (sink_)
        sink_->append(line);
    if (file_) {
        std::fwrite(line.data(), 1, line.size(), file_);
        // Flushing per line keeps the events before a crash in the file.
        std::fflush(file_);
    }
}

} // namespace quilla
