#include "platform/font_configuration.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace pelko;
using namespace pelko::font_configuration;

namespace tst_font_configuration_detail {

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

// A pattern as Qt makes it before it substitutes it: the family, the font's file and face, the size.
Pattern askedPattern(const FcChar8 *family, const FcChar8 *file, int index, double pixelSize)
{
    Pattern pattern(FcPatternCreate(), &FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FAMILY, family);
    if (file) {
        FcPatternAddString(pattern.get(), FC_FILE, file);
        FcPatternAddInteger(pattern.get(), FC_INDEX, index);
    }
    FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, pixelSize);
    return pattern;
}

// A pattern as Qt makes it when it opens a font at a size: the asked pattern, then the configuration's and
// fontconfig's defaults.
Pattern openingPattern(const FcChar8 *family, const FcChar8 *file, int index, double pixelSize)
{
    Pattern pattern = askedPattern(family, file, index, pixelSize);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

// Patterns for installed fonts at two sizes, from all over the set (a run keeps a few hundred at most), a generic
// family and the Chinese one.
std::vector<Pattern> patternsOfFonts()
{
    std::vector<Pattern> patterns;
    FcFontSet *fonts = FcConfigGetFonts(nullptr, FcSetSystem);
    const int step = fonts ? std::max(1, fonts->nfont / 100) : 1;
    for (int i = 0; fonts && i < fonts->nfont; i += step) {
        FcChar8 *family = nullptr, *file = nullptr;
        int index = 0;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch
            || FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch
            || FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index) != FcResultMatch)
            continue;
        for (const double size : {13.0, 30.5})
            patterns.push_back(askedPattern(family, file, index, size));
    }
    for (const char *family : {"sans-serif", "Noto Sans CJK SC"})
        patterns.push_back(askedPattern(reinterpret_cast<const FcChar8 *>(family), nullptr, 0, 15));
    return patterns;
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

    // The patterns a run substituted are substituted ahead by the next one, and each substitution answered so is
    // fontconfig's own, value for value, kind for kind and binding for binding. A pattern that differs from one
    // made ahead, if only in how a value is bound, and lines of the file that are no pattern, go to fontconfig.
    void substitutionsMadeAheadAreFontconfigsOwn()
    {
        using namespace tst_font_configuration_detail;
        QTemporaryDir folder;
        const std::string path = QFile::encodeName(folder.filePath(QStringLiteral("cache/font-substitutions"))).toStdString();
        const std::vector<Pattern> patterns = patternsOfFonts();
        QVERIFY(patterns.size() > 2);
        const auto substituted = [](const Pattern &asked, bool ours) {
            Pattern pattern(FcPatternDuplicate(asked.get()), &FcPatternDestroy);
            const FcBool done = ours ? FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)
                                     : font_configuration_detail::librarySubstitute(nullptr, pattern.get(),
                                                                                    FcMatchPattern);
            return done ? std::move(pattern) : Pattern(nullptr, &FcPatternDestroy);
        };

        // This run: nothing made ahead, every pattern noted.
        font_configuration_detail::resetSubstitutionsForTesting();
        keepSubstitutionsIn(path);
        for (const Pattern &asked : patterns)
            QVERIFY(substituted(asked, true));
        QVERIFY(saveSubstitutions());
        QVERIFY(!saveSubstitutions()); // nothing new since
        {
            std::ofstream file(path, std::ios::app);
            file << ":::\n=\n" << std::string(5000, 'x') << "\n";
        }

        // The next run.
        font_configuration_detail::resetSubstitutionsForTesting();
        keepSubstitutionsIn(path);
        substituteAhead();
        const int before = font_configuration_detail::substitutionsAnswered();
        for (const Pattern &asked : patterns) {
            const Pattern ours = substituted(asked, true);
            const Pattern expected = substituted(asked, false);
            QVERIFY(ours && expected);
            QVERIFY(font_configuration_detail::sameWithBindings(ours.get(), expected.get()));
        }
        QCOMPARE(font_configuration_detail::substitutionsAnswered() - before, int(patterns.size()));

        // The same values with the family bound weakly: not the pattern that was substituted ahead.
        Pattern weak(FcPatternDuplicate(patterns.front().get()), &FcPatternDestroy);
        FcChar8 *family = nullptr;
        QCOMPARE(FcPatternGetString(patterns.front().get(), FC_FAMILY, 0, &family), FcResultMatch);
        const std::string familyName(reinterpret_cast<const char *>(family));
        FcPatternDel(weak.get(), FC_FAMILY);
        FcValue value{};
        value.type = FcTypeString;
        value.u.s = reinterpret_cast<const FcChar8 *>(familyName.c_str());
        FcPatternAddWeak(weak.get(), FC_FAMILY, value, FcTrue);
        QVERIFY(FcPatternEqual(weak.get(), patterns.front().get()));
        QVERIFY(!font_configuration_detail::sameWithBindings(weak.get(), patterns.front().get()));
        const int answered = font_configuration_detail::substitutionsAnswered();
        const Pattern ours = substituted(weak, true);
        const Pattern expected = substituted(weak, false);
        QVERIFY(ours && expected && font_configuration_detail::sameWithBindings(ours.get(), expected.get()));
        QCOMPARE(font_configuration_detail::substitutionsAnswered(), answered);
        font_configuration_detail::resetSubstitutionsForTesting();
    }

    // Another program may leave a named pipe where the substitutions are kept: the read ahead passes it by at once
    // instead of waiting for a writer, and the next save puts a file of its own in its place.
    void aNamedPipeInPlaceOfTheFileHoldsNothing()
    {
        using namespace tst_font_configuration_detail;
        QTemporaryDir folder;
        const std::string path = QFile::encodeName(folder.filePath(QStringLiteral("font-substitutions"))).toStdString();
        QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
        QCOMPARE(::mkfifo((path + ".new").c_str(), 0600), 0);
        font_configuration_detail::resetSubstitutionsForTesting();
        keepSubstitutionsIn(path);
        // On a thread of its own, as at start: a read that waits is let go by a writer once the limit has passed.
        const auto done = std::make_shared<std::promise<void>>();
        std::future<void> read = done->get_future();
        std::thread([done] {
            substituteAhead();
            done->set_value();
        }).detach();
        const bool returned = read.wait_for(pelko::test::kHangLimit) == std::future_status::ready;
        if (!returned) {
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            read.wait();
        }
        QVERIFY2(returned, "the read ahead waited for a writer of a named pipe");

        const std::vector<Pattern> patterns = patternsOfFonts();
        QVERIFY(!patterns.empty());
        Pattern asked(FcPatternDuplicate(patterns.front().get()), &FcPatternDestroy);
        QVERIFY(FcConfigSubstitute(nullptr, asked.get(), FcMatchPattern));
        auto saved = std::async(std::launch::async, [] { return saveSubstitutions(); });
        const bool savedInTime = saved.wait_for(pelko::test::kHangLimit) == std::future_status::ready;
        if (!savedInTime) {
            // The save waits in its open for a reader: this one lets it through and takes all it writes.
            const int reader = ::open((path + ".new").c_str(), O_RDONLY);
            char drained[4096];
            while (reader >= 0 && ::read(reader, drained, sizeof drained) > 0) {
            }
            if (reader >= 0)
                ::close(reader);
            saved.wait();
        }
        QVERIFY2(savedInTime, "the save waited for a reader of a named pipe");
        QVERIFY(saved.get());
        struct stat info {};
        QCOMPARE(::stat(path.c_str(), &info), 0);
        QVERIFY(S_ISREG(info.st_mode));
        QVERIFY(info.st_size > 0);
        font_configuration_detail::resetSubstitutionsForTesting();
    }
};

PELKO_TEST(FontConfigurationTest)
#include "tst_font_configuration.moc"
