#include "account/local_wipe.h"

#include "core/bilingual_text.h"
#include "core/dialog_center.h"
#include "core/dialog_model.h"
#include "core/settings.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/meeting_project.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QUuid>

using namespace Qt::StringLiterals;

Q_DECLARE_LOGGING_CATEGORY(lcAccountStore)

namespace pelko {

namespace local_wipe_detail {

constexpr double kNoticeWidth = 400.0;

QStringList textList(const QJsonValue &value)
{
    QStringList texts;
    for (const QJsonValue &item : value.toArray()) {
        if (item.isString())
            texts.append(item.toString());
    }
    return texts;
}

// The saved list, or nothing when there is none or it is no JSON array.
std::optional<QJsonArray> savedPlans()
{
    const std::optional<QByteArray> saved = Settings::standard().bytesValue(LocalWipe::kPendingKey);
    if (!saved)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*saved);
    if (!document.isArray())
        return std::nullopt;
    return document.array();
}

// The plans of other users, and whether one of `userID` was among them.
std::pair<QJsonArray, bool> withoutUser(const QJsonArray &plans, const QString &userID)
{
    QJsonArray kept;
    bool matched = false;
    for (const QJsonValue &plan : plans) {
        if (plan.toObject().value(QLatin1String("userID")) == QJsonValue(userID))
            matched = true;
        else
            kept.append(plan);
    }
    return {kept, matched};
}

void save(const QJsonArray &plans)
{
    Settings::standard().setBytes(LocalWipe::kPendingKey, QJsonDocument(plans).toJson(QJsonDocument::Compact));
}

} // namespace local_wipe_detail

QJsonObject LocalWipe::Plan::toJson() const
{
    return QJsonObject{{u"userID"_s, userID},
                       {u"recordingIDs"_s, QJsonArray::fromStringList(recordingIDs)},
                       {u"categoryIDs"_s, QJsonArray::fromStringList(categoryIDs)}};
}

std::optional<LocalWipe::Plan> LocalWipe::Plan::fromJson(const QJsonObject &json)
{
    const QJsonValue userID = json.value(u"userID"_s);
    if (!userID.isString())
        return std::nullopt;
    return Plan{userID.toString(), local_wipe_detail::textList(json.value(u"recordingIDs"_s)),
                local_wipe_detail::textList(json.value(u"categoryIDs"_s))};
}

std::optional<LocalWipe::Plan> LocalWipe::makePlan(const QString &userID)
{
    if (!LibraryContainer::accountFolder(userID))
        return std::nullopt;
    LibraryStore &library = LibraryContainer::shared().container(userID);
    // A library that could not be opened was replaced by an empty one in memory: it says nothing of the file.
    if (library.isInMemory())
        return std::nullopt;
    const auto projects = library.fetchProjects();
    const auto categories = library.fetchCategories();
    if (!projects || !categories)
        return std::nullopt;
    Plan plan{userID, {}, {}};
    for (const MeetingProject *project : *projects)
        plan.recordingIDs.append(project->id().toString(QUuid::WithoutBraces).toUpper());
    for (const CourseCategory *category : *categories)
        plan.categoryIDs.append(category->id().toString(QUuid::WithoutBraces).toUpper());
    return plan;
}

void LocalWipe::enqueue(const Plan &plan)
{
    namespace detail = local_wipe_detail;
    QJsonArray plans = detail::withoutUser(detail::savedPlans().value_or(QJsonArray()), plan.userID).first;
    plans.append(plan.toJson());
    detail::save(plans);
}

QList<LocalWipe::Plan> LocalWipe::pending()
{
    QList<Plan> plans;
    for (const QJsonValue &value : local_wipe_detail::savedPlans().value_or(QJsonArray())) {
        if (auto plan = Plan::fromJson(value.toObject()))
            plans.append(std::move(*plan));
    }
    return plans;
}

void LocalWipe::dropPending(const QString &userID)
{
    namespace detail = local_wipe_detail;
    const std::optional<QJsonArray> saved = detail::savedPlans();
    if (!saved)
        return;
    const auto [kept, matched] = detail::withoutUser(*saved, userID);
    if (matched)
        detail::save(kept);
}

void LocalWipe::presentLibraryUnreadable()
{
    DialogCenter::shared().present(DialogModel{
        QUuid::createUuid(), bilingualText(u"有内容没能删掉"_s, u"Some content couldn’t be deleted"_s),
        bilingualText(u"账户已申请删除，但没能读出这台设备上的资料库，所以本机内容都没有删。"_s,
                      u"Your account is set to be deleted, but Pelko couldn’t read the library on this device, so "
                      u"nothing on it was deleted."_s),
        {DialogAction{QUuid::createUuid(), bilingualText(u"知道了"_s, u"Got It"_s), DialogAction::Kind::normal,
                      [] {}}},
        local_wipe_detail::kNoticeWidth});
}

void LocalWipe::NoticeRunner::run(const Plan &plan, AccountStore &, ProcessingCoordinator *)
{
    qCInfo(lcAccountStore) << "a local wipe is pending:" << plan.recordingIDs.size() << "recordings,"
                           << plan.categoryIDs.size() << "folders";
    m_ran.append(plan);
}

void LocalWipe::NoticeRunner::reportLibraryUnreadable()
{
    presentLibraryUnreadable();
}

} // namespace pelko
