#pragma once

#include "core/StringTable.h"
#include "platform/Platform.h"

#include <functional>
#include <string>

namespace quilla {

// The program's message boxes as the scenes and the window ask them: drawn by
// the program over the picture and modal without blocking, so the answer
// arrives later through `then` (never from inside the call). While a box is
// open the scenes stand still and every pointer and key event goes to it.
class Questions {
public:
    using Answer = platform::MessageBoxAnswer;
    using Then = std::function<void(Answer)>;

    virtual ~Questions() = default;

    // Shows string `id` with the window title as caption.
    virtual void ask(StringId id, platform::MessageBoxStyle style, Then then = {}) = 0;
    // Shows a text that is not in the string table (UTF-8); `traceName`
    // names it in the trace.
    virtual void askText(const std::string& title, const std::string& text,
                         platform::MessageBoxStyle style, const std::string& traceName,
                         Then then = {}) = 0;
};

} // namespace quilla
