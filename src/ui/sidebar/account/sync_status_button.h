#pragma once
// The small cloud in the account area: the library sync's state at a glance (the cloud symbol of SyncCloudIcon),
// a tooltip explaining it, and a click asking the engine for a run soon. It is never disabled.
#include "ui/account/widgets/sync_cloud_icon.h"
#include "ui/kit/styled_button.h"

#include <QPointer>

namespace pelko {

class SyncEngine;

class SyncStatusButton : public StyledButton
{
    Q_OBJECT
public:
    static constexpr qreal kSymbolSize = 13;

    // Without an engine, the shared one.
    explicit SyncStatusButton(SyncEngine *engine = nullptr, QWidget *parent = nullptr);

    // In the in-app language; `error` is the last run's message, shown unchanged.
    static QString tooltipFor(SyncCloudIcon::State state, const QString &error = {});
    SyncCloudIcon *icon() const { return m_icon; }

private:
    void refresh();

    QPointer<SyncEngine> m_engine;
    SyncCloudIcon *m_icon;
};

} // namespace pelko
