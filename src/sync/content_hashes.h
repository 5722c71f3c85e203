#pragma once
// The content fingerprints of every synced record: the SHA-256 of the shared payload coder's bytes as 64 lower-case
// hex digits. They are compared only with fingerprints this device stored, so what matters is that equal values
// give equal fingerprints (keys sorted, dates in whole seconds). Nothing when the value cannot be encoded; what that
// means is the caller's rule. Pure functions, callable from any thread.
#include <QByteArray>
#include <QString>
#include <optional>

namespace pelko {

struct AppearancePreference;
struct CategoryPayload;
struct EventMarkPayload;
struct ManualEvent;
struct RecordingPayload;
struct ReviewProgress;
struct ReviewSet;
struct SummaryDocument;
struct Timetable;

std::optional<QString> contentHashOfCategory(const CategoryPayload &payload);
std::optional<QString> contentHashOfEventMark(const EventMarkPayload &payload);
// Of the payload without its device-local fields, whether it was built with them or not.
std::optional<QString> contentHashOfRecording(const RecordingPayload &payload);
// The bytes as Base64 text, or null when absent.
std::optional<QString> contentHashOfData(const std::optional<QByteArray> &data);
std::optional<QString> contentHashOfTimetable(const Timetable &timetable);
std::optional<QString> contentHashOfManualEvent(const ManualEvent &event);
std::optional<QString> contentHashOfReviewSet(const ReviewSet &set);
std::optional<QString> contentHashOfReviewProgress(const ReviewProgress &progress);
std::optional<QString> contentHashOfAppearance(const AppearancePreference &preference);
std::optional<QString> contentHashOfSummaryDocument(const SummaryDocument &document);

} // namespace pelko
