#pragma once

namespace pelko {

// Names the application for QStandardPaths and the settings file: data under $XDG_DATA_HOME/Pelko,
// settings under $XDG_CONFIG_HOME/Pelko. Called once, right after the application object exists.
void applyApplicationIdentity();

} // namespace pelko
