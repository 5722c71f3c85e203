#pragma once
// The short, human-readable name of the computer ("MacBook Air (M2)", "XPS 13 9310"), shown to the user's other
// devices in live sessions and sent to the maker's server with every request. On Linux the hardware model is the
// firmware's product name; Apple hardware reports its model identifier there, which the table turns into the
// marketing name.
#include <QHash>
#include <QString>

namespace pelko {

// Made once per process, on first use; any thread.
QString deviceModelName();
// The firmware's product name, trimmed; empty when it cannot be read.
QString readHardwareModel();
// The marketing name of an Apple model identifier, its family for an unknown identifier, a PC's own product name
// unchanged, and "Linux" when there is nothing to go by.
QString modelFamilyName(const QString &hardwareModel);
// Only ASCII letters, digits and " ,.()+-", at most 40 characters, trimmed; "Linux" when nothing is left.
QString cleanDeviceName(const QString &name);
const QHash<QString, QString> &marketingModelNames();

// Where readHardwareModel() looks; tests point it at a file of their own. An empty path restores the default.
void setHardwareModelPathForTesting(const QString &path);

} // namespace pelko
