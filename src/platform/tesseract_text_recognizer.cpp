#include "platform/tesseract_text_recognizer.h"

#include "core/bilingual_text.h"
#include "core/module_loader.h"

#include <QPainter>

using namespace Qt::StringLiterals;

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
    QList<OcrWord> boxes;
    const double widestGap = 1.5 * line.box.height();
    for (const OcrWord &word : line.words) {
        if (!boxes.isEmpty() && word.box.left() - boxes.last().box.right() - 1 <= widestGap) {
            boxes.last().box = boxes.last().box.united(word.box);
            boxes.last().text += u' ' + word.text;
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
    const QImage pixels = opaqueImage(image).convertToFormat(QImage::Format_RGB888);
    if (pixels.isNull() || pixels.width() < 1 || pixels.height() < 1)
        return std::unexpected(TextRecognitionError{u"The image is empty"_s});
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
            const QRectF fraction(box.box.left() / width, box.box.top() / height, (box.box.width()) / width,
                                  (box.box.height()) / height);
            observations.append(TextObservation{fraction, box.text});
        }
    }
    return observations;
}

} // namespace pelko
