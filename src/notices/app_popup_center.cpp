/*
 * Shows at most one server-sent notice per check, at a moment when nothing else occupies the user.
 * A check runs once per object as a coroutine: it waits a while, requests the notices, picks the
 * first one due, then polls until onboarding, What's New, recording and offers are all out of the
 * way. Only then is the notice remembered in the settings and made current. Each wait may outlive
 * the object, so the coroutine tests a guarded pointer after every one, and the phase property
 * reports how far it has come.
 */
#include "notices/app_popup_center.h"

#include "core/app_language.h"
#include "core/detached_task.h"
#include "core/settings.h"
#include "notices/app_config.h"
#include "notices/notice_api.h"
#include "notices/whats_new_state.h"
#include "onboarding/onboarding_state.h"
#include "recording/recording_controller_view.h"

#include <QJsonArray>
#include <QPointer>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko {

AppPopupCenter &AppPopupCenter::shared()
{
    static AppPopupCenter *center = new AppPopupCenter; // lives as long as the process
    return *center;
}

AppPopupCenter::AppPopupCenter() : AppPopupCenter(Environment{})
{
}

AppPopupCenter::AppPopupCenter(Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment))
{
}

AppPopupCenter::~AppPopupCenter()
{
    // A check asleep on the clock wakes and finds the centre gone.
    m_lifetime.cancel();
}

Clock &AppPopupCenter::clock() const
{
    // Looked up at each use, so a shared object is reached only when it is needed and the
    // environment names no other. The next three accessors work the same way.
    return m_environment.clock ? *m_environment.clock : Clock::shared();
}

Settings &AppPopupCenter::settings() const
{
    return m_environment.settings ? *m_environment.settings : Settings::standard();
}

OnboardingState &AppPopupCenter::onboarding() const
{
    return m_environment.onboarding ? *m_environment.onboarding : OnboardingState::shared();
}

WhatsNewState &AppPopupCenter::whatsNew() const
{
    return m_environment.whatsNew ? *m_environment.whatsNew : WhatsNewState::shared();
}

void AppPopupCenter::setCurrent(const std::optional<AppPopupNotice> &notice)
{
    if (m_current == notice)
        return;
    m_current = notice;
    Q_EMIT currentChanged();
}

void AppPopupCenter::setCheckPhase(CheckPhase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT checkPhaseChanged();
}

void AppPopupCenter::checkIfNeeded()
{
    if (m_checked)
        return;
    // This return comes before the check is marked as made, so a later call can still start it
    // once the skip request no longer holds.
    if (onboarding().skipRequested())
        return;
    m_checked = true;
    setCheckPhase(CheckPhase::delaying);
    runDetached(runCheck(this));
}

bool AppPopupCenter::isBlocked() const
{
    if (onboarding().isPendingOrShowing())
        return true;
    if (whatsNew().isShowing.value() || whatsNew().checking.value())
        return true;
    // A function in the environment replaces the recorder entirely: when it says false, the
    // recorder is not asked.
    if (m_environment.recordingActive) {
        if (m_environment.recordingActive())
            return true;
    } else if (const RecordingControllerView *recorder = RecordingControllerView::current();
               recorder && recorder->isActive()) {
        return true;
    }
    return m_offerShowing && m_offerShowing();
}

QSet<QString> AppPopupCenter::shownIDs() const
{
    const QStringList ids = settings().stringListValue(QString::fromLatin1(kShownIDsKey)).value_or(QStringList());
    // The set serves only lookups. markShown reads the list itself, because there the order tells
    // which ids are oldest.
    return QSet<QString>(ids.begin(), ids.end());
}

QVariantMap AppPopupCenter::shownDays() const
{
    const QVariantMap days = settings().dictValue(QString::fromLatin1(kShownDaysKey)).value_or(QVariantMap());
    // One value that is not text spoils the whole dictionary.
    for (auto it = days.begin(); it != days.end(); ++it) {
        // With the dictionary discarded, each daily notice counts as not yet shown today, and the
        // next one marked writes a dictionary of text values again.
        if (it.value().typeId() != QMetaType::QString)
            return {};
    }
    return days;
}

