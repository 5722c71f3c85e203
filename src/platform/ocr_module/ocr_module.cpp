// The text recognition module: everything that calls Tesseract and Leptonica, its image library, built as a module
// of its own (see core/module_loader.h).
#include "platform/ocr_module.h"

#include <algorithm>
#include <cmath>
#include <leptonica/allheaders.h>
#include <memory>
#include <numbers>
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

// Leptonica's images and box lists are freed by hand; these own one.
struct PixFree {
    void operator()(Pix *pix) const { pixDestroy(&pix); }
};
using PixHandle = std::unique_ptr<Pix, PixFree>;

struct BoxaFree {
    void operator()(Boxa *boxes) const { boxaDestroy(&boxes); }
};
using BoxaHandle = std::unique_ptr<Boxa, BoxaFree>;

QList<QRect> rectangles(Boxa *boxes)
{
    QList<QRect> result;
    for (int i = 0; boxes && i < boxaGetCount(boxes); ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        if (boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h) == 0)
            result.append(QRect(x, y, w, h));
    }
    return result;
}

// The page the engine reads, of the image's size, and the vertical ruling lines taken out of it.
struct PreparedPage {
    PixHandle page;
    QList<QRect> columnRules;
};

// A timetable is a ruled grid, and a photo of one is lit unevenly and turned a little. Handed over as it is, the
// engine takes the ruling lines for marks that join a row of cells into one box of noise or hide it altogether,
// and with the page turned the rules are not level enough to be found. So the page is first made even (its
// background white, whatever the light or a cell's tint), then straightened by the angle of its rows and rules,
// and its ruling lines are whited out; the vertical ones are kept to part words that stand in different cells.
class PagePreparation
{
public:
    // The prepared page has the image's size; without a page (an image too small to even out, say), the engine
    // reads the image as it is.
    static PreparedPage prepare(const uchar *pixels, int width, int height, int bytesPerLine)
    {
        PixHandle grey = greyPage(pixels, width, height, bytesPerLine);
        if (!grey)
            return {};
        PixHandle even(pixBackgroundNorm(grey.get(), nullptr, nullptr, 10, 15, 100, 50, 255, 2, 1));
        if (!even)
            return {};
        PixHandle binary = binarized(even.get());
        if (!binary)
            return PreparedPage{std::move(even), {}};
        if (const double angle = skewDegrees(binary.get()); angle != 0) {
            PixHandle level(pixRotate(even.get(), float(angle * std::numbers::pi / 180), L_ROTATE_AREA_MAP,
                                      L_BRING_IN_WHITE, 0, 0));
            PixHandle levelBinary = level ? binarized(level.get()) : nullptr;
            if (levelBinary) {
                even = std::move(level);
                binary = std::move(levelBinary);
            }
        }
        QList<QRect> columnRules = eraseRules(even.get(), binary.get());
        return PreparedPage{std::move(even), std::move(columnRules)};
    }

private:
    static PixHandle greyPage(const uchar *pixels, int width, int height, int bytesPerLine)
    {
        PixHandle grey(pixCreate(width, height, 8));
        if (!grey)
            return grey;
        l_uint32 *data = pixGetData(grey.get());
        const int wordsPerLine = pixGetWpl(grey.get());
        for (int y = 0; y < height; ++y) {
            const uchar *row = pixels + qsizetype(y) * bytesPerLine;
            l_uint32 *line = data + qsizetype(y) * wordsPerLine;
            for (int x = 0; x < width; ++x) {
                const uchar *rgb = row + 3 * x;
                SET_DATA_BYTE(line, x, (77 * rgb[0] + 150 * rgb[1] + 29 * rgb[2]) >> 8);
            }
        }
        return grey;
    }

    // Ink against paper by Otsu's threshold over the whole evened page.
    static PixHandle binarized(Pix *even)
    {
        Pix *binary = nullptr;
        if (pixOtsuAdaptiveThreshold(even, pixGetWidth(even), pixGetHeight(even), 0, 0, 0.1f, nullptr, &binary) != 0)
            return nullptr;
        return PixHandle(binary);
    }

    // The angle the page is turned by, from its text rows and rules (within 7 degrees either way); 0 when it is
    // level or the rows do not say.
    static double skewDegrees(Pix *binary)
    {
        l_float32 angle = 0, confidence = 0;
        if (pixFindSkew(binary, &angle, &confidence) != 0)
            return 0;
        // The bounds of Leptonica's own deskew: below 0.1 degrees a turn changes nothing, and below a confidence
        // of 3 the angle is a guess.
        if (confidence < 3 || std::abs(angle) < 0.1)
            return 0;
        return angle;
    }

