// Text recognition of an import's images: each image is enlarged when small and recognised on one worker thread,
// one image after another; its boxes become lines with their positions, in reading order.
#include "timetable/import/timetable_importer.h"

#include "core/bilingual_text.h"

#include <QCoroFuture>
#include <QLocale>
#include <QRegularExpression>
#include <QThreadPool>
#include <QtConcurrent/qtconcurrentrun.h>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko::text_recognition_detail {

// Recognition and page rendering are heavy; one thread keeps the images of an import (and of imports run at the
// same time) in a queue instead of fighting over the processor.
QThreadPool &recognitionPool()
{
    // Created on first use and never deleted, so no destructor waits for a running recognition at
    // exit. The idle thread ends after 30 seconds and is started again when needed.
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        made->setExpiryTimeout(30000);
        return made;
    }();
    return *pool;
}

// printf's "%.<precision>f" in the C locale, whatever the process locale: correctly rounded, ties to even.
QString fixed(double value, int precision)
{
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, precision);
    // A value too long for the buffer falls back to Qt's own formatting instead of being cut.
    if (error != std::errc())
        return QString::number(value, 'f', precision);
    return QString::fromLatin1(buffer.data(), end - buffer.data());
}

// The language, script and region subtags of a language tag ("zh-Hant-TW", "en_GB"); empty when absent.
struct LanguageTag {
    QString code;
    QString script;
    QString region;
};

// Goes by the shape of each part: four letters are a script, two letters or three digits a region,
// and other parts are skipped. "zh-Hant-TW" gives zh, Hant and TW, while "es-419" gives es and 419
// with no script. Letter case is kept as given, and recognitionLanguages() compares it exactly.
LanguageTag parseTag(const QString &tag)
{
    LanguageTag result;
    const QStringList parts = tag.split(QRegularExpression(u"[-_]"_s), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return result;
    result.code = parts.front();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &part = parts[i];
        const bool letters = std::all_of(part.begin(), part.end(), [](QChar c) { return c.isLetter(); });
        const bool digits = std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
        // A script counts only before a region, and the first of each kind wins.
        if (part.size() == 4 && letters && result.script.isEmpty() && result.region.isEmpty())
            result.script = part;
        else if (((part.size() == 2 && letters) || (part.size() == 3 && digits)) && result.region.isEmpty())
            result.region = part;
    }
    return result;
}

// An empty text counts as blank too, as there is no character to fail the test.
bool isBlankText(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

using LinesResult = std::expected<QStringList, TextRecognitionError>;

// One image's lines; runs on the recognition thread.
LinesResult recognizeLines(const QImage &image, const TimetableImporter::Recognition &recognition)
{
    const std::expected<QStringList, TextRecognitionError> supported =
        recognition.recognizer->supportedRecognitionLanguages();
    // If the supported languages cannot be found out, an empty list goes in and recognition is
    // still tried, with no language named in the request.
    const TextRecognitionRequest request =
        TimetableImporter::recognitionRequest(supported.value_or(QStringList()), recognition.preferredLanguages);
    const auto observations =
        recognition.recognizer->recognize(TimetableImporter::enlargedForRecognition(image), request);
    if (!observations)
        return std::unexpected(observations.error());
    return TimetableImporter::ocrLines(*observations);
}

} // namespace pelko::text_recognition_detail

