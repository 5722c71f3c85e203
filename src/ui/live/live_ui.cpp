/*
 * Decides when the recording page hears of a record-here request and asks for confirmation before
 * this computer takes over from another device. Everyone shares the one LiveUI object: whoever
 * watches other devices stores what it saw there, and confirmRecordHere reads it back to word its
 * dialog.
 */
#include "ui/live/live_ui.h"

#include "core/bilingual_text.h"
#include "core/dialog_center.h"
#include "live/relay/live_relay.h"

using namespace Qt::StringLiterals;

namespace pelko {

LiveUI &LiveUI::shared()
{
    static LiveUI ui;
    return ui;
}

void LiveUI::setRecordHereRequest(const std::optional<LiveSession> &session)
{
    // Two requests count as the same when their ids match, so a fresher copy of one session is
    // stored without a signal. Going from none to none is silent too.
    const auto idOf = [](const std::optional<LiveSession> &s) { return s ? std::optional(s->id) : std::nullopt; };
    const bool changed = idOf(session) != idOf(m_recordHereRequest);
    m_recordHereRequest = session;
    if (changed)
        Q_EMIT recordHereRequestChanged();
}

bool confirmRecordHere(std::function<void()> action)
{
    const std::optional<LiveUI::OtherDevice> other = LiveUI::shared().otherDevice();
    if (!other)
        return false;
    const QString device = other->session.deviceName;
    DialogModel model;
    model.id = QUuid::createUuid();
    model.title = bilingualText(u"在这台电脑上录音？"_s, u"Record on this computer?"_s);
    model.message = other->paused ? bilingualText(u"这条录音在 %1 上暂停了。"_s.arg(device),
                                                  LocalizedText(u"This recording is paused on %@."_s, {device}))
                                  : bilingualText(u"%1 正在录音。"_s.arg(device),
                                                  LocalizedText(u"%@ is recording."_s, {device}));
    model.width = 400;
    // The button keeps its own copy, because the known device may change while the dialog is open.
    const LiveSession session = other->session;
    model.actions = {
        DialogAction{QUuid::createUuid(), bilingualText(u"取消"_s, u"Cancel"_s), DialogAction::Kind::cancel, [] {}},
        DialogAction{QUuid::createUuid(), bilingualText(u"在这里录音"_s, u"Record Here"_s),
                     DialogAction::Kind::normal,
                     [session, action] {
                         // The relay is marked first, so whatever the action starts already finds
                         // the take-over in place.
                         LiveRelay::shared().markTakeover(session);
                         if (action)
                             action();
                     }},
    };
    DialogCenter::shared().present(std::move(model));
    return true;
}

} // namespace pelko
