#pragma once
// The notes zoom: one factor for every zoomable editor of the process, kept in the user defaults so it outlasts
// the process. A change is announced by changed(), with the object that made it (none from the shortcuts), so
// that the editor that stored its own magnification does not adopt it a second time.
#include <QObject>
#include <array>

namespace pelko {

class DocZoom : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kDefaultsKey = "notes.zoom";
    static constexpr auto kChangedNotification = "pelko.notesZoomChanged";
    static constexpr double kMinimum = 0.8;
    static constexpr double kMaximum = 2.0;
    static constexpr std::array<double, 8> steps{0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0};

    static DocZoom &shared();

    // The stored factor: a missing, non-numeric or non-positive value reads as 1.0, others are clamped.
    static double current();
    // One step up (+1) or down (-1) from the current factor; beyond the ends the system beep and no change.
    // True when the factor changed.
    static bool step(int direction);
    // Stores `value`, clamped, and announces it with `sender`.
    static void set(double value, QObject *sender = nullptr);

Q_SIGNALS:
    void changed(QObject *sender);
};

} // namespace pelko
