#pragma once
// The toolkit's own dialogs (file, colour, message, print) in the programs' language.

namespace kiv {

// Installs the toolkit's Simplified Chinese texts into the running application, once; false when
// they are not installed on this machine (the dialogs then keep their English buttons).
bool InstallToolkitTexts();

}  // namespace kiv
