#pragma once
// Text recognition with Tesseract, loaded from the ocr module on first use: the LSTM engine with sparse-text page
// segmentation on the page without its ruling lines, read by text line. Tesseract joins the cells of a grid row
// into one line when they sit on one baseline, so the module cuts a line where a vertical rule stood between two
// of its words, and here a line is cut wherever two of its words stand further apart than 1.5 times the line's
// height; the pieces are the boxes, as a recogniser that reads cell by cell would give them.
#include "platform/ocr_module.h"
#include "platform/text_recognizer.h"

#include <QList>
#include <QPair>
#include <QString>

namespace pelko {

class TesseractTextRecognizer final : public TextRecognizer
{
public:
    // The installed language files mapped to language identifiers; files without an identifier are left out.
    std::expected<QStringList, TextRecognitionError> supportedRecognitionLanguages() override;
    // Asks for every requested language at once ("eng+chi_sim"), which is how Tesseract detects among them;
    // English when none is requested.
    std::expected<QList<TextObservation>, TextRecognitionError>
    recognize(const QImage &image, const TextRecognitionRequest &request) override;

    // Tesseract's language names and the identifiers they stand for, in a fixed order.
    static const QList<QPair<QString, QString>> &languageNames();
    // The engine's language text for a request's identifiers: "eng+chi_sim"; "eng" when none maps.
    static QString engineLanguages(const QStringList &identifiers);
    // A line's words grouped into boxes: a gap wider than 1.5 times the line's height starts a new box; the words
    // of a box are joined with one space (none between two characters of Chinese or Japanese, which the engine
    // also gives as words of their own) and its rectangle is theirs together.
    static QList<OcrWord> lineBoxes(const OcrLine &line);
};

} // namespace pelko
