#pragma once
#include <QString>

namespace pelko {

// The application's data folder ($XDG_DATA_HOME/Pelko): account folders, the legacy store and the imported
// sources live under it. Found once per process and made with its parents (a failure to make it is ignored).
QString appSupportFolder();
// Forgets the folder found so far, so that the next call follows changed XDG variables. For tests.
void resetAppSupportFolderForTesting();

} // namespace pelko
