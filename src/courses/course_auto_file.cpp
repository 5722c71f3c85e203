/*
 * Keeps what is remembered about automatic filing and course suggestions in the settings, under
 * keys built from the recording's id. Filing records and suggestion states are stored as JSON
 * objects and decoded strictly; course names and the mark of a user's own choice are plain values.
 * States and the index of suggested courses also have in-memory copies, filled on use and kept
 * current through the settings' valueChanged signal. Setters therefore write to the settings only,
 * and a different standard store makes both copies start afresh. recordUserChoice() and
 * dismissSuggestion() combine these pieces when the user decides.
 */
#include "courses/course_auto_file.h"

#include "core/settings.h"
#include "core/stored_json.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "timetable/timetable_store.h"

#include <QHash>
#include <QJsonDocument>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace pelko {

namespace course_auto_file_detail {

// The stored forms leave an absent optional out and want every other key with its own JSON type; anything else
// reads as no value at all, never as a half-filled one.
std::optional<QJsonObject> storedObject(const QString &key)
{
    const std::optional<QByteArray> stored = Settings::standard().bytesValue(key);
    if (!stored)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*stored, &error);
    // An array is valid JSON as well, so the absence of a parse error alone does not prove there
    // is an object to read.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

void storeObject(const QString &key, const QJsonObject &object)
{
    Settings::standard().setBytes(key, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<bool> requiredBool(const QJsonObject &object, const QString &key)
{
    // The type is asked for first, because toBool() on its own would turn a missing key or a text
    // into a plausible false.
    const QJsonValue value = object.value(key);
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

// Absent is fine; present with another type is not.
bool readOptionalText(const QJsonObject &object, const QString &key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(key);
    // `out` is left as it was when the key is absent, so callers pass in an empty optional. A JSON
    // null is not undefined and is refused below.
    if (value.isUndefined())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

// The library scan reads the state of every recording whenever the home library's list changes; reading and
// decoding each from the user defaults every time cost four times the rest of the scan. Decoded states are kept
// per recording and dropped when their key changes, and all of them when another store becomes the standard one.
struct StateCache {
    // The QPointer turns null when its store is destroyed, so a new store that happens to get the
    // same address is not mistaken for the old one.
    QPointer<Settings> settings;
    QHash<QUuid, CourseAutoFile::SuggestState> states;
};

StateCache &stateCache()
{
    static StateCache cache;
    return cache;
}

QHash<QUuid, CourseAutoFile::SuggestState> &cachedStates()
{
    StateCache &cache = stateCache();
    Settings *current = &Settings::standard();
    // True on the first call and after a change of the standard store. States of the former store
    // must go, as the same recording id may have another state in the new one.
    if (cache.settings != current) {
        cache.states.clear();
        cache.settings = current;
        // Direct, so that a write is seen by the very next read; these keys are written on the main thread only.
        QObject::connect(
            current, &Settings::valueChanged, current,
            [current](const QString &key) {
                // The id part of a key is 36 characters long, so cutting that many off a key made
                // with a null id leaves just "autoFile.state.".
                static const QString prefix = CourseAutoFile::suggestStateKey(QUuid()).chopped(36);
                StateCache &cache = stateCache();
                // The handler of a former store stays connected while that store lives; the first
                // test keeps its changes away from the states of the current one.
                if (cache.settings != current || !key.startsWith(prefix))
                    return;
                // The entry is only dropped, and the next suggestState() decodes the new value. A
                // key whose id cannot be read could concern any entry, so all of them go.
                if (const std::optional<QUuid> id = parseUuid(key.sliced(prefix.size())))
                    cache.states.remove(*id);
                else
                    cache.states.clear();
            },
            Qt::DirectConnection);
    }
    return cache.states;
}

// The suggestions of the standard store by recording, read once from its keys and then followed key by key.
struct SuggestionIndex {
    QPointer<Settings> settings;
    // Unlike the state cache, this is complete once filled: a recording missing here has no
    // suggested course.
    QHash<QUuid, QString> courses;
};

SuggestionIndex &suggestionIndex()
{
    static SuggestionIndex index;
    return index;
}

QString suggestionPrefix()
{
    return CourseAutoFile::suggestedCourseKey(QUuid()).chopped(36);
}

void followSuggestion(QHash<QUuid, QString> &courses, const Settings &settings, const QString &key,
                      const QString &prefix)
{
    // sliced() requires a key at least as long as the prefix. Both callers pass only keys that
    // begin with it.
    const std::optional<QUuid> id = parseUuid(key.sliced(prefix.size()));
    // A key that names no recording, read the same way suggestedCourse() reads: it never counts.
    if (!id || CourseAutoFile::suggestedCourseKey(*id) != key)
        return;
    const std::optional<QString> name = settings.stringValue(key);
    // An empty name counts as none, the same rule suggestedCourse() follows, so the index and a
    // direct read agree.
    if (name && !name->isEmpty())
        courses.insert(*id, *name);
    else
        courses.remove(*id);
}

} // namespace course_auto_file_detail

QJsonObject CourseAutoFile::Record::toJson() const
{
    QJsonObject object{
        {u"categoryID"_s, uuidText(categoryID)},
        {u"courseTitle"_s, courseTitle},
        {u"createdFolder"_s, createdFolder},
        {u"renamed"_s, renamed},
        {u"verified"_s, verified},
    };
    // Left out when absent, not written as null: readOptionalText() would refuse a null, and the
    // whole record would then read as missing.
    if (previousTitle)
        object.insert(u"previousTitle"_s, *previousTitle);
    return object;
}

std::optional<CourseAutoFile::Record> CourseAutoFile::Record::fromJson(const QJsonObject &object)
{
    namespace detail = course_auto_file_detail;
    const std::optional<QUuid> categoryID = parseUuid(object.value(u"categoryID"_s).toString());
    const QJsonValue courseTitle = object.value(u"courseTitle"_s);
    const auto createdFolder = detail::requiredBool(object, u"createdFolder"_s);
    const auto renamed = detail::requiredBool(object, u"renamed"_s);
    const auto verified = detail::requiredBool(object, u"verified"_s);
    if (!categoryID || !courseTitle.isString() || !createdFolder || !renamed || !verified)
        return std::nullopt;
    // The values are matched by position, and three of them are booleans, so swapping two would
    // still compile and silently mix up their meaning.
    Record record{*categoryID, courseTitle.toString(), *createdFolder, std::nullopt, *renamed, *verified};
    if (!detail::readOptionalText(object, u"previousTitle"_s, record.previousTitle))
        return std::nullopt;
    return record;
}

QJsonObject CourseAutoFile::SuggestState::toJson() const
{
    QJsonObject object{{u"reshown"_s, reshown}, {u"dismissed"_s, dismissed}};
    if (filedInto)
        object.insert(u"filedInto"_s, uuidText(*filedInto));
    if (course)
        object.insert(u"course"_s, *course);
    return object;
}

std::optional<CourseAutoFile::SuggestState> CourseAutoFile::SuggestState::fromJson(const QJsonObject &object)
{
    namespace detail = course_auto_file_detail;
    const auto reshown = detail::requiredBool(object, u"reshown"_s);
    const auto dismissed = detail::requiredBool(object, u"dismissed"_s);
    if (!reshown || !dismissed)
        return std::nullopt;
    SuggestState state{std::nullopt, std::nullopt, *reshown, *dismissed};
    std::optional<QString> filedInto;
    if (!detail::readOptionalText(object, u"filedInto"_s, filedInto)
        || !detail::readOptionalText(object, u"course"_s, state.course))
        return std::nullopt;
    // An id that cannot be parsed voids the whole state. suggestState() then falls back to the
    // default, which also forgets a stored dismissal.
    if (filedInto) {
        state.filedInto = parseUuid(*filedInto);
        if (!state.filedInto)
            return std::nullopt;
    }
    return state;
}

QString CourseAutoFile::recordKey(const QUuid &recordingID)
{
    // The other per-recording keys and the general options begin with "autoFile." too, so a search
    // by this prefix would find more than filing records.
    return u"autoFile."_s + uuidText(recordingID);
}

QString CourseAutoFile::suggestStateKey(const QUuid &recordingID)
{
    return u"autoFile.state."_s + uuidText(recordingID);
}

QString CourseAutoFile::suggestedCourseKey(const QUuid &recordingID)
{
    return u"autoFile.suggest."_s + uuidText(recordingID);
}

QString CourseAutoFile::userPickedKey(const QUuid &recordingID)
{
    return u"autoFile.userPicked."_s + uuidText(recordingID);
}

std::optional<CourseAutoFile::Record> CourseAutoFile::record(const QUuid &recordingID)
{
    const auto object = course_auto_file_detail::storedObject(recordKey(recordingID));
    return object ? Record::fromJson(*object) : std::nullopt;
}

void CourseAutoFile::setRecord(const std::optional<Record> &record, const QUuid &recordingID)
{
    // No record is expressed by removing the key, so record() finds nothing to decode.
    if (record)
        course_auto_file_detail::storeObject(recordKey(recordingID), record->toJson());
    else
        Settings::standard().remove(recordKey(recordingID));
}

CourseAutoFile::SuggestState CourseAutoFile::suggestState(const QUuid &recordingID)
{
    namespace detail = course_auto_file_detail;
    QHash<QUuid, SuggestState> &states = detail::cachedStates();
    if (const auto kept = states.constFind(recordingID); kept != states.cend())
        return *kept;
    const auto object = detail::storedObject(suggestStateKey(recordingID));
    const SuggestState state = object ? SuggestState::fromJson(*object).value_or(SuggestState()) : SuggestState();
    // The default for a missing or unreadable state is kept as well; otherwise recordings without
    // one would be looked up in the settings on every scan.
    states.insert(recordingID, state);
    return state;
}

void CourseAutoFile::setSuggestState(const SuggestState &state, const QUuid &recordingID)
{
    // The cached state is not updated here. The change signal drops it, so the settings stay the
    // single source.
    course_auto_file_detail::storeObject(suggestStateKey(recordingID), state.toJson());
}

std::optional<QString> CourseAutoFile::suggestedCourse(const QUuid &recordingID)
{
    const std::optional<QString> name = Settings::standard().stringValue(suggestedCourseKey(recordingID));
    if (!name || name->isEmpty())
        return std::nullopt;
    return name;
}

// The result refers to the live index, which changes with each suggestion written. Take a copy
// before storing or removing suggestions while walking through it.
const QHash<QUuid, QString> &CourseAutoFile::suggestedCourses()
{
    namespace detail = course_auto_file_detail;
    detail::SuggestionIndex &index = detail::suggestionIndex();
    Settings *current = &Settings::standard();
    if (index.settings != current) {
        index.settings = current;
        index.courses.clear();
        const QString prefix = detail::suggestionPrefix();
        // The existing keys are read once here, through the same function that handles later
        // changes, so both follow one rule on what counts.
        for (const QString &key : current->keysWithPrefix(prefix))
            detail::followSuggestion(index.courses, *current, key, prefix);
        // Direct, so that a write is seen by the very next read; these keys are written on the main thread only.
        QObject::connect(
            current, &Settings::valueChanged, current,
            [current](const QString &key) {
                static const QString prefix = detail::suggestionPrefix();
                detail::SuggestionIndex &index = detail::suggestionIndex();
                if (index.settings == current && key.startsWith(prefix))
                    detail::followSuggestion(index.courses, *current, key, prefix);
            },
            Qt::DirectConnection);
    }
    return index.courses;
}

void CourseAutoFile::setSuggestedCourse(const std::optional<QString> &name, const QUuid &recordingID)
{
    // An empty name removes the key, so storing one and clearing the suggestion have the same
    // effect.
    if (name && !name->isEmpty())
        Settings::standard().setString(suggestedCourseKey(recordingID), *name);
    else
        Settings::standard().remove(suggestedCourseKey(recordingID));
}

bool CourseAutoFile::isUserPicked(const QUuid &recordingID)
{
    return Settings::standard().boolValue(userPickedKey(recordingID)).value_or(false);
}

bool CourseAutoFile::isEnabled()
{
    // Without a timetable the answer is no, whatever the stored switch says.
    if (!TimetableStore::shared().timetable())
        return false;
    // Only a stored false turns filing off; a value of another type reads as absent.
    return Settings::standard().boolValue(u"autoFile.enabled"_s).value_or(true);
}

bool CourseAutoFile::usesCourseTitles()
{
    // An empty optional never equals a text, so with nothing stored the answer is false.
    return Settings::standard().stringValue(u"autoFile.naming"_s) == u"course"_s;
}

void CourseAutoFile::recordUserChoice(MeetingProject &project, const std::optional<QUuid> &category)
{
    const QUuid id = project.id();
    // No longer an automatic filing: no later undo or check touches it.
    setRecord(std::nullopt, id);
    project.setSuggestedCategoryID(std::nullopt);
    Settings::standard().setBool(userPickedKey(id), true);
    // With no folder chosen, the suggested course is cleared and the state stays untouched,
    // including an earlier filedInto.
    if (!category) {
        setSuggestedCourse(std::nullopt, id);
        return;
    }
    // Read, changed and written back whole, because the state is stored as one object: building a
    // new one would lose `reshown`, `dismissed` and `course`.
    SuggestState state = suggestState(id);
    state.filedInto = category;
    setSuggestState(state, id);
}

void CourseAutoFile::dismissSuggestion(const QUuid &recordingID)
{
    SuggestState state = suggestState(recordingID);
    // The name is removed below, but this flag stays behind, and it is what keeps
    // isBackfillCandidate() from picking the recording again.
    state.dismissed = true;
    state.filedInto.reset();
    setSuggestState(state, recordingID);
    setSuggestedCourse(std::nullopt, recordingID);
}

QList<MeetingProject *> CourseAutoFile::recordingsSuggested(const QString &course, LibraryStore &context)
{
    const RecordQuery oldestFirst{{}, {SortOrder::by(MeetingProject::Property::createdAt)}};
    QList<MeetingProject *> waiting;
    for (MeetingProject *recording : context.fetchProjects(oldestFirst).value_or(QList<MeetingProject *>())) {
        if (recording->categoryID() || recording->deletedAt())
            continue;
        const QUuid id = recording->id();
        // Names are compared exactly, so "biology" does not count for "Biology", although
        // namesAlreadySuggested() treats them as one. A recording without a suggestion never
        // matches.
        if (suggestedCourse(id) == course && !suggestState(id).dismissed)
            waiting.append(recording);
    }
    return waiting;
}

} // namespace pelko
