#pragma once
// An audio input the user can choose: its id is what the recording stores as the chosen input and what the
// capture sink looks up; its name is shown.
#include <QList>
#include <QString>
#include <functional>

class QObject;

namespace pelko {

struct AudioInputDevice {
    QString id;
    QString name;

    // The system's audio inputs, sorted by name.
    static QList<AudioInputDevice> available();
    // Sorted by name in the user's locale, ignoring letter case; names that compare equal keep their order.
    static QList<AudioInputDevice> sortedByName(QList<AudioInputDevice> devices);
    // Runs `changed` on the main thread whenever an input is connected or disconnected, for as long as `context`
    // lives.
    static void watch(QObject *context, std::function<void()> changed);

    bool operator==(const AudioInputDevice &) const = default;
};

size_t qHash(const AudioInputDevice &device, size_t seed = 0);

} // namespace pelko
