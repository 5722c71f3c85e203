// The saved import job: its JSON form and its files.
#include "timetable/import/import_job_record.h"

#include "core/bilingual_text.h"
#include "core/file_type.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSaveFile>
#include <algorithm>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace pelko::import_job_record_detail {

// An absent key and a JSON null both read as nothing and leave `ok` alone. A value of another
// type, such as a number, clears `ok`. The flag is never set back to true here, so the caller can
// make several reads in a row and test it once at the end.
std::optional<QString> optionalString(const QJsonObject &object, const QString &key, bool &ok)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        ok = false;
    return value.toString();
}

// QSaveFile collects the data in a temporary file and puts it in place of `path` only on commit,
// so a crash or a failed write leaves the earlier file whole.
bool writeAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write, as on a full disk, counts as a failure and must not reach commit, or a cut
    // file would replace the good one.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The prefix has seven characters, so a length of 8 leaves exactly one at index 7. With a limit of
// 7 that character must lie from '0' to '6': "source-6" passes, "source-7" and "source-10" do not.
// The single digit holds only while the limit is at most 10.
bool isStoredName(const QString &name)
{
    return name.size() == 8 && name.startsWith(u"source-"_s) && name[7] >= u'0'
           && name[7] < QChar(u'0' + TimetableImportFiles::kMaxStoredSources);
}

} // namespace pelko::import_job_record_detail

