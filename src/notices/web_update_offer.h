#pragma once
// Where the updater leaves a newer release it found, with what "Update" and "Not Now" do about it, and where the
// update prompt picks it up. Neither side knows the other: the updater sets the actions and then the offer; the
// prompt reads the offer, takes the action of the button, clears the offer and runs the action. Main thread only.
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace pelko {

class WebUpdateOffer : public QObject
{
    Q_OBJECT
public:
    struct Offer {
        qint64 build = 0;
        QString version;
        QStringList notes;
        bool operator==(const Offer &) const = default;
    };

    static WebUpdateOffer &shared();
    explicit WebUpdateOffer(QObject *parent = nullptr);

    const std::optional<Offer> &offer() const { return m_offer; }
    // An offer equal to the one held tells nobody.
    void setOffer(std::optional<Offer> offer);

    // Kept when the offer is cleared; the next offer replaces them.
    std::function<void()> onUpdate;
    std::function<void()> onLater;

Q_SIGNALS:
    void offerChanged();

private:
    std::optional<Offer> m_offer;
};

} // namespace pelko
