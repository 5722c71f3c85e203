/*
 * Works out what one account has on this device, keeps such plans in the settings as a single JSON
 * array, and shows the notices about content that stayed behind. makePlan combines the account's
 * library, the caller's sources, the settings and the folder listing. The pending functions each
 * load the whole array, filter it by user id and write it back, so they rely on no other writer in
 * between. Nothing here removes content: NoticeRunner only logs and remembers a plan, which stays
 * pending until removePending or cancelPending drops it.
 */
#include "account/local_wipe.h"

#include "core/app_paths.h"
#include "core/bilingual_text.h"
#include "core/dialog_center.h"
#include "core/dialog_model.h"
#include "core/settings.h"
#include "core/text_safety.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/meeting_project.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_DECLARE_LOGGING_CATEGORY(lcAccountStore)

namespace pelko {

namespace local_wipe_detail {

constexpr double kNoticeWidth = 400.0;

// A QSet has no fixed order, so two equal plans can give differently ordered arrays. Compare plans
// with ==, not by their JSON text.
QJsonArray idArray(const QSet<QUuid> &ids)
{
    QJsonArray array;
    for (const QUuid &id : ids)
        array.append(LocalWipe::idText(id));
    return array;
}

// Every element a string; nothing otherwise.
std::optional<QSet<QString>> textSet(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    // Repeated texts collapse into one. An empty array gives an empty set, which callers must keep
    // apart from nullopt, the sign of a malformed value.
    QSet<QString> texts;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        texts.insert(item.toString());
    }
    return texts;
}

std::optional<QSet<QUuid>> idSet(const QJsonValue &value)
{
    const std::optional<QSet<QString>> texts = textSet(value);
    if (!texts)
        return std::nullopt;
    QSet<QUuid> ids;
    for (const QString &text : *texts) {
        const QUuid id = QUuid::fromString(text);
        // QUuid::fromString gives a null id for text it can't read, and it also accepts the form
        // in braces, which has 38 characters. The length check leaves only the bare 36-character
        // form that idText writes; lower-case digits still pass.
        if (id.isNull() || text.size() != 36)
            return std::nullopt;
        ids.insert(id);
    }
    return ids;
}

void showDialog(const QString &message)
{
    DialogCenter::shared().present(DialogModel{
        QUuid::createUuid(), bilingualText(u"有内容没能删掉"_s, u"Some content couldn’t be deleted"_s), message,
        {DialogAction{QUuid::createUuid(), bilingualText(u"知道了"_s, u"Got It"_s), DialogAction::Kind::cancel,
                      [] {}}},
        kNoticeWidth});
}

// Drops every plan of the user, not just the first, and keeps the others in their order.
QList<LocalWipe::Plan> withoutUser(const QList<LocalWipe::Plan> &plans, const QString &userID)
{
    QList<LocalWipe::Plan> kept;
    for (const LocalWipe::Plan &plan : plans) {
        if (plan.userID != userID)
            kept.append(plan);
    }
    return kept;
}

} // namespace local_wipe_detail

