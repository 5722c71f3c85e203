#pragma once
// What the sync engine reaches above its own layer: the recording controller and processing coordinator of the
// process (is a recording busy here, the removal of one the server deleted, the journals of lines the server
// renumbered) and the colour theme the user chose.
namespace pelko {

class SyncEngine;
class ThemeStore;

// Keeps the engine's other services as they are.
void installSyncEngineHooks(SyncEngine &engine, ThemeStore &themes);
// The recorder's and the processing's part alone (installSyncEngineHooks installs it too).
void installSyncEngineRecordingHooks(SyncEngine &engine);

} // namespace pelko
