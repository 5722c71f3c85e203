// The payloads of synced items as another device uploaded them: the shared payload decoder and each kind's reader,
// as a pull applies them (a recording written into a project, the rest fingerprinted as the pull does).
#include "events/event_records.h"
#include "fuzz/fuzz_driver.h"
#include "model/meeting_project.h"
#include "review/review_json.h"
#include "review/review_progress.h"
#include "review/review_set.h"
#include "sync/category_payload.h"
#include "sync/content_hashes.h"
#include "sync/event_mark_payload.h"
#include "sync/recording_payload.h"
#include "sync/sync_payload_coder.h"
#include "timetable/timetable.h"

#include <QFile>
#include <QJsonDocument>
#include <QStringList>
#include <QUuid>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace pelko::fuzz::sync_payloads_detail {

// Runs one input through each payload reader in turn and reports which of them accepted it. The
// builders below turn model objects into payload bytes, the registration at the end gathers these
// with the fixture files as seeds, and the runner hands the seeds and their mutations to readAll.
// This ID ties the two sides together: the timetable, event and review set seeds carry it as their
// own, and readAll passes it as the item's ID, so an unmutated seed agrees with its item. readAll
// keeps no state of its own between inputs.
const QUuid kItemID{u"5b0e9c1a-3f1d-4c2b-9a77-0d4f2e6b8c11"_s};

// An absent or unreadable file gives empty bytes, which the registration takes out of the seeds,
// so the run goes on without it.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(PELKO_SOURCE_DIR "/tests/sync/fixtures/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray encoded(const JsonObject &object)
{
    // A failed encoding becomes empty bytes and leaves the seeds the same way as a missing
    // fixture.
    return encodeSyncPayload(JsonValue(object)).value_or(QByteArray());
}

