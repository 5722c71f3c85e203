/*
 * Holds which remote session the viewer shows and which one the recording page is asked to take
 * over, and announces changes of either by signal. When a followed session ends, the viewer is
 * closed and a notice appears; when the user accepts recording here, the viewer closes and the
 * request is handed to the recording page. The dialog texts come from the hand-off confirmations.
 */
#include "live/handoff/live_ui.h"

#include "core/bilingual_text.h"
#include "core/dialog_center.h"
#include "core/snackbar_center.h"
#include "live/handoff/handoff_confirmations.h"
#include "live/relay/live_relay.h"
#include "sync/sync_engine.h"

#include <QPointer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_ui_detail {

// The end reasons that are told to the user.
const QString kAppQuit = u"app_quit"_s;
const QString kFinished = u"finished"_s;

} // namespace live_ui_detail

LiveUI &LiveUI::shared()
{
    static LiveUI ui;
    return ui;
}

void LiveUI::setPresented(const std::optional<LiveSession> &session)
{
    if (session == m_presented)
        return;
    // Stored before the signal goes out, so a slot that reads presented() sees the new value.
    m_presented = session;
    Q_EMIT presentedChanged();
}

void LiveUI::setRecordHereRequest(const std::optional<LiveSession> &session)
{
    // An equal request still pending raises no signal, so the page has to clear it before the same
    // session can be requested again with effect.
    if (session == m_recordHereRequest)
        return;
    m_recordHereRequest = session;
    Q_EMIT recordHereRequestChanged();
}

void LiveUI::noteEnded(const LiveSession &session)
{
    namespace detail = live_ui_detail;
    const std::optional<QString> &reason = session.endReason;
    const bool quit = reason == detail::kAppQuit;
    // A session without an end reason equals neither text and returns here too. It is not recorded
    // as shown, so a later call with one of the two reasons can still give the notice.
    if (!quit && reason != detail::kFinished)
        return;
    if (m_finishedShown.contains(session.id))
        return;
    m_finishedShown.insert(session.id);
    setPresented(std::nullopt);
    // The device name came from the other device: it only ever fills the text, as plain text.
    const QString &device = session.deviceName;
    if (quit) {
        SnackbarCenter::shared().show(bilingualText(device + u" 上的 Pelko 已退出，录音已保存"_s,
                                                    LocalizedText(u"Pelko quit on %@. Recording saved there."_s, {device})),
                                      {}, kQuitNoticeSeconds);
        // Returns before the sync request below, which belongs to the finished case only.
        return;
    }
    SnackbarCenter::shared().show(bilingualText(u"录音已结束，正在同步完整内容"_s,
                                                u"Recording ended. Syncing the full recording…"_s),
                                  {}, kFinishedNoticeSeconds);
    SyncEngine::shared().scheduleSoon();
}

void LiveUI::requestRecordHere(const LiveSession &session)
{
    requestRecordHere(session, LiveRelay::shared());
}

void LiveUI::requestRecordHere(const LiveSession &session, LiveRelay &relay)
{
    const QPointer<LiveUI> self(this);
    const QPointer<LiveRelay> armed(&relay);
    DialogModel model;
    model.id = QUuid::createUuid();
    model.title = recordHereTitle(session);
    model.message = recordHereMessage(session);
    model.width = 400;
    model.actions = {
        DialogAction{QUuid::createUuid(), appLocalized(u"取消"_s), DialogAction::Kind::cancel, [] {}},
        DialogAction{QUuid::createUuid(), recordHereButtonTitle(session), DialogAction::Kind::normal,
                     [self, armed, session] {
                         if (self)
                             self->setPresented(std::nullopt);
                         if (armed)
                             armed->markTakeover(session);
                         // Without an opener this step is skipped, yet the request below is still
                         // stored and signalled.
                         if (self && self->m_openWorkspace)
                             self->m_openWorkspace();
                         // Left until last, so the page has been asked to open before the change
                         // signal is sent.
                         if (self)
                             self->setRecordHereRequest(session);
                     }},
    };
    DialogCenter::shared().present(std::move(model));
}

} // namespace pelko
