// The text recognition module: everything that calls Tesseract, built as a module of its own (see
// core/module_loader.h).
#include "platform/ocr_module.h"

#include <memory>
#include <omp.h>
#include <string>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <vector>

namespace pelko::ocr_module_detail {

// Tesseract's engine owns its language files once started; ending it on every path is what this guard is for.
struct Engine {
    Engine()
    {
        // The engine asks OpenMP for ten threads at a time, and they spin while they wait: with fewer free cores
        // than that, one A4 page took minutes instead of two seconds. Letting the runtime size each team by the
        // cores that are free keeps it at one thread on a busy machine. Set on the calling thread, which is the
        // one the engine runs on.
        omp_set_dynamic(1);
        omp_set_num_threads(1);
    }
    ~Engine() { api.End(); }

    tesseract::TessBaseAPI api;
};

QString takeText(char *text)
{
    const QString result = QString::fromUtf8(text);
    delete[] text;
    return result;
}

class Module final : public OcrModule
{
public:
    QStringList installedLanguages() override
    {
        // The list comes from the data folder the engine was built to use; starting it with English only finds
        // that folder, and with no English file there is nothing it could recognise with anyway.
        Engine engine;
        if (engine.api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0)
            return {};
        std::vector<std::string> names;
        engine.api.GetAvailableLanguagesAsVector(&names);
        QStringList result;
        for (const std::string &name : names)
            result.append(QString::fromStdString(name));
        result.sort();
        result.removeDuplicates();
        return result;
    }

    OcrPage recognize(const uchar *pixels, int width, int height, int bytesPerLine, const QString &languages) override
    {
        OcrPage page;
        Engine engine;
        if (engine.api.Init(nullptr, languages.toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0) {
            page.failed = true;
            page.error = QStringLiteral("Tesseract could not start with the languages ") + languages;
            return page;
        }
        // The engine reports what it guesses on standard error; nobody reads that there.
        engine.api.SetVariable("debug_file", "/dev/null");
        // A timetable is text scattered over a grid, not a column of prose.
        engine.api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
        engine.api.SetImage(pixels, width, height, 3, bytesPerLine);
        if (engine.api.Recognize(nullptr) != 0) {
            page.failed = true;
            page.error = QStringLiteral("Tesseract could not recognise the image");
            return page;
        }
        std::unique_ptr<tesseract::ResultIterator> it(engine.api.GetIterator());
        if (!it)
            return page;
        do {
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                OcrLine line;
                int left = 0, top = 0, right = 0, bottom = 0;
                if (it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                    line.box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
                page.lines.append(line);
            }
            if (page.lines.isEmpty())
                continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
                continue;
            const QString text = takeText(it->GetUTF8Text(tesseract::RIL_WORD));
            if (text.isEmpty())
                continue;
            page.lines.last().words.append(OcrWord{QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), text});
        } while (it->Next(tesseract::RIL_WORD));
        return page;
    }
};

} // namespace pelko::ocr_module_detail

extern "C" Q_DECL_EXPORT void *pelko_module()
{
    static pelko::ocr_module_detail::Module module;
    return static_cast<pelko::OcrModule *>(&module);
}