namespace pelko {

// The raw text stays in `kind` untouched, so a job with an unknown kind is written back as it was
// read, even though it runs as classes.
TimetableImporter::Kind TimetableImportPending::importKind() const
{
    return TimetableImporter::Kind::fromRaw(kind).value_or(TimetableImporter::Kind::classes);
}

// The keys and value types here must match those that fromJson asks for. Renaming a required key
// on one side only would make each saved job read as no job.
JsonObject TimetableImportPending::toJson() const
{
    JsonArray stored;
    for (const StoredFile &file : files)
        stored.emplace_back(JsonObject{{u"stored"_s, file.stored},
                                       {u"name"_s, file.name},
                                       {u"isICS"_s, file.isICS},
                                       {u"isPDF"_s, file.isPDF}});
    JsonObject object{{u"kind"_s, kind}};
    object.insertIf(u"userID"_s, userID);
    object.insert(u"termStart"_s, storedDate(termStart));
    object.insert(u"termEnd"_s, storedDate(termEnd));
    object.insert(u"datesTouched"_s, datesTouched);
    object.insert(u"fileName"_s, fileName);
    object.insertIf(u"text"_s, text);
    object.insertIf(u"jobID"_s, jobID);
    object.insertIf(u"usedServerJob"_s, usedServerJob);
    object.insert(u"files"_s, std::move(stored));
    object.insert(u"started"_s, storedDate(started));
    object.insertIf(u"source"_s, source);
    return object;
}

// Type errors in the top-level fields are gathered in `ok` and judged together once the dates have
// been read. There is no partial result: one bad field or file entry rejects the whole job.
std::optional<TimetableImportPending> TimetableImportPending::fromJson(const QByteArray &data)
{
    namespace detail = import_job_record_detail;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    TimetableImportPending job;
    // A missing key gives an undefined value, which fails these tests just as a wrong type does.
    // An empty `files` array passes, as for a job whose text is already known.
    bool ok = object.value(u"kind"_s).isString() && object.value(u"datesTouched"_s).isBool()
              && object.value(u"fileName"_s).isString() && object.value(u"files"_s).isArray();
    job.kind = object.value(u"kind"_s).toString();
    job.datesTouched = object.value(u"datesTouched"_s).toBool();
    job.fileName = object.value(u"fileName"_s).toString();
    job.userID = detail::optionalString(object, u"userID"_s, ok);
    job.text = detail::optionalString(object, u"text"_s, ok);
    job.jobID = detail::optionalString(object, u"jobID"_s, ok);
    job.source = detail::optionalString(object, u"source"_s, ok);
    // Three states are kept apart: true, false and not recorded. Missing or null leaves the field
    // empty instead of turning it into false.
    const QJsonValue used = object.value(u"usedServerJob"_s);
    if (used.isBool())
        job.usedServerJob = used.toBool();
    else if (!used.isUndefined() && !used.isNull())
        ok = false;
    const std::optional<Date> termStart = readStoredDate(object.value(u"termStart"_s));
    const std::optional<Date> termEnd = readStoredDate(object.value(u"termEnd"_s));
    const std::optional<Date> started = readStoredDate(object.value(u"started"_s));
    if (!ok || !termStart || !termEnd || !started)
        return std::nullopt;
    job.termStart = *termStart;
    job.termEnd = *termEnd;
    job.started = *started;
    // The stored name is checked only for being a string here; loadSource decides whether it may
    // be opened.
    for (const QJsonValue &value : object.value(u"files"_s).toArray()) {
        const QJsonObject file = value.toObject();
        if (!value.isObject() || !file.value(u"stored"_s).isString() || !file.value(u"name"_s).isString()
            || !file.value(u"isICS"_s).isBool() || !file.value(u"isPDF"_s).isBool())
            return std::nullopt;
        job.files.append(StoredFile{file.value(u"stored"_s).toString(), file.value(u"name"_s).toString(),
                                    file.value(u"isICS"_s).toBool(), file.value(u"isPDF"_s).toBool()});
    }
    return job;
}

namespace TimetableImportFiles {

// The folder is made on each call, so a write still finds it after it has been deleted while the
// program runs.
QString folder()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/TimetableImport"_s;
    QDir().mkpath(path);
    return path;
}

QString pendingPath()
{
    return folder() + u"/pending.json"_s;
}

// When the job cannot be turned into JSON nothing is written, and an earlier pending file stays as
// it was.
void savePending(const TimetableImportPending &job)
{
    if (const std::optional<QByteArray> data = writeJson(job.toJson()))
        import_job_record_detail::writeAtomically(pendingPath(), *data);
}

std::optional<TimetableImportPending> loadPending()
{
    QFile file(pendingPath());
    if (!openRegularFile(file))
        return std::nullopt;
    return TimetableImportPending::fromJson(file.readAll());
}

void removePending()
{
    QFile::remove(pendingPath());
}

// The prefix test is wider than isStoredName, so a leftover such as "source-12" goes too, while
// "pending.json" stays. Hidden and system entries have to be asked for, since a plain file listing
// skips them.
void removeSourceFiles()
{
    const QDir dir(folder());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.startsWith(u"source-"_s))
            QFile::remove(dir.filePath(name));
    }
}

// The position alone forms the file name; the source's own name is only kept in the record and
// never becomes part of a path. Storing at a position already in use replaces that file.
std::optional<TimetableImportPending::StoredFile> storeSource(int position, const TimetableImporter::Source &source)
{
    if (position < 0 || position >= kMaxStoredSources)
        return std::nullopt;
    const QString name = u"source-"_s + QString::number(position);
    if (!import_job_record_detail::writeAtomically(folder() + u'/' + name, source.data))
        return std::nullopt;
    return TimetableImportPending::StoredFile{name, source.name, source.isICS, source.isPDF};
}

std::optional<TimetableImporter::Source> loadSource(const TimetableImportPending::StoredFile &file)
{
    // This comes before the path is built: a name that passes can hold neither a separator nor
    // "..".
    if (!import_job_record_detail::isStoredName(file.stored))
        return std::nullopt;
    // The folder is resolved as well in the comparison below, so a data folder that is itself
    // reached through a link still matches.
    const QString dir = folder();
    const QFileInfo info(dir + u'/' + file.stored);
    // A link planted in the folder would lead out of it just the same.
    if (info.isSymLink() || !info.isFile() || info.canonicalPath() != QFileInfo(dir).canonicalFilePath())
        return std::nullopt;
    QFile source(info.filePath());
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The name and both flags come from the job record, not from the file, which holds only the
    // bytes.
    return TimetableImporter::Source{source.readAll(), file.name, file.isICS, file.isPDF};
}

} // namespace TimetableImportFiles