QString LocalWipe::idText(const QUuid &id)
{
    // QUuid writes lower-case digits, hence toUpper. Leaving the braces out matters for reading
    // back, because idSet refuses them.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonObject LocalWipe::Plan::toJson() const
{
    namespace detail = local_wipe_detail;
    // Empty sets are written too, as empty arrays: fromJson rejects a plan in which one of the
    // seven keys is absent.
    return QJsonObject{{u"userID"_s, userID},
                       {u"recordings"_s, detail::idArray(recordings)},
                       {u"stored"_s, QJsonArray::fromStringList(QStringList(stored.cbegin(), stored.cend()))},
                       {u"practice"_s, detail::idArray(practice)},
                       {u"watch"_s, detail::idArray(watch)},
                       {u"ownsLegacy"_s, ownsLegacy},
                       {u"onlyAccount"_s, onlyAccount}};
}

std::optional<LocalWipe::Plan> LocalWipe::Plan::fromJson(const QJsonObject &json)
{
    namespace detail = local_wipe_detail;
    const QJsonValue userID = json.value(u"userID"_s);
    const QJsonValue ownsLegacy = json.value(u"ownsLegacy"_s);
    const QJsonValue onlyAccount = json.value(u"onlyAccount"_s);
    // A missing key reads as an undefined value, which is neither string nor Boolean, so absence
    // and a wrong type are refused by the same test.
    if (!userID.isString() || !ownsLegacy.isBool() || !onlyAccount.isBool())
        return std::nullopt;
    const auto recordings = detail::idSet(json.value(u"recordings"_s));
    const auto stored = detail::textSet(json.value(u"stored"_s));
    const auto practice = detail::idSet(json.value(u"practice"_s));
    const auto watch = detail::idSet(json.value(u"watch"_s));
    if (!recordings || !stored || !practice || !watch)
        return std::nullopt;
    // The values are matched to the fields by position. Three sets of ids and two Booleans share
    // their types, so a changed field order in Plan would still compile and silently swap them.
    return Plan{userID.toString(), *recordings, *stored, *practice, *watch, ownsLegacy.toBool(),
                onlyAccount.toBool()};
}

LocalWipe::Roots LocalWipe::Roots::current()
{
    const QString support = appSupportFolder();
    return Roots{support, support, support + u"/Documents"_s};
}

QString LocalWipe::safeFolderName(const QString &userID)
{
    return LibraryContainer::folderName(userID);
}

QList<LocalWipe::Plan> LocalWipe::loadPending()
{
    const std::optional<QByteArray> saved = Settings::standard().bytesValue(kPendingKey);
    if (!saved)
        return {};
    // Text that isn't valid JSON gives a null document, which is no array and so ends in the empty
    // list below.
    const QJsonDocument document = QJsonDocument::fromJson(*saved);
    if (!document.isArray())
        return {};
    QList<Plan> plans;
    for (const QJsonValue &value : document.array()) {
        std::optional<Plan> plan = value.isObject() ? Plan::fromJson(value.toObject()) : std::nullopt;
        if (!plan)
            return {}; // the list reads as a whole or not at all
        plans.append(std::move(*plan));
    }
    return plans;
}

void LocalWipe::savePending(const QList<Plan> &plans)
{
    // With no plans left the key itself goes, so an empty array is never stored by this function.
    if (plans.isEmpty()) {
        Settings::standard().remove(kPendingKey);
        return;
    }
    QJsonArray array;
    for (const Plan &plan : plans)
        array.append(plan.toJson());
    Settings::standard().setBytes(kPendingKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void LocalWipe::addPending(const Plan &plan)
{
    // The older plan of the same user goes first, so each user has one plan after this. With A and
    // B stored, adding a new A leaves B, then A.
    QList<Plan> plans = local_wipe_detail::withoutUser(loadPending(), plan.userID);
    plans.append(plan);
    savePending(plans);
}

void LocalWipe::removePending(const QString &userID)
{
    savePending(local_wipe_detail::withoutUser(loadPending(), userID));
}

void LocalWipe::cancelPending(const QString &userID)
{
    const QList<Plan> plans = loadPending();
    const QList<Plan> kept = local_wipe_detail::withoutUser(plans, userID);
    // Equal sizes mean that no plan of this user was loaded. Stored data that can't be decoded
    // loads as no plans and so stays untouched here, whereas removePending would remove the key.
    if (kept.size() != plans.size())
        savePending(kept);
}

std::optional<LocalWipe::Plan> LocalWipe::makePlan(const QString &userID, const PlanSources &sources)
{
    const QString folder = safeFolderName(userID);
    // Both checks come before the library is requested, so no container is asked for when the id
    // yields no folder name.
    if (folder.isEmpty() || LibraryContainer::storeFailed())
        return std::nullopt;
    LibraryStore &library = LibraryContainer::shared().container(userID);
    // A library that could not be opened was replaced by an empty one in memory: it says nothing of the file.
    if (library.isInMemory())
        return std::nullopt;
    // A failed fetch ends the plan, but an empty library does not: it gives a valid plan with no
    // recordings from the store.
    const auto projects = library.fetchProjects();
    if (!projects)
        return std::nullopt;
    Plan plan;
    plan.userID = userID;
    for (const MeetingProject *project : *projects) {
        plan.recordings.insert(project->id());
        if (const std::optional<QString> name = project->storedFileName())
            plan.stored.insert(sanitizedFileName(*name));
    }
    // Adds pending deletions that the fetch did not return; an id found in both places counts
    // once.
    plan.recordings.unite(sources.pendingDeletes);
    // The loaded review sets may be another user's. Then, or when no user is given, practice stays
    // empty rather than naming someone else's sets.
    if (sources.reviewUserID == userID)
        plan.practice = QSet<QUuid>(sources.reviewSetIDs.cbegin(), sources.reviewSetIDs.cend());
    plan.ownsLegacy = Settings::standard().stringValue(LibraryContainer::kLegacyClaimedByKey) == userID;
    int others = 0;
    // Hidden and system entries are requested so that a folder merely marked hidden still counts
    // as another account; names with a leading dot are skipped below. With folder "u1", the
    // entries "u1" and ".cache" give onlyAccount true, while "u1" and "u2" give false. A plain
    // file counts as well, and a missing "Accounts" folder lists nothing, which gives true.
    const QStringList entries =
        QDir(appSupportFolder() + u"/Accounts"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry != folder && !entry.startsWith(u'.'))
            ++others;
    }
    plan.onlyAccount = others == 0;
    return plan;
}

void LocalWipe::presentLibraryUnreadable()
{
    local_wipe_detail::showDialog(
        bilingualText(u"账户已申请删除，但没能读出这台设备上的资料库，所以本机内容都没有删。"_s,
                      u"Your account is set to be deleted, but Pelko couldn’t read the library on this device, so "
                      u"nothing on it was deleted."_s));
}

void LocalWipe::showItemsLeft(int count)
{
    // The Chinese sentence takes the number directly, while English needs one text for a single
    // item and one with a placeholder. Zero is not filtered out, so call this only when something
    // is left.
    const QString number = QString::number(count);
    local_wipe_detail::showDialog(bilingualCountText(
        count,
        u"账户已申请删除，但这台设备上还有 "_s + number + u" 项内容没删掉。下次打开 Pelko 会再删一次；期间登录这个账户就不再删。"_s,
        u"Your account is set to be deleted, but 1 item is still on this device. Pelko will try again next time it "
        u"opens, unless you sign in to this account before then."_s,
        LocalizedText(u"Your account is set to be deleted, but %@ items are still on this device. Pelko will try "
                      u"again next time it opens, unless you sign in to this account before then."_s,
                      {number})));
}

void LocalWipe::NoticeRunner::run(const Plan &plan, AccountStore &, ProcessingCoordinator *)
{
    // Logs the number of recordings, not the ids or the user. Running the same plan twice notes it
    // twice.
    qCInfo(lcAccountStore) << "a local wipe is pending:" << plan.recordings.size() << "recordings";
    m_ran.append(plan);
}

void LocalWipe::NoticeRunner::reportLibraryUnreadable()
{
    presentLibraryUnreadable();
}

} // namespace pelko