namespace pelko::TimetableImporter {

QString description(ImportError error)
{
    switch (error) {
    case ImportError::unreadable:
        return bilingualText(u"打不开这个文件，请换一张图片、PDF 或 .ics 文件。"_s,
                             LocalizedText(u"Couldn’t open this file. Try another image, PDF or .ics file."_s));
    case ImportError::noText:
        return bilingualText(u"没有在文件里找到文字，请换一张更清楚的图片。"_s,
                             LocalizedText(u"No text was found in the file. Try a clearer image."_s));
    case ImportError::nothingFound:
        return bilingualText(u"没有识别出课程，请换一个文件，或者手动添加。"_s,
                             LocalizedText(u"No classes were found. Try another file or add them yourself."_s));
    }
    return {};
}

QString description(const Failure &failure)
{
    if (const auto *error = std::get_if<ImportError>(&failure))
        return description(*error);
    if (const auto *error = std::get_if<TextRecognitionError>(&failure))
        return error->description();
    // With the two types above ruled out, std::get throws for anything but an LLMFailure, so a
    // further alternative of Failure needs its own branch before this line.
    return std::get<LLMFailure>(failure).description();
}

Recognition Recognition::system()
{
    return Recognition{TextRecognizer::system(), QLocale::system().uiLanguages()};
}

// Maps the user's languages, in their order, to at most two that the recogniser offers, then adds
// en-US where offered, so up to three come out. With zh-Hans, ja-JP and en-US supported, the
// preferences zh-CN, ja-JP, fr-FR give zh-Hans, ja-JP, en-US.
QStringList recognitionLanguages(const QStringList &supported, const QStringList &preferred)
{
    namespace detail = text_recognition_detail;
    QStringList result;
    for (const QString &language : preferred) {
        // The limit counts languages taken, not preferences looked at, so an unsupported one does
        // not use up a place.
        if (result.size() >= 2)
            break;
        const detail::LanguageTag tag = detail::parseTag(language);
        std::optional<QString> candidate;
        if (tag.code == u"zh") {
            // One sign of the traditional script is enough: zh-TW names no script, but its region
            // tells.
            const bool traditional = tag.script == u"Hant" || tag.region == u"TW" || tag.region == u"HK"
                                     || tag.region == u"MO";
            candidate = traditional ? u"zh-Hant"_s : u"zh-Hans"_s;
        } else if (tag.code == u"en") {
            candidate = u"en-US"_s;
        } else {
            // The first supported identifier of the language wins, whatever its region, so fr-CA
            // can give fr-FR. The hyphen keeps a short code from matching a longer one that starts
            // alike.
            for (const QString &identifier : supported) {
                if (identifier == tag.code || identifier.startsWith(tag.code + u'-')) {
                    candidate = identifier;
                    break;
                }
            }
        }
        // Different preferences can lead to the same candidate: zh-CN and zh-SG both give zh-Hans,
        // which goes in once.
        if (candidate && supported.contains(*candidate) && !result.contains(*candidate))
            result.append(*candidate);
    }
    if (!result.contains(u"en-US"_s) && supported.contains(u"en-US"_s))
        result.append(u"en-US"_s);
    return result;
}

TextRecognitionRequest recognitionRequest(const QStringList &supported, const QStringList &preferred)
{
    const QStringList languages = recognitionLanguages(supported, preferred);
    const bool eastAsian = std::any_of(languages.begin(), languages.end(), [](const QString &language) {
        return language.startsWith(u"zh"_s) || language.startsWith(u"ja"_s) || language.startsWith(u"ko"_s);
    });
    // One Chinese, Japanese or Korean entry is enough to leave the list as it is, without the
    // additions below, and to set the flag to false.
    if (eastAsian)
        return TextRecognitionRequest{languages, false};

    // The list names Vietnamese "vi-VT", which no recogniser offers, so it is never taken from here; it stays as the
    // import has always asked, and Vietnamese still comes through the user's own languages.
    QStringList candidates = languages;
    candidates << u"en-US"_s << u"fr-FR"_s << u"es-ES"_s << u"de-DE"_s << u"it-IT"_s << u"pt-BR"_s << u"nl-NL"_s
               << u"ru-RU"_s << u"vi-VT"_s << u"id-ID"_s;
    // The user's own languages come first and keep their place; a repeat from the fixed list is
    // dropped here along with the unsupported ones.
    QStringList taken;
    for (const QString &candidate : std::as_const(candidates)) {
        if (supported.contains(candidate) && !taken.contains(candidate))
            taken.append(candidate);
    }
    return TextRecognitionRequest{taken, true};
}

// Writes the position before the text, for example "[x 0.10-0.45, y 0.32, h 0.021] Maths". With
// three decimals, heights of 0.021 and 0.024 stay apart; two would make both 0.02.
QString lineText(const OCRBox &box)
{
    namespace detail = text_recognition_detail;
    return u"[x "_s + detail::fixed(box.x0, 2) + u'-' + detail::fixed(box.x1, 2) + u", y "_s
           + detail::fixed(box.y, 2) + u", h "_s + detail::fixed(box.h, 3) + u"] "_s + box.text;
}

QStringList ocrLines(const QList<TextObservation> &observations)
{
    QList<OCRBox> boxes;
    for (const TextObservation &observation : observations) {
        if (!observation.topCandidate || text_recognition_detail::isBlankText(*observation.topCandidate))
            continue;
        const QRectF &rect = observation.boundingBox;
        boxes.append(OCRBox{rect.left(), rect.right(), rect.top(), rect.height(), *observation.topCandidate});
    }
    QStringList lines;
    for (const OCRBox &box : readingOrder(boxes))
        lines.append(lineText(box));
    return lines;
}

// Groups boxes into rows by their vertical centres, then orders each row from left to right.
// Because the boxes are sorted by centre first, a box either joins the latest row or begins a new
// one, and one pass is enough.
QList<OCRBox> readingOrder(QList<OCRBox> boxes)
{
    const auto centre = [](const OCRBox &box) { return box.y + box.h / 2; };
    std::stable_sort(boxes.begin(), boxes.end(),
                     [&centre](const OCRBox &a, const OCRBox &b) { return centre(a) < centre(b); });
    QList<QList<OCRBox>> lines;
    for (const OCRBox &box : std::as_const(boxes)) {
        if (!lines.isEmpty()) {
            // The distance is measured to the row's first box and not its latest, so a row of
            // slightly sinking boxes cannot drift on into the row beneath.
            const OCRBox &first = lines.last().front();
            const double distance = std::abs(centre(box) - centre(first));
            const double margin = std::min(box.h, first.h) / 2;
            // The reach is half the smaller height, but at least 0.004, so that very flat boxes
            // can still share a row. Heights 0.02 and 0.03 give 0.01: centres 0.008 apart join,
            // 0.012 apart do not.
            const bool joins = margin < 0.004 ? distance < 0.004 : distance < margin;
            if (joins) {
                lines.last().append(box);
                continue;
            }
        }
        lines.append(QList<OCRBox>{box});
    }
    QList<OCRBox> ordered;
    for (QList<OCRBox> &line : lines) {
        std::stable_sort(line.begin(), line.end(), [](const OCRBox &a, const OCRBox &b) { return a.x0 < b.x0; });
        ordered.append(line);
    }
    return ordered;
}

QCoro::Task<AsyncResult<QString, Failure>> recognize(QList<NamedImage> images, Recognition recognition)
{
    namespace detail = text_recognition_detail;
    QString text;
    const qsizetype count = images.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QImage image = images[i].image;
        // The task holds its own copies of the image and the settings, so it does not depend on
        // this coroutine's frame while it runs.
        QFuture<detail::LinesResult> running = QtConcurrent::run(
            &detail::recognitionPool(), [image, recognition] { return detail::recognizeLines(image, recognition); });
        // Waiting here before the next image is queued keeps the texts in the order of the images.
        // The first failure ends the whole recognition, and later images are not tried.
        const detail::LinesResult lines = co_await running;
        if (!lines)
            co_return AsyncResult<QString, Failure>{std::unexpected(Failure(lines.error()))};
        // The name is filled in last, so a "%1" inside a file name is left alone. A single image
        // gets no heading.
        if (count > 1)
            text += u"--- image %1 of %2 (%3) ---\n"_s.arg(i + 1).arg(count).arg(images[i].name);
        text += lines->join(u'\n') + u'\n';
    }
    // One image without any lines leaves just a line break, which trims to nothing and ends in
    // noText.
    if (text.trimmed().size() < 4)
        co_return AsyncResult<QString, Failure>{std::unexpected(Failure(ImportError::noText))};
    co_return AsyncResult<QString, Failure>{text};
}

QCoro::Task<AsyncResult<QString, Failure>> recognizeSources(QList<Source> sources, Recognition recognition)
{
    // Gathering uses the same single thread and has left it before recognize() queues work there.
    // Waiting for recognition inside a pool task would block the sole worker for good.
    QFuture<QList<NamedImage>> gathering = QtConcurrent::run(&text_recognition_detail::recognitionPool(),
                                                             [sources] { return gatherImages(sources); });
    QList<NamedImage> images = co_await gathering;
    if (images.isEmpty())
        co_return AsyncResult<QString, Failure>{std::unexpected(Failure(ImportError::unreadable))};
    auto recognizing = recognize(std::move(images), std::move(recognition));
    co_return co_await std::move(recognizing);
}

} // namespace pelko::TimetableImporter