    // The typical height of the page's marks: the letters', as there are many more of them than of anything else.
    static int markHeight(Pix *binary)
    {
        const BoxaHandle boxes(pixConnCompBB(binary, 8));
        const int width = pixGetWidth(binary), height = pixGetHeight(binary);
        std::vector<int> heights;
        for (const QRect &box : rectangles(boxes.get())) {
            if (box.height() >= 3 && box.height() < height / 8 && box.width() < width / 8)
                heights.push_back(box.height());
        }
        if (heights.empty())
            return 0;
        const auto middle = heights.begin() + qsizetype(heights.size() / 2);
        std::nth_element(heights.begin(), middle, heights.end());
        return *middle;
    }

    // Whites out on `even` the ruling lines of its `binary`: runs of ink several letters long that are at least
    // twenty times as long as they are thick. No stroke of a letter is either, and a filled cell (or a dark band
    // with light text in it) is not thin; both are left for the engine. Answers the vertical rules.
    static QList<QRect> eraseRules(Pix *even, Pix *binary)
    {
        const int letters = markHeight(binary);
        if (letters == 0)
            return {};
        const int length = std::max(20, 5 * letters);
        constexpr float kSlenderness = 20;
        const PixHandle across(pixOpenBrick(nullptr, binary, length, 1));
        const PixHandle down(pixOpenBrick(nullptr, binary, 1, length));
        if (!across || !down)
            return {};
        const PixHandle rows(pixSelectByWidthHeightRatio(across.get(), kSlenderness, 8, L_SELECT_IF_GTE, nullptr));
        const PixHandle columns(
            pixSelectByWidthHeightRatio(down.get(), 1 / kSlenderness, 8, L_SELECT_IF_LTE, nullptr));
        if (!rows || !columns)
            return {};
        const PixHandle rules(pixOr(nullptr, rows.get(), columns.get()));
        // The grey fringe of a rule in a photo goes with it.
        const PixHandle covered = rules ? PixHandle(pixDilateBrick(nullptr, rules.get(), 5, 5)) : nullptr;
        if (!covered || pixSetMasked(even, covered.get(), 255) != 0)
            return {};
        const BoxaHandle columnBoxes(pixConnCompBB(columns.get(), 8));
        return rectangles(columnBoxes.get());
    }
};

// The engine's line parted wherever a vertical rule stands between two of its words: the words of two cells never
// share a box, however close the cells are.
QList<OcrLine> cellLines(const OcrLine &line, const QList<QRect> &columnRules)
{
    QList<OcrLine> parts;
    for (const OcrWord &word : line.words) {
        bool parted = parts.isEmpty();
        if (!parted) {
            const QRect &previous = parts.last().words.last().box;
            parted = std::any_of(columnRules.begin(), columnRules.end(), [&](const QRect &rule) {
                return rule.left() >= previous.center().x() && rule.right() <= word.box.center().x()
                       && rule.top() <= word.box.bottom() && rule.bottom() >= word.box.top();
            });
        }
        if (parted)
            parts.append(OcrLine{QRect(word.box.left(), line.box.top(), 0, line.box.height()), {}});
        OcrLine &part = parts.last();
        part.words.append(word);
        part.box.setRight(std::max(part.box.right(), word.box.right()));
    }
    return parts;
}

QString takeText(char *text)
{
    const QString result = QString::fromUtf8(text);
    delete[] text;
    return result;
}

class Module final : public OcrModule
{
public:
    // Leptonica reports what it cannot do with an image (one too small to even out) on standard error; the
    // engine then reads the image as it is, and nobody reads the report there.
    Module() { setMsgSeverity(L_SEVERITY_NONE); }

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
        // A timetable is text scattered over a grid, not a column of prose; read as one block or as columns, its
        // cells come out worse.
        engine.api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
        const PreparedPage prepared = PagePreparation::prepare(pixels, width, height, bytesPerLine);
        if (prepared.page)
            engine.api.SetImage(prepared.page.get());
        else
            engine.api.SetImage(pixels, width, height, 3, bytesPerLine);
        if (engine.api.Recognize(nullptr) != 0) {
            page.failed = true;
            page.error = QStringLiteral("Tesseract could not recognise the image");
            return page;
        }
        std::unique_ptr<tesseract::ResultIterator> it(engine.api.GetIterator());
        if (!it)
            return page;
        QList<OcrLine> lines;
        do {
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
                OcrLine line;
                int left = 0, top = 0, right = 0, bottom = 0;
                if (it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                    line.box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
                lines.append(line);
            }
            if (lines.isEmpty())
                continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom))
                continue;
            const QString text = takeText(it->GetUTF8Text(tesseract::RIL_WORD));
            if (text.isEmpty())
                continue;
            lines.last().words.append(OcrWord{QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), text});
        } while (it->Next(tesseract::RIL_WORD));
        for (const OcrLine &line : std::as_const(lines))
            page.lines.append(cellLines(line, prepared.columnRules));
        return page;
    }
};

} // namespace pelko::ocr_module_detail

extern "C" Q_DECL_EXPORT void *pelko_module()
{
    static pelko::ocr_module_detail::Module module;
    return static_cast<pelko::OcrModule *>(&module);
}
