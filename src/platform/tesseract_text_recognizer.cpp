/*
 * Turns an image into text boxes through the OCR module, which is asked for on each call that
 * needs the engine. recognize() flattens the image onto white, hands its raw RGB rows and a
 * language string to the module, regroups each line's words in lineBoxes() and scales the boxes to
 * fractions of the image. The languageNames() table is read both ways: from identifiers to engine
 * names for a request, and back for the installed list. Failures come back as TextRecognitionError
 * values.
 */
#include "platform/tesseract_text_recognizer.h"

#include "core/bilingual_text.h"
#include "core/module_loader.h"

#include <QChar>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace pelko::tesseract_text_recognizer_detail {

// Joins a surrogate pair into one code point, since rarer Han characters take two QChars. Empty
// text gives 0, which unspaced() answers with false.
char32_t firstCharacter(const QString &text)
{
    if (text.isEmpty())
        return 0;
    if (text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[0], text[1]);
    return text[0].unicode();
}

char32_t lastCharacter(const QString &text)
{
    const qsizetype size = text.size();
    if (size == 0)
        return 0;
    if (size > 1 && text[size - 2].isHighSurrogate() && text[size - 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[size - 2], text[size - 1]);
    return text[size - 1].unicode();
}

// A character of the writing that puts no spaces between words (Chinese, Japanese), or its punctuation.
bool unspaced(char32_t character)
{
    switch (QChar::script(character)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Bopomofo:
        return true;
    default:
        // Marks such as 。 and ， belong to no single script, so the switch misses them and their
        // blocks are tested by range. Korean isn't listed above, because it does put spaces
        // between words.
        return (character >= 0x3000 && character <= 0x303f) || (character >= 0xff00 && character <= 0xffef);
    }
}

} // namespace pelko::tesseract_text_recognizer_detail

namespace pelko {

QString TextRecognitionError::description() const
{
    return bilingualText(u"文字识别没有成功。"_s, LocalizedText(u"Text recognition didn’t work."_s));
}

QImage opaqueImage(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage opaque(image.size(), QImage::Format_RGB32);
    if (opaque.isNull())
        return opaque;
    // A new QImage holds undefined pixels, and transparent areas would let them show through.
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(QPoint(0, 0), image);
    return opaque;
}

std::shared_ptr<TextRecognizer> TextRecognizer::system()
{
    return std::make_shared<TesseractTextRecognizer>();
}

const QList<QPair<QString, QString>> &TesseractTextRecognizer::languageNames()
{
    static const QList<QPair<QString, QString>> names{
        {u"eng"_s, u"en-US"_s},     {u"chi_sim"_s, u"zh-Hans"_s}, {u"chi_tra"_s, u"zh-Hant"_s},
        {u"jpn"_s, u"ja-JP"_s},     {u"kor"_s, u"ko-KR"_s},       {u"fra"_s, u"fr-FR"_s},
        {u"deu"_s, u"de-DE"_s},     {u"spa"_s, u"es-ES"_s},       {u"ita"_s, u"it-IT"_s},
        {u"por"_s, u"pt-BR"_s},     {u"nld"_s, u"nl-NL"_s},       {u"rus"_s, u"ru-RU"_s},
        {u"vie"_s, u"vi-VN"_s},     {u"ind"_s, u"id-ID"_s},
    };
    return names;
}

// Keeps the caller's order, drops repeats and skips identifiers the table lacks: ja-JP, en-US,
// ja-JP becomes "jpn+eng". With nothing left it falls back to English.
QString TesseractTextRecognizer::engineLanguages(const QStringList &identifiers)
{
    QStringList engine;
    for (const QString &identifier : identifiers) {
        for (const auto &[name, mapped] : languageNames()) {
            if (mapped == identifier && !engine.contains(name))
                engine.append(name);
        }
    }
    return engine.isEmpty() ? u"eng"_s : engine.join(u'+');
}

QList<OcrWord> TesseractTextRecognizer::lineBoxes(const OcrLine &line)
{
    namespace detail = tesseract_text_recognizer_detail;
    QList<OcrWord> boxes;
    const double widestGap = 1.5 * line.box.height();
    for (const OcrWord &word : line.words) {
        if (!boxes.isEmpty() && word.box.left() - boxes.last().box.right() - 1 <= widestGap) {
            OcrWord &box = boxes.last();
            box.box = box.box.united(word.box);
            // Both sides must be unspaced: 文 and 字 become 文字, while 文 and OCR become "文 OCR".
            const bool joined = detail::unspaced(detail::lastCharacter(box.text))
                                && detail::unspaced(detail::firstCharacter(word.text));
            if (!joined)
                box.text += u' ';
            box.text += word.text;
            continue;
        }
        boxes.append(word);
    }
    return boxes;
}

std::expected<QStringList, TextRecognitionError> TesseractTextRecognizer::supportedRecognitionLanguages()
{
    auto *module = loadModule<OcrModule>();
    if (!module)
        return std::unexpected(TextRecognitionError{moduleError<OcrModule>()});
    const QStringList installed = module->installedLanguages();
    QStringList supported;
    // Walking the table gives its order, whatever order the module reports, and leaves out
    // installed models it has no identifier for.
    for (const auto &[name, identifier] : languageNames()) {
        if (installed.contains(name))
            supported.append(identifier);
    }
    return supported;
}

std::expected<QList<TextObservation>, TextRecognitionError>
TesseractTextRecognizer::recognize(const QImage &image, const TextRecognitionRequest &request)
{
    auto *module = loadModule<OcrModule>();
    if (!module)
        return std::unexpected(TextRecognitionError{moduleError<OcrModule>()});
    // A null image passes through both conversions still null, so the check below catches it along
    // with a failed allocation.
    const QImage pixels = opaqueImage(image).convertToFormat(QImage::Format_RGB888);
    if (pixels.isNull() || pixels.width() < 1 || pixels.height() < 1)
        return std::unexpected(TextRecognitionError{u"The image is empty"_s});
    // The row length goes along because QImage pads rows to four bytes: 5 pixels take 15 bytes but
    // occupy 16. `pixels` must stay alive during the call, as the module reads its memory
    // directly.
    const OcrPage page = module->recognize(pixels.constBits(), pixels.width(), pixels.height(),
                                           int(pixels.bytesPerLine()),
                                           engineLanguages(request.recognitionLanguages));
    if (page.failed)
        return std::unexpected(TextRecognitionError{page.error});

    const double width = pixels.width();
    const double height = pixels.height();
    QList<TextObservation> observations;
    for (const OcrLine &line : page.lines) {
        for (const OcrWord &box : lineBoxes(line)) {
            // Fractions count from the top left: in an image 200 wide, a box starting at 50 gets
            // 0.25.
            const QRectF fraction(box.box.left() / width, box.box.top() / height, (box.box.width()) / width,
                                  (box.box.height()) / height);
            observations.append(TextObservation{fraction, box.text});
        }
    }
    return observations;
}

} // namespace pelko
