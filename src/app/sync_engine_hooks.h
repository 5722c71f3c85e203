#pragma once
// What the sync engine reaches above its own layer: the recording controller and processing coordinator of the
// process (is a recording busy here, the removal of one the server deleted) and the colour theme the user chose.
namespace pelko {

class SyncEngine;
class ThemeStore;

// Keeps the engine's other services as they are.
void installSyncEngineHooks(SyncEngine &engine, ThemeStore &themes);

} // namespace pelko