std::optional<AppPopupNotice> AppPopupCenter::firstDue(const QJsonObject &reply) const
{
    const QSet<QString> ids = shownIDs();
    const QVariantMap days = shownDays();
    const QString version = m_environment.version.value_or(appVersion());
    const Date now = clock().now();
    // The server's order is the priority: the first due entry is returned and the rest wait for
    // another check. Missing or mistyped "items" gives an empty array, so nothing is due.
    for (const QJsonValue &item : reply.value("items"_L1).toArray()) {
        if (!item.isObject())
            continue;
        const std::optional<AppPopupNotice> notice = AppPopupNotice::fromJson(item.toObject(), version, now);
        if (!notice)
            continue;
        switch (notice->show) {
        case AppPopupNotice::Show::once:
            if (!ids.contains(notice->id))
                return notice;
            break;
        case AppPopupNotice::Show::everyLaunch:
            return notice;
        case AppPopupNotice::Show::daily:
            // A notice with no stored day yields an empty text here, which differs from today's
            // key and makes it due.
            if (days.value(notice->id).toString() != popupDayKey(clock().now()))
                return notice;
            break;
        }
    }
    return std::nullopt;
}

void AppPopupCenter::markShown(const AppPopupNotice &notice)
{
    if (notice.show == AppPopupNotice::Show::daily) {
        const QString today = popupDayKey(clock().now());
        QVariantMap days;
        const QVariantMap stored = shownDays();
        // Only today's entries are carried over, since an older day has the same effect as none.
        // With a shown yesterday and b today, marking c leaves b and c, so the dictionary does not
        // grow from day to day.
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (it.value().toString() == today)
                days.insert(it.key(), it.value());
        }
        days.insert(notice.id, today);
        settings().setDict(QString::fromLatin1(kShownDaysKey), days);
    }
    // The id is recorded for all kinds of notice, so one shown daily and later sent as `once`
    // counts as already shown.
    QStringList ids = settings().stringListValue(QString::fromLatin1(kShownIDsKey)).value_or(QStringList());
    if (ids.contains(notice.id))
        return;
    ids << notice.id;
    // New ids go to the end, so cutting from the front forgets the oldest; a forgotten `once`
    // notice could be shown again if the server still sends it.
    if (ids.size() > kMaxShownIDs)
        ids = ids.mid(ids.size() - kMaxShownIDs);
    settings().setStringList(QString::fromLatin1(kShownIDsKey), ids);
}

QCoro::Task<> AppPopupCenter::runCheck(AppPopupCenter *center)
{
    QPointer<AppPopupCenter> alive(center);
    // The coroutine keeps its own token, because the member is destroyed with the centre while a
    // sleep may still be using it.
    const CancelToken lifetime = center->m_lifetime;
    // An early end of the wait counts as its end.
    QCoro::Task<bool> delay = center->clock().sleep(kCheckDelay, lifetime);
    co_await std::move(delay);
    if (!alive)
        co_return;
    alive->setCheckPhase(CheckPhase::requesting);
    QList<NoticeAPI::QueryItem> query;
    query.append({u"platform"_s, QString::fromLatin1(kPlatform)});
    query.append({u"lang"_s, AppLanguage::current().toRaw()});
    query.append({u"version"_s, alive->m_environment.version.value_or(appVersion())});
    QCoro::Task<std::optional<QJsonObject>> request = NoticeAPI::getJSON(u"/v1/app/popup"_s, std::move(query));
    const std::optional<QJsonObject> reply = co_await std::move(request);
    if (!alive)
        co_return;
    const std::optional<AppPopupNotice> chosen = reply ? alive->firstDue(*reply) : std::nullopt;
    if (!chosen) {
        alive->setCheckPhase(CheckPhase::ended);
        co_return;
    }
    alive->setCheckPhase(CheckPhase::waitingForQuiet);
    // The state is tested before each sleep, so a notice goes up without delay when nothing is in
    // the way. The loop can also end on its count, so the state is asked once more afterwards.
    for (int wait = 0; wait < kMaxBlockedWaits && alive->isBlocked(); ++wait) {
        QCoro::Task<bool> poll = alive->clock().sleep(kBlockedPoll, lifetime);
        co_await std::move(poll);
        if (!alive)
            co_return;
    }
    // Still occupied after ten minutes: dropped unremembered, so a later launch may show it.
    if (alive->isBlocked()) {
        alive->setCheckPhase(CheckPhase::ended);
        co_return;
    }
    // Remembered before it is announced, so a listener to the change finds it already recorded.
    // The day is taken now and not at the choice: a daily notice picked before midnight and shown
    // after it counts for the new day.
    alive->markShown(*chosen);
    alive->setCurrent(chosen);
    alive->setCheckPhase(CheckPhase::presented);
}

} // namespace pelko
