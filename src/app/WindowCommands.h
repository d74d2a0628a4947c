#pragma once

namespace quilla {

// The window's command ids (menu items and accelerators).
namespace command {
constexpr int VersionDialog = 104;
constexpr int Exit = 105;
constexpr int ToggleScreenMode = 32772;
constexpr int HomePage = 32773;
constexpr int ReturnToTitle = 32776;
constexpr int Save = 32778;
constexpr int QuickSave = 32779;
constexpr int Load = 32780;
constexpr int Config = 32781;
constexpr int AutoPlay = 32782;
constexpr int Skip = 32783;
constexpr int HideMessage = 32784;
constexpr int RestoreWindow = 32785;
constexpr int Help = 32787;
} // namespace command

// The accelerator table: the command a key press stands for, or 0.
int acceleratorCommand(int key, bool alt, bool ctrl, bool shift);

// The maker's home page, opened by command 32773.
inline constexpr const char* kHomePage = "https://quilla.example.org/";
// The help file beside the game's archives, opened by F1.
inline constexpr const char* kHelpFile = "quilbet.chm";
// The game's HTML help, beside the archives too, opened by F1 when the help
// file is missing or nothing on the desktop can open it.
inline constexpr const char* kHtmlHelpFile = "help/index.html";

} // namespace quilla
