#pragma once
// The system's font configuration (fontconfig), read once per process. Reading it, parsing its configuration files
// and loading its caches, takes milliseconds; a worker can do it while the application sets itself up.
namespace pelko::font_configuration {

// Starts reading the configuration on a worker thread; later calls do nothing.
void readInBackground();
// Returns once a read started by readInBackground() is done; at once when none was started.
void awaitRead();

} // namespace pelko::font_configuration