namespace TimetableImportFailure {

// Failures of another type, and LLM failures that are not of the network kind, are never
// interruptions.
bool isInterruption(const TimetableImporter::Failure &failure)
{
    const LLMFailure *llm = std::get_if<LLMFailure>(&failure);
    if (!llm || llm->kind() != LLMFailure::Kind::network)
        return false;
    if (llm->isCancelled())
        return true;
    // Codes outside this list, such as a failed TLS handshake, count as real failures even though
    // they arose on the network.
    switch (QNetworkReply::NetworkError(llm->networkCode())) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return true;
    default:
        return false;
    }
}

// The tests run in order and look only at the flags, not at the bytes. A PDF together with a photo
// passes none of them and gives "files". An empty list passes the first, because all_of holds for
// no elements. "text" never comes from here, as typed text has no sources.
QString sourceKind(const QList<TimetableImporter::Source> &sources)
{
    const auto all = [&sources](auto test) { return std::all_of(sources.cbegin(), sources.cend(), test); };
    if (all([](const TimetableImporter::Source &source) { return source.isICS; }))
        return u"calendar"_s;
    if (all([](const TimetableImporter::Source &source) { return source.isPDF; }))
        return u"pdf"_s;
    if (all([](const TimetableImporter::Source &source) { return !source.isICS && !source.isPDF; }))
        return sources.size() > 1 ? u"photos"_s : u"photo"_s;
    return u"files"_s;
}

// Only an ImportError gets a text that depends on the source. A kind that matches no branch falls
// through to the single-photo text at the end, the same one that a missing source gets.
QString message(const TimetableImporter::Failure &failure, const std::optional<QString> &source)
{
    if (!std::holds_alternative<TimetableImporter::ImportError>(failure))
        return TimetableImporter::description(failure);
    const QString kind = source.value_or(u"photo"_s);
    if (kind == u"calendar"_s)
        return bilingualText(u"这个日历文件没能读出来。请换一个日历文件，或者上传课表的照片或 PDF 再试。"_s,
                             LocalizedText(u"We couldn’t read this calendar file. Try another calendar file, or a "
                                           u"photo or PDF of the timetable."_s));
    if (kind == u"pdf"_s)
        return bilingualText(u"这个 PDF 没能识别出来。请换一个更清楚的 PDF 或别的文件再试（扫描要正、字看得清）。"_s,
                             LocalizedText(u"We couldn’t read this PDF. Try a clearer PDF or a different file "
                                           u"(scanned straight, readable text)."_s));
    if (kind == u"photos"_s)
        return bilingualText(u"这些照片没能识别出来。请换更清楚的照片或文件再试（正对着拍、光线均匀、字看得清）。"_s,
                             LocalizedText(u"We couldn’t read these photos. Try clearer photos or a different file "
                                           u"(shoot straight on, even light, readable text)."_s));
    if (kind == u"files"_s)
        return bilingualText(u"这些文件没能识别出来。请换更清楚的照片或别的文件再试。"_s,
                             LocalizedText(u"We couldn’t read these files. Try a clearer photo or a different "
                                           u"file."_s));
    if (kind == u"text"_s)
        return bilingualText(u"这段文字里没能找出课表。请检查一下文字再试。"_s,
                             LocalizedText(u"We couldn’t find a schedule in this text. Check the text and try "
                                           u"again."_s));
    return bilingualText(u"这张照片没能识别出来。请换一张更清楚的照片或文件再试（正对着拍、光线均匀、字看得清）。"_s,
                         LocalizedText(u"We couldn’t read this photo. Try a clearer photo or a different file "
                                       u"(shoot straight on, even light, readable text)."_s));
}

} // namespace TimetableImportFailure

} // namespace pelko
