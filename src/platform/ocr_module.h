#pragma once
// The interface of the text recognition module (Tesseract), which the text recogniser loads when it is first asked
// for its languages or a recognition (core/module_loader.h); the module is built from platform/ocr_module/.
// Only Qt Core types cross it: the pixels go in as a plain buffer.
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace pelko {

// One recognised word and its box in pixels of the image, top-left origin.
struct OcrWord {
    QRect box;
    QString text;
};

// One text line as the engine found it, its words in the engine's order.
struct OcrLine {
    QRect box;
    QList<OcrWord> words;
};

// What one recognition gave: the lines, or why there are none (an engine that would not start, an image it
// refused).
struct OcrPage {
    QList<OcrLine> lines;
    QString error;
    bool failed = false;
};

class OcrModule
{
public:
    static constexpr const char *kModuleName = "ocr";

    virtual ~OcrModule() = default;
    // The installed language files by the engine's names ("eng", "chi_sim"), sorted.
    virtual QStringList installedLanguages() = 0;
    // Recognises 8-bit RGB pixels (3 bytes a pixel, `bytesPerLine` a row) with the languages joined by "+". The
    // page is read evened out, straightened when it is turned a little, and without its ruling lines, so the boxes
    // are those of the straightened page (of the image's size), and no line runs across a vertical rule. Safe to
    // call from any thread; each call uses an engine of its own.
    virtual OcrPage recognize(const uchar *pixels, int width, int height, int bytesPerLine,
                              const QString &languages) = 0;
};

} // namespace pelko
