/*
 * Keeps the cloud button's tooltip and accessible name in step with the sync engine. The engine's
 * three change signals and the language notification all lead to refresh(), which reads the state
 * from the icon and the error from the engine and turns them into text through tooltipFor(). A
 * click goes the other way and asks the engine for a run.
 */
#include "ui/sidebar/account/sync_status_button.h"

#include "core/bilingual_text.h"
#include "core/notification_hub.h"
#include "sync/sync_engine.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_tool_tip.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

SyncStatusButton::SyncStatusButton(SyncEngine *engine, QWidget *parent)
    : StyledButton(std::make_unique<PlainBounceStyle>(), {}, parent)
    , m_engine(engine ? engine : &SyncEngine::shared())
    , m_icon(new SyncCloudIcon(kSymbolSize, m_engine, this))
{
    setContent(m_icon);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The engine is held weakly, so a click after its destruction does nothing.
        if (m_engine)
            m_engine->scheduleSoon();
    });
    connect(m_engine, &SyncEngine::isSyncingChanged, this, &SyncStatusButton::refresh);
    connect(m_engine, &SyncEngine::lastErrorChanged, this, &SyncStatusButton::refresh);
    connect(m_engine, &SyncEngine::lastSyncedAtChanged, this, &SyncStatusButton::refresh);
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification))
            refresh();
    });
    refresh();
}

QString SyncStatusButton::tooltipFor(SyncCloudIcon::State state, const QString &error)
{
    switch (state) {
    case SyncCloudIcon::State::synced:
        return bilingualText(u"已同步，点一下再同步一次"_s, u"Synced. Click to sync again"_s);
    case SyncCloudIcon::State::syncing:
        return bilingualText(u"正在同步…"_s, u"Syncing…"_s);
    case SyncCloudIcon::State::failed: {
        // The error is a sentence of its own; inside the brackets its closing stop would double the one after them.
        QString reason = error.trimmed();
        // Strips repeated stops too: "Offline.." becomes "Offline", and the tooltip reads "Not
        // synced (Offline). Click to retry".
        while (reason.endsWith(u'.') || reason.endsWith(u'。') || reason.endsWith(u'！') || reason.endsWith(u'!'))
            reason.chop(1);
        // The Chinese text has the reason joined in, while the English one carries it as an
        // argument for its %@.
        return bilingualText(u"没有同步成功（"_s + reason + u"），点一下重试"_s,
                             LocalizedText(u"Not synced (%@). Click to retry"_s, {reason}));
    }
    case SyncCloudIcon::State::notSynced:
        break;
    }
    return bilingualText(u"还没同步完成，点一下同步"_s, u"Not synced yet. Click to sync"_s);
}

void SyncStatusButton::refresh()
{
    // Taken from the icon and not derived again here, so the words match the symbol on show.
    const SyncCloudIcon::State state = m_icon->state();
    const QString tip = tooltipFor(state, m_engine ? m_engine->lastError().value_or(QString()) : QString());
    setToolTip(plainToolTip(tip));
    setAccessibleName(tip);
}

} // namespace pelko
