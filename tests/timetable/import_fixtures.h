#pragma once
// Small documents for the import tests, made by the tests themselves: pictures of text drawn with QPainter, PDFs
// written with QPdfWriter, a JPEG that carries an EXIF orientation, and a recogniser that answers from a script.
#include "platform/text_recognizer.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPoint>
#include <QString>
#include <QTransform>
#include <functional>
#include <mutex>

namespace pelko::test {

// What the organising step answers for a timetable of three classes, and for a schedule of two exams.
inline constexpr const char *kThreeClasses = R"({"termStart":"2026-03-02","termEnd":"2026-07-10","courses":[
    {"title":"Physics","weekday":1,"start":"08:00","end":"09:40","location":"A1","teacher":"","weeks":[]},
    {"title":"Optics","weekday":3,"start":"10:00","end":"11:40","location":"B2","teacher":"","weeks":[]},
    {"title":"Algebra","weekday":5,"start":"14:00","end":"15:40","location":"C3","teacher":"","weeks":[]}]})";
inline constexpr const char *kTwoExams = R"({"exams":[
    {"title":"Calculus","date":"2026-06-22","start":"09:00","end":"11:00","location":"Hall 1","notes":""},
    {"title":"Optics","date":"2026-06-24","location":"","notes":""}]})";

// A word to draw and where its baseline starts.
struct DrawnText {
    QString text;
    QPoint at;
};

inline QFont fixtureFont(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

// Black text on white.
inline QImage textImage(QSize size, const QList<DrawnText> &words, const QFont &font = fixtureFont(QStringLiteral("Liberation Sans"), 40))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const DrawnText &word : words)
        painter.drawText(word.at, word.text);
    painter.end();
    return image;
}

// A PDF of `pages` pages of `points` size, each page naming its number in large letters ("Page 3").
inline QByteArray pdfDocument(int pages, QSizeF points = QSizeF(595, 842))
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(fixtureFont(QStringLiteral("Liberation Sans"), 36));
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        painter.drawText(QPointF(60, 120), QStringLiteral("Page %1").arg(page));
    }
    painter.end();
    return bytes;
}

// A PDF whose page tree is empty, written by hand (QPdfWriter always writes a page).
inline QByteArray emptyPdfDocument()
{
    QByteArray body = "%PDF-1.4\n";
    QList<int> offsets;
    offsets.append(int(body.size()));
    body += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    offsets.append(int(body.size()));
    body += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
    const int table = int(body.size());
    body += "xref\n0 3\n0000000000 65535 f \n";
    for (int offset : offsets)
        body += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    body += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return body;
}

inline QByteArray encodedImage(const QImage &image, const QByteArray &format, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// `upright` stored turned a quarter to the left, as a camera held sideways writes it, with the EXIF orientation
// (6: turn right to show) that puts it upright again.
inline QByteArray sidewaysJpeg(const QImage &upright)
{
    const QByteArray jpeg = encodedImage(upright.transformed(QTransform().rotate(-90)), "jpeg");
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2a\0\0\0\x08", 8);                 // big-endian TIFF, first directory at 8
    exif += QByteArray("\0\x01", 2);                              // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12); // Orientation, SHORT, 1 value: 6
    exif += QByteArray("\0\0\0\0", 4);                            // no further directory
    QByteArray segment("\xff\xe1", 2);
    const int length = int(exif.size()) + 2;
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += exif;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// A recogniser that answers from the test: the supported languages, and for each image the observations (or a
// failure) the test gives. It records the requests and the sizes of the images it was handed.
class ScriptedRecognizer final : public TextRecognizer
{
public:
    using Answer = std::function<std::expected<QList<TextObservation>, TextRecognitionError>(int index)>;

    ScriptedRecognizer(QStringList supported, Answer answer) : m_supported(std::move(supported)), m_answer(std::move(answer)) {}

    std::expected<QStringList, TextRecognitionError> supportedRecognitionLanguages() override { return m_supported; }
    std::expected<QList<TextObservation>, TextRecognitionError> recognize(const QImage &image,
                                                                          const TextRecognitionRequest &request) override
    {
        const std::lock_guard lock(m_mutex);
        m_requests.append(request);
        m_sizes.append(image.size());
        return m_answer(int(m_sizes.size()) - 1);
    }

    QList<TextRecognitionRequest> requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }
    QList<QSize> sizes() const
    {
        const std::lock_guard lock(m_mutex);
        return m_sizes;
    }

private:
    QStringList m_supported;
    Answer m_answer;
    mutable std::mutex m_mutex;
    QList<TextRecognitionRequest> m_requests;
    QList<QSize> m_sizes;
};

inline TextObservation observation(double x, double y, double width, double height, const QString &text)
{
    return TextObservation{QRectF(x, y, width, height), text};
}

} // namespace pelko::test
