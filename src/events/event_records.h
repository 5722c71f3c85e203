#pragma once
// The two event records: a manual event the user (or the timetable import, or the exam review) made, stored per
// user and synced, and a study event, one row of the event list built afresh from recordings and manual events.
// Also the key texts that name events in the done and hidden sets, in sync record keys and in notifications.
#include "core/date.h"
#include "core/stored_json.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace pelko {

struct ManualEvent {
    QUuid id;
    QString title;
    // Timed: the date and time. All-day: an instant inside the day, which `day` names. Undated: not shown.
    Date date;
    bool hasTime = false;
    QString notes;
    bool remind = false;
    qint64 leadMinutes = 0;
    std::optional<Date> endDate;
    QString location;
    std::optional<QUuid> categoryID;
    bool undated = false;
    std::optional<QUuid> sourceProjectID;
    QString sourceTitle;
    // "yyyy-MM-dd" of an all-day event; always absent on timed and undated events.
    std::optional<QString> day;

    // When the event falls due in the given zone (the current one without it): the stored date for timed and
    // undated events, the start of the day (9:00 of it when reminding) for all-day ones.
    Date dueDate() const;
    Date dueDate(const QString &zone) const;
    // When its reminder fires: an all-day event counts its lead back from 9:00 of its day.
    Date reminderDate(const QString &zone) const;

    // The fourteen key texts of the stored form, in field order.
    static const QStringList &codingKeys();
    // The four optional fields are left out when absent.
    // Dates as stored unless another coding is given (the library export writes internet dates).
    JsonObject toJson(JsonDateCoding dates = kStoredDateCoding) const;
    // Tolerant: a missing, null or mistyped field takes its default; only "id", "title" and "date" can refuse the
    // object. `syncItemID` (the item being decoded, handed in by the sync payload decoder) wins over "id". Dates as
    // stored unless another coding is given (sync payloads carry internet dates).
    static std::optional<ManualEvent> fromJson(const QJsonValue &value,
                                               std::optional<QUuid> syncItemID = std::nullopt,
                                               JsonDateCoding dates = kStoredDateCoding);

    bool operator==(const ManualEvent &) const = default;
};

size_t qHash(const ManualEvent &event, size_t seed = 0);

struct StudyEvent {
    QString id; // the event key
    std::optional<QUuid> projectID;
    QString projectTitle;
    QString task;
    std::optional<QString> deadlineText;
    std::optional<Date> due;
    bool hasTime = false;
    std::optional<QString> notes;
    bool remind = false;
    std::optional<QUuid> manualID;
    std::optional<QString> location;
    qint64 leadMinutes = 0;
    // The key of another found event the de-duplication took to be the same.
    std::optional<QString> sameAs;

    bool isManual() const { return manualID.has_value(); }

    bool operator==(const StudyEvent &) const = default;
};

size_t qHash(const StudyEvent &event, size_t seed = 0);

// The key of an event found in a recording: the recording's upper-case id, "|", the task exactly as stored.
QString aiEventKey(const QUuid &projectID, const QString &task);
// "manual|" and the event's upper-case id.
QString manualEventKey(const QUuid &manualID);
bool isManualEventKey(const QString &eventKey);
// "eventmark/" and the first 40 hex digits of the key's SHA-256: a fixed 50 characters whatever the task's length.
QString eventMarkRecordKey(const QString &eventKey);
// "manualevent/" and the event's upper-case id.
QString manualEventRecordKey(const QUuid &manualID);

} // namespace pelko
