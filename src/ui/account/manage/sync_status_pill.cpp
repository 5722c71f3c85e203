/*
 * Shows a sync engine's state as a clickable capsule and asks the engine for a sync on a click.
 * The engine holds the state: its change signals all lead to refresh, which reads everything again
 * and sets the loader, cloud, text and enabled state together. syncStatusText picks the words and
 * is handed the current time and calendar.
 */
#include "ui/account/manage/sync_status_pill.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "core/localized_text.h"
#include "sync/sync_engine.h"
#include "ui/account/account_text.h"
#include "ui/account/widgets/sync_cloud_icon.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"

#include <QHBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace pelko {

namespace sync_status_pill_detail {

class PillStyle final : public PlainBounceStyle
{
public:
    std::optional<qreal> height() const override { return SyncStatusPill::kHeight; }
    // The colour is resolved for the scheme in force at each paint, so none is kept from an
    // earlier theme.
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.fillPath(capsulePath(rect), primaryTextColor()
                                                .withOpacity(SyncStatusPill::kFillOpacity)
                                                .resolved(Appearance::currentColorScheme()));
    }
    QPainterPath contentShape(const QRectF &rect) const override { return capsulePath(rect); }
};

} // namespace sync_status_pill_detail

QString syncStatusText(bool isSyncing, const std::optional<QString> &lastError,
                       const std::optional<Date> &lastSyncedAt, Date now, const Calendar &calendar)
{
    if (isSyncing)
        return bilingualText(u"同步中…"_s, u"Syncing…"_s);
    if (lastError)
        return *lastError;
    if (lastSyncedAt) {
        // The test is the calendar day, not the time passed: a sync at 23:50 looked at twenty
        // minutes later, at 00:10, already carries its date.
        const DateTextStyle date = calendar.isDate(*lastSyncedAt, now) ? DateTextStyle::none
                                                                        : DateTextStyle::abbreviated;
        const QString time = styledDateText(*lastSyncedAt, date, DateTextStyle::brief);
        return bilingualText(u"已同步 · "_s + time, LocalizedText(u"Synced · %@"_s, {time}));
    }
    return bilingualText(u"等待同步"_s, u"Waiting"_s);
}

// Members are initialised in the order they are declared, so m_engine has to stay declared before
// m_cloud, which is built from it.
SyncStatusPill::SyncStatusPill(SyncEngine *engine, QWidget *parent)
    : StyledButton(std::make_unique<sync_status_pill_detail::PillStyle>(), {}, parent)
    , m_engine(engine ? engine : &SyncEngine::shared())
    , m_loader(new PelkoLoader(14))
    , m_cloud(new SyncCloudIcon(13, m_engine))
    , m_text(new AccountText({}, {12.5, FontWeight::medium}, &accountSecondaryColor))
{
    setObjectName(u"SyncStatusPill"_s);
    setFocusPolicy(Qt::NoFocus);
    auto *label = new QWidget;
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(6);
    // The three widgets were made without a parent; adding them to the layout makes them children
    // of label.
    row->addWidget(m_loader, 0, Qt::AlignVCenter);
    row->addWidget(m_cloud, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 0, Qt::AlignVCenter);
    m_text->setWordWrap(false);
    setContent(label);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_engine)
            m_engine->manualSync();
    });
    for (auto changed : {&SyncEngine::isSyncingChanged, &SyncEngine::lastErrorChanged,
                         &SyncEngine::lastSyncedAtChanged, &SyncEngine::manualAtChanged})
        connect(m_engine.data(), changed, this, &SyncStatusPill::refresh);
    // The signals tell only of later changes, so the first state is read here.
    refresh();
}

QString SyncStatusPill::statusText() const
{
    return m_text->text();
}

bool SyncStatusPill::showsLoader() const
{
    // isHidden gives the loader's own state, so the answer holds even while the pill itself is not
    // on screen.
    return !m_loader->isHidden();
}

void SyncStatusPill::refresh()
{
    // The pointer turns null when the engine is destroyed; the pill then keeps what it last
    // showed.
    if (!m_engine)
        return;
    const bool syncing = m_engine->isSyncing();
    m_loader->setVisible(syncing);
    m_cloud->setVisible(!syncing);
    m_text->setText(syncStatusText(syncing, m_engine->lastError(), m_engine->lastSyncedAt(), Clock::shared().now(),
                                   Calendar::current()));
    setEnabled(m_engine->canStartManualSync());
    setToolTip(bilingualText(u"立即同步"_s, u"Sync now"_s));
    // A new text or symbol changes the width the pill needs, so the layout has to ask again.
    updateGeometry();
}

} // namespace pelko
