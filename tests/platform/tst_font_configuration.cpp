#include "platform/font_configuration.h"
#include "support/test_registry.h"

#include <QTest>
#include <memory>

using namespace pelko;
using namespace pelko::font_configuration;

namespace tst_font_configuration_detail {

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

// A pattern as Qt makes it when it opens a font at a size: the family, the font's file and face, the size, then
// the configuration's and fontconfig's defaults.
Pattern openingPattern(const FcChar8 *family, const FcChar8 *file, int index, double pixelSize)
{
    Pattern pattern(FcPatternCreate(), &FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FAMILY, family);
    if (file) {
        FcPatternAddString(pattern.get(), FC_FILE, file);
        FcPatternAddInteger(pattern.get(), FC_INDEX, index);
    }
    FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, pixelSize);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

} // namespace tst_font_configuration_detail

class FontConfigurationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The configuration is read once: an FcInit while the worker reads it (Qt's, when the first text is measured)
    // waits for that reading and answers with it.
    void initTestCase()
    {
        readInBackground();
        QCOMPARE(FcInit(), FcTrue);
        QVERIFY(font_configuration_detail::readFinished());
        QVERIFY(FcConfigGetCurrent());
    }

    void aFontNamedByItsFileMatchesAsFontconfigMatchesIt()
    {
        using namespace tst_font_configuration_detail;
        FcFontSet *fonts = FcConfigGetFonts(nullptr, FcSetSystem);
        QVERIFY2(fonts && fonts->nfont > 0, "no fonts installed");
        int compared = 0;
        for (int i = 0; i < fonts->nfont; ++i) {
            FcPattern *font = fonts->fonts[i];
            FcChar8 *family = nullptr, *file = nullptr;
            int index = 0;
            if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch
                || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch
                || FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch)
                continue;
            for (const double size : {13.0, 30.0}) {
                const Pattern asked = openingPattern(family, file, index, size);
                FcResult ours = FcResultNoMatch, library = FcResultNoMatch;
                const Pattern answer(FcFontMatch(nullptr, asked.get(), &ours), &FcPatternDestroy);
                const Pattern expected(font_configuration_detail::libraryFontMatch(nullptr, asked.get(), &library),
                                       &FcPatternDestroy);
                QCOMPARE(ours, library);
                QVERIFY2(answer && expected && FcPatternEqual(answer.get(), expected.get()),
                         reinterpret_cast<const char *>(file));
                ++compared;
            }
        }
        QVERIFY(compared > 0);
    }

    void aFontNamedOnlyByFamilyGoesToFontconfig()
    {
        using namespace tst_font_configuration_detail;
        const int before = font_configuration_detail::matchesByFile();
        const Pattern asked = openingPattern(reinterpret_cast<const FcChar8 *>("sans-serif"), nullptr, 0, 13);
        FcResult result = FcResultNoMatch;
        const Pattern answer(FcFontMatch(nullptr, asked.get(), &result), &FcPatternDestroy);
        const Pattern expected(font_configuration_detail::libraryFontMatch(nullptr, asked.get(), &result),
                               &FcPatternDestroy);
        QVERIFY(answer && expected && FcPatternEqual(answer.get(), expected.get()));
        QCOMPARE(font_configuration_detail::matchesByFile(), before);
    }
};

PELKO_TEST(FontConfigurationTest)
#include "tst_font_configuration.moc"