// For the review models, whose toJson gives a QJsonObject and not the JsonObject that encoded
// takes.
QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray timetableSeed()
{
    Timetable timetable;
    timetable.id = kItemID;
    timetable.name = u"Spring term"_s;
    // 1,704,153,600 is 2024-01-02 00:00 UTC and the end below is 2024-05-18, so the term spans 137
    // days and week 9 of the course falls inside it.
    timetable.termStart = Date::fromUnixSeconds(1'704'153'600);
    timetable.termEnd = Date::fromUnixSeconds(1'715'990'400);
    TimetableCourse course;
    course.id = QUuid(u"0d4f2e6b-8c11-4c2b-9a77-5b0e9c1a3f1d"_s);
    course.title = u"Thermodynamics"_s;
    course.weekday = 3;
    course.weeks = QList<qint64>{1, 2, 3, 9};
    course.alert = 15;
    timetable.courses = {course};
    timetable.leadMinutes = 10;
    // The date coding has to be the one readAll gives to Timetable::fromJson, or the unmutated
    // seed may not decode.
    return encoded(timetable.toJson(syncPayloadDateCoding()));
}

QByteArray manualEventSeed()
{
    ManualEvent event;
    event.id = kItemID;
    event.title = u"Exam \xE8\x80\x83\xE8\xAF\x95"_s;
    // 1,717,200,000 is 2024-06-01 00:00 UTC, the same date as the day text below.
    event.date = Date::fromUnixSeconds(1'717'200'000);
    event.remind = true;
    event.leadMinutes = 30;
    event.day = u"2024-06-01"_s;
    // Manual events travel in their stored form, dates included.
    return encoded(event.toJson());
}

QByteArray reviewSetSeed()
{
    ReviewSet set;
    set.id = kItemID;
    set.title = u"Week 3"_s;
    set.recordingIDs = {kItemID.toString(QUuid::WithoutBraces)};
    // Keyed by the recording's ID, so recordingIDs must be filled first: first() needs a list that
    // is not empty.
    set.chapters.insert(set.recordingIDs.first(), {u"Heat"_s});
    ReviewCard card;
    card.id = u"c1"_s;
    card.front = u"Carnot?"_s;
    card.back = u"A cycle"_s;
    set.cards = {card};
    ReviewQuestion question;
    question.id = u"q1"_s;
    question.question = u"Which?"_s;
    question.choices = {u"a"_s, u"b"_s};
    question.answer = 1;
    set.questions = {question};
    set.createdAt = u"2024-03-04T09:00:00Z"_s;
    return compact(set.toJson());
}

QByteArray reviewProgressSeed()
{
    ReviewProgress progress;
    progress.cards.insert(u"c1"_s, ReviewCardState{});
    return compact(progress.toJson());
}

// Every kind's reader on the same bytes: an upload may name any kind and carry any payload.
QString readAll(const QByteArray &input)
{
    // Names are added in the order the readers run, so bytes that two of them accept give, for
    // example, "category, recording".
    QStringList read;
    (void)decodeSyncPayloadDecoder(input);
    if (const auto category = CategoryPayload::decode(input)) {
        (void)contentHashOfCategory(*category);
        read << u"category"_s;
    }
    if (const auto mark = EventMarkPayload::decode(input)) {
        (void)contentHashOfEventMark(*mark);
        read << u"event mark"_s;
    }
    if (const auto recording = RecordingPayload::decode(input)) {
        read << u"recording"_s;
        (void)contentHashOfRecording(*recording);
        // A new project for each input, so one recording cannot affect how the next is applied.
        MeetingProject project(u"Pulled"_s, SourceKind::recording);
        apply(project, *recording);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(input, &error);
    // The readers above take raw bytes and have already run, so their names are still reported
    // here. Without this return the readers below would get an empty array in place of the broken
    // text.
    if (error.error != QJsonParseError::NoError)
        return read.isEmpty() ? u"refused"_s : read.join(u", "_s);
    const QJsonValue json = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    if (const auto timetable = Timetable::fromJson(json, syncPayloadDateCoding(), kItemID)) {
        read << u"timetable"_s;
        (void)contentHashOfTimetable(*timetable);
        (void)timetable->weekNumber(timetable->termEnd);
    }
    if (const auto event = ManualEvent::fromJson(json, kItemID)) {
        read << u"manual event"_s;
        (void)contentHashOfManualEvent(*event);
        (void)event->dueDate(u"UTC"_s);
    }
    const ReviewDecodeContext context{{syncItemIDKey(), QVariant::fromValue(kItemID)}};
    if (const auto set = ReviewSet::fromJson(json, context)) {
        (void)contentHashOfReviewSet(*set);
        read << u"review set"_s;
    }
    if (const auto progress = ReviewProgress::fromJson(json)) {
        (void)contentHashOfReviewProgress(*progress);
        read << u"review progress"_s;
    }
    return read.isEmpty() ? u"refused"_s : read.join(u", "_s);
}

} // namespace pelko::fuzz::sync_payloads_detail

PELKO_FUZZ_READER(sync_payloads)
{
    using namespace pelko::fuzz::sync_payloads_detail;
    pelko::fuzz::FuzzReader reader;
    reader.seeds = {fixture(u"category.json"_s), fixture(u"event_mark.json"_s), fixture(u"recording.json"_s),
                    timetableSeed(),            manualEventSeed(),               reviewSetSeed(),
                    reviewProgressSeed()};
    // The two review seeds are at least "{}", so the list still has entries when no fixture could
    // be read; the runner fails a reader without seeds.
    reader.seeds.removeAll(QByteArray());
    reader.tokens = {"{\"", "\":", "[", "]", "null", "1e308", "-9223372036854775808", "18446744073709551616", "0.5",
                     "\"2024-01-02T03:04:05.678Z\"", "\"9999-12-31T23:59:59+14:00\"", "\"-0001-01-01T00:00:00Z\"",
                     "\"====\"", "\"5B0E9C1A-3F1D-4C2B-9A77-0D4F2E6B8C11\"", "\"local\":{", "\"weeks\":[",
                     "\"courses\":[{", "\"cards\":[{", "\\ud800", "\\u0000"};
    reader.read = &readAll;
    reader.inputs = 5000;
    return reader;
}
