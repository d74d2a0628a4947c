/*
 * Maps a key press and its modifiers to a window command id, or to 0 so that the caller can treat
 * it as ordinary input.
 */
#include "app/WindowCommands.h"

#include "platform/Events.h"

namespace quilla {

int acceleratorCommand(int key, bool alt, bool ctrl, bool shift) {
    namespace vk = platform::vk;
    if (key == vk::F1 && !alt && !ctrl && !shift)
        return command::Help;
    if (!alt)
        return 0;
    // With Alt, Ctrl and Shift count just as a pair: Alt+Ctrl+Shift+M gives ReturnToTitle, while
    // Alt+Ctrl+S ends in 0.
    if (ctrl && shift) {
        if (key == 'M')
            return command::ReturnToTitle;
        if (key == 'W')
            return command::HomePage;
        return 0;
    }
    if (ctrl || shift)
        return 0;
    switch (key) {
    case 'A': return command::AutoPlay;
    case 'C': return command::Config;
    case 'H': return command::HideMessage;
    case 'K': return command::Skip;
    case 'L': return command::Load;
    case 'Q': return command::QuickSave;
    case 'S': return command::Save;
    case vk::Return: return command::ToggleScreenMode;
    default: return 0;
    }
}

} // namespace quilla
