#pragma once
// The sync line under the account's name: a capsule with the loader while a run goes, else the cloud symbol, and
// the state in words. Clicking it asks for a sync at once; it is disabled while a run goes and for ten seconds after
// the last request, and follows the engine live.
#include "core/calendar.h"
#include "core/date.h"
#include "ui/kit/styled_button.h"

#include <QPointer>
#include <QString>
#include <optional>

namespace pelko {

class AccountText;
class PelkoLoader;
class SyncCloudIcon;
class SyncEngine;

// The first that applies: "Syncing…", the last error as it is, "Synced · " and the time (the short time alone on
// `now`'s day on `calendar`, else with the abbreviated date), "Waiting". In the in-app language.
QString syncStatusText(bool isSyncing, const std::optional<QString> &lastError,
                       const std::optional<Date> &lastSyncedAt, Date now, const Calendar &calendar);

class SyncStatusPill : public StyledButton
{
    Q_OBJECT
public:
    static constexpr qreal kHeight = 24;
    static constexpr qreal kFillOpacity = 0.05;

    // Without an engine, the shared one.
    explicit SyncStatusPill(SyncEngine *engine = nullptr, QWidget *parent = nullptr);

    QString statusText() const;
    bool showsLoader() const;
    SyncCloudIcon *cloudIcon() const { return m_cloud; }

private:
    void refresh();

    QPointer<SyncEngine> m_engine;
    PelkoLoader *m_loader;
    SyncCloudIcon *m_cloud;
    AccountText *m_text;
};

} // namespace pelko
