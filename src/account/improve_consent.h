#pragma once
// The user's consent to help improve the application: whether the choice is being collected, answered and
// enabled, and the view state around asking. One instance for the process, main thread; sign-out resets it.
#include "account/account_json_reader.h"

#include <QObject>
#include <QString>
#include <optional>

namespace pelko {

class ImproveConsent : public QObject
{
    Q_OBJECT
public:
    struct Status {
        bool collecting = false;
        bool answered = false;
        bool enabled = false;

        // All three keys are required Booleans; extra keys are ignored.
        static AccountDecoding<Status> fromJson(const QJsonObject &object);
        bool operator==(const Status &) const = default;
    };

    explicit ImproveConsent(QObject *parent = nullptr);
    static ImproveConsent &shared();

    const std::optional<Status> &status() const { return m_status; }
    void setStatus(const std::optional<Status> &status);
    bool saving() const { return m_saving; }
    void setSaving(bool saving);
    bool dismissed() const { return m_dismissed; }
    void setDismissed(bool dismissed);
    // Whose status is held.
    const std::optional<QString> &ownerToken() const { return m_ownerToken; }
    void setOwnerToken(const std::optional<QString> &token);

    // Back to the first state, except `saving`, which belongs to a save still under way.
    void reset();

Q_SIGNALS:
    void statusChanged();
    void savingChanged();
    void dismissedChanged();
    void ownerTokenChanged();

private:
    std::optional<Status> m_status;
    bool m_saving = false;
    bool m_dismissed = false;
    std::optional<QString> m_ownerToken;
};

} // namespace pelko
