#pragma once

namespace quilla {

// Whether an installation-wide data file (the system variables, the
// seen-picture registry) is written back when its owner object is destroyed,
// provided it has a file and changed since it was last loaded or saved.
enum class SaveAtExit { No, Yes };

} // namespace quilla
