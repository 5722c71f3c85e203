#include "review/review_file.h"

#include "core/app_paths.h"
#include "core/stored_json.h"

#include <QFileDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace pelko {

std::optional<ReviewFileData> ReviewFileData::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue sets = object.value(u"sets"_s);
    const QJsonValue progress = object.value(u"progress"_s);
    if (!sets.isArray() || !progress.isObject())
        return std::nullopt;

    ReviewFileData data;
    const QJsonArray setArray = sets.toArray();
    data.sets.reserve(setArray.size());
    for (const QJsonValue &value : setArray) {
        std::optional<ReviewSet> set = ReviewSet::fromJson(value);
        if (!set)
            return std::nullopt;
        data.sets.append(std::move(*set));
    }
    const QJsonObject progressObject = progress.toObject();
    for (auto it = progressObject.begin(); it != progressObject.end(); ++it) {
        std::optional<ReviewProgress> record = ReviewProgress::fromJson(it.value());
        if (!record)
            return std::nullopt;
        if (const std::optional<QUuid> id = parseUuid(it.key()))
            data.progress.insert(*id, std::move(*record));
    }
    return data;
}

std::optional<QByteArray> ReviewFileData::encode(const QList<ReviewSet> &sets,
                                                 const QMap<QString, ReviewProgress> &fileProgress)
{
    QJsonArray setArray;
    for (const ReviewSet &set : sets)
        setArray.append(set.toJson());
    QJsonObject progressObject;
    for (auto it = fileProgress.begin(); it != fileProgress.end(); ++it)
        progressObject.insert(it.key(), it.value().toJson());
    const QJsonObject file{{u"sets"_s, setArray}, {u"progress"_s, progressObject}};
    return writeJson(JsonValue::fromQJson(file));
}

QString reviewFolderPath()
{
    return appSupportFolder() + u"/Review"_s;
}

QString reviewFileUserPart(const QString &accountID)
{
    QString part = accountID;
    return part.replace(u'/', u'_');
}

bool writeReviewFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile output(path);
    if (!output.open(QIODevice::WriteOnly))
        return false;
    if (output.write(bytes) != bytes.size()
        || !output.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        output.cancelWriting();
        return false;
    }
    return output.commit(); // a failed commit leaves the previous file whole
}

} // namespace pelko
