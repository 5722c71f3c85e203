#pragma once
// The system's text recognition of images: what the timetable import reads from photos and PDF pages. The
// recogniser answers, for one image, the text boxes it found, each with its best reading and its position, and
// names the languages it can read as language identifiers ("en-US", "zh-Hans"). Linux recognises with Tesseract
// (tesseract_text_recognizer.h). A recognition runs synchronously on the caller's thread, which should not be the
// main thread.
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <expected>
#include <memory>
#include <optional>

namespace pelko {

// One text box: its box as fractions 0 to 1 of the image's width and height, measured from the top-left corner,
// and its best reading (none when the recogniser has no candidate for it).
struct TextObservation {
    QRectF boundingBox;
    std::optional<QString> topCandidate;

    bool operator==(const TextObservation &) const = default;
};

// What to ask for: the languages by identifier, in order of preference, and whether the recogniser may pick among
// them itself. An empty list leaves the recogniser's default.
struct TextRecognitionRequest {
    QStringList recognitionLanguages;
    bool automaticallyDetectsLanguage = false;

    bool operator==(const TextRecognitionRequest &) const = default;
};

// A recognition that could not run: the recogniser is missing, would not start or refused the image. `message` is
// for the log; the user sees description().
struct TextRecognitionError {
    QString message;

    QString description() const;
    bool operator==(const TextRecognitionError &) const = default;
};

// The image on white without its alpha channel: dropping the alpha of a transparent background would leave it
// black, and recognisers read dark text on light.
QImage opaqueImage(const QImage &image);

class TextRecognizer
{
public:
    virtual ~TextRecognizer() = default;

    virtual std::expected<QStringList, TextRecognitionError> supportedRecognitionLanguages() = 0;
    virtual std::expected<QList<TextObservation>, TextRecognitionError>
    recognize(const QImage &image, const TextRecognitionRequest &request) = 0;

    // The system's recogniser.
    static std::shared_ptr<TextRecognizer> system();
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::TextRecognitionError)
