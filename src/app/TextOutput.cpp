#include "app/TextOutput.h"

#include "core/SystemParams.h"
#include "platform/Platform.h"
#include "text/MessageTranscript.h"
#include "util/Trace.h"

#include <cerrno>
#include <cstring>

namespace quilla {

TextOutput::~TextOutput() {
    if (file_ && ownsFile_) std::fclose(file_);
}

bool TextOutput::open(const std::filesystem::path& destination, std::string& error) {
    if (destination == "-") {
        file_ = stdout;
        ownsFile_ = false;
        return true;
    }
    // Append: a translator's file collects the text of every session.
    std::FILE* file = std::fopen(destination.c_str(), "ab");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    file_ = file;
    ownsFile_ = true;
    return true;
}

void TextOutput::messageShown(std::string_view speaker, std::string_view text) {
    const MessageTranscript transcript = transcribeMessage(speaker, text);
    if (transcript.empty()) return;
    if (file_) write(transcript.joined("\n\t") + "\n");
    if (settings_.copyTextToClipboard()) platform_.setClipboardText(transcript.joined("\n"));
}

void TextOutput::write(const std::string& record) {
    // One write per record and a flush, so that a reader following the file
    // (or the pipe) gets whole messages as they come.
    if (std::fwrite(record.data(), 1, record.size(), file_) == record.size() &&
        std::fflush(file_) == 0)
        return;
    // A full disk or a reader that went away: the game plays on without it.
    trace_.error(std::string("the text output could not be written (") + std::strerror(errno) +
                 "); it stops here");
    if (ownsFile_) std::fclose(file_);
    file_ = nullptr;
}

} // namespace quilla
