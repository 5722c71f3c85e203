#pragma once
// What the library page, its cards and its banners act through: the library store, the recorder and the
// processing coordinator, and the shell's navigation handed in as callbacks (the router lives above this layer).
// Null stores and empty callbacks do nothing.
#include <QUuid>
#include <functional>

namespace pelko {

class LibraryStore;
class LiveRelay;
class LiveWatcher;
class ProcessingCoordinator;
class RecordingController;
class TranslationCenter;

struct HomeEnvironment {
    LibraryStore *context = nullptr;
    RecordingController *recorder = nullptr;
    ProcessingCoordinator *coordinator = nullptr;
    TranslationCenter *translationCenter = nullptr;
    // The shared watcher and relay when none is given.
    LiveWatcher *watcher = nullptr;
    LiveRelay *relay = nullptr;
    std::function<void()> openWorkspace;
    std::function<void(const QUuid &)> openDetail;
    // Opens the upload page, starting in paste mode when asked.
    std::function<void(bool paste)> openUpload;

    LiveWatcher &liveWatcher() const;
    LiveRelay &liveRelay() const;
    bool recorderActive() const;
    void save() const;
};

} // namespace pelko
