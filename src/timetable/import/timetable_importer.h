#pragma once
// The front of a timetable import and the types the whole import shares. An import reads one kind of document (a
// weekly class timetable, an exam schedule or a final exam timetable) from the user's files: calendar files are
// read directly; photos and the pages of PDF documents become images whose text is recognised on the device, one
// line per text box with the box's position, so that a language model can rebuild the timetable's grid from them.
// TimetableImporter holds no state: every operation is a function of its arguments.
#include "ai/llm_failure.h"
#include "core/async_result.h"
#include "core/date.h"
#include "model/raw_enum.h"
#include "platform/text_recognizer.h"
#include "timetable/timetable_course.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>
#include <variant>

namespace pelko {

enum class TimetableImportKindCase : quint8 { classes, exams, finals };

} // namespace pelko

namespace pelko::TimetableImporter {

// What an import reads. The raw texts are saved with the import job and sent to the server.
class Kind : public RawEnum<Kind, TimetableImportKindCase, 3>
{
public:
    using enum TimetableImportKindCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 3> kRawValues{u"classes", u"exams", u"finals"};
};

// One file handed to an import: its bytes, the name shown for it, and what the caller already knows it to be.
struct Source {
    QByteArray data;
    QString name;
    bool isICS = false;
    bool isPDF = false;
};

// One exam read from a document; held in memory only. Two readings of one exam are two items (their ids differ).
struct ExamItem {
    QUuid id = QUuid::createUuid();
    QString title;
    // The moment the exam day begins in the current time zone.
    Date day;
    // Minutes after midnight.
    std::optional<int> start;
    std::optional<int> end;
    QString location;
    QString notes;

    bool operator==(const ExamItem &) const = default;
};

struct Result {
    QList<TimetableCourse> courses;
    std::optional<Date> termStart;
    std::optional<Date> termEnd;
    // A language model produced it (not the calendar-file reader).
    bool usedAI = false;
    QList<ExamItem> exams;

    bool operator==(const Result &) const = default;
};

enum class ImportError { unreadable, noText, nothingFound };

// The user-facing text of the error in the in-app language.
QString description(ImportError error);

// Whatever ends an import: its own errors, the recogniser's failure, the language model's failure — each handed
// on unchanged.
using Failure = std::variant<ImportError, TextRecognitionError, LLMFailure>;
QString description(const Failure &failure);

// One recognised text box of one image, as fractions 0 to 1 of the image, measured from the top-left.
struct OCRBox {
    double x0 = 0;
    double x1 = 0;
    double y = 0;
    double h = 0;
    // As the recogniser gave it, not trimmed.
    QString text;

    bool operator==(const OCRBox &) const = default;
};

// One image to recognise and the name of the source that gave it.
struct NamedImage {
    QString name;
    QImage image;
};

// Where recognition comes from: the recogniser and the user's preferred languages (BCP 47 tags, first preferred
// first). The defaults are the system's recogniser and QLocale::uiLanguages().
struct Recognition {
    std::shared_ptr<TextRecognizer> recognizer;
    QStringList preferredLanguages;

    static Recognition system();
};

// At most this many images are recognised per import, over all its sources together.
inline constexpr int kMaxImages = 7;
// A source larger than this gives no image: nothing a user photographs or prints comes near it.
inline constexpr qint64 kMaxSourceBytes = 100LL * 1024 * 1024;

// Sources: the first 15 bytes are exactly "BEGIN:VCALENDAR", or the caller said so.
bool isCalendarSource(const Source &source);
// Not a calendar file, and said to be a PDF or beginning with "%PDF".
bool isPDFSource(const Source &source);

// The images of the sources, in order: calendar files skipped, a PDF's pages, a photo's one image, at most
// kMaxImages in all. Runs on any thread.
QList<NamedImage> gatherImages(const QList<Source> &sources);
// The first pages of a PDF (at most `maxPages`, and never more than kMaxImages), each with its longer side at 2600
// pixels, or enlarged at most four times, on opaque white; nothing when the bytes do not open as a PDF.
QList<QImage> pdfPageImages(const QByteArray &data, int maxPages = kMaxImages);
// The photo with its orientation applied and its longer side at most 3000 pixels; nothing when it does not decode.
std::optional<QImage> photoImage(const QByteArray &data);
// A small image enlarged so that its shorter side reaches 1600 pixels (its longer side at most 4000); other images
// unchanged.
QImage enlargedForRecognition(const QImage &image);

// The recognised text of the sources' photos and PDF pages; `unreadable` when none gives an image.
QCoro::Task<AsyncResult<QString, Failure>> recognizeSources(QList<Source> sources,
                                                             Recognition recognition = Recognition::system());
// The recognised text of the images: a header before each image when there are several, then its box lines.
// `noText` when it holds fewer than 4 characters besides blanks and line breaks; a recogniser failure ends it.
QCoro::Task<AsyncResult<QString, Failure>> recognize(QList<NamedImage> images,
                                                      Recognition recognition = Recognition::system());

// The languages to ask for, from the user's preferred languages and the recogniser's supported identifiers.
QStringList recognitionLanguages(const QStringList &supported, const QStringList &preferred);
// The whole request of one recognition: the user's two languages alone when one of them is Chinese, Japanese or
// Korean; otherwise automatic detection among them and the common Latin-script languages that are supported.
TextRecognitionRequest recognitionRequest(const QStringList &supported, const QStringList &preferred);
// The recogniser's observations as box lines in reading order.
QStringList ocrLines(const QList<TextObservation> &observations);
// "[x 0.08-0.21, y 0.11, h 0.024] Monday".
QString lineText(const OCRBox &box);
// By vertical centre into lines, each line left to right.
QList<OCRBox> readingOrder(QList<OCRBox> boxes);

} // namespace pelko::TimetableImporter
