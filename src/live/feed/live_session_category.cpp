/*
 * Asks the server to change the category of a live session and reports failure to the user itself.
 * An id that cannot go into the path skips the request and lands in the same failure branch as a
 * rejected one, so a false result comes with a toast already shown.
 */
#include "live/feed/live_session_category.h"

#include "core/bilingual_text.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "live/feed/live_feed.h"
#include "live/wire/live_api.h"

#include <QJsonObject>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace pelko {

namespace live_session_category_detail {
constexpr double kToastSeconds = 4.0;
} // namespace live_session_category_detail

QCoro::Task<bool> sendLiveSessionCategory(QString sessionID, std::optional<QUuid> category)
{
    // Kept outside the block because the reply goes out of scope before the toast is chosen. It
    // stays false when no request was made, which selects the general failure text.
    bool ended = false;
    if (LiveFeed::pathCarries(sessionID)) {
        QJsonObject body;
        body.insert(u"device_id"_s, LiveAPI::liveDeviceID());
        // Without a category the key is still sent, as an explicit JSON null.
        body.insert(u"category_id"_s, category ? QJsonValue(uuidText(*category)) : QJsonValue(QJsonValue::Null));
        const LiveReply reply = co_await LiveAPI::send(u"POST"_s, LiveAPI::sessionPath(sessionID, u"/category"_s),
                                                       body, kLiveCategoryTimeout);
        if (reply.value)
            co_return true;
        // The error is read only here, after the early return has ruled out a value.
        ended = reply.value.error().isServer(u"session_ended"_s);
    }
    if (ended)
        SnackbarCenter::shared().show(bilingualText(u"录音已经结束，请在录音里改分类。"_s,
                                                    u"The recording ended. Change its course from the recording."_s),
                                      {}, live_session_category_detail::kToastSeconds);
    else
        SnackbarCenter::shared().show(bilingualText(u"没能改成，请检查网络后再试。"_s,
                                                    u"Couldn’t change it. Check your connection and try again."_s),
                                      {}, live_session_category_detail::kToastSeconds);
    co_return false;
}

} // namespace pelko
