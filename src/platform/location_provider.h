#pragma once
// The device's approximate position for the weather: whether the user allowed it, a when-in-use request that asks
// the user, and one-shot position requests with reduced accuracy (never continuous updates). Main thread.
#include <QObject>

namespace pelko {

class LocationProvider : public QObject
{
    Q_OBJECT
public:
    enum class Authorization : quint8 { notDetermined, restricted, denied, authorized };

    using QObject::QObject;

    virtual Authorization authorization() const = 0;
    // Asks the user; the answer arrives as authorizationChanged.
    virtual void requestWhenInUse() = 0;
    // One position, then positionUpdated or failed.
    virtual void requestPosition() = 0;

Q_SIGNALS:
    void authorizationChanged();
    void positionUpdated(double latitude, double longitude);
    void failed();
};

} // namespace pelko
