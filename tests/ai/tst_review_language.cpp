// The language of a new review set: the stored choice, the options offered for real recordings of a library, and
// the option in force, with its labels in both interface languages.
#include "ai/review_language.h"
#include "core/app_language.h"
#include "core/settings.h"
#include "library/library_store.h"
#include "model/meeting_project.h"
#include "model/translation_language.h"
#include "model/translation_segment.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_review_language_detail {

// A library in a temporary folder, filled from short specs. The recordings are saved and fetched
// again by id, so the options are worked out from what the store hands back. The pointers belong
// to the store, so they must not outlive this object.
class Library
{
public:
    Library() { store = std::move(*LibraryStore::open(folder.filePath(u"library.sqlite"_s))); }

    // "en-US" spoken, not translated; "en-US>ja" translation on into ja, nothing stored yet; "en-US>ja~" the
    // translation switched off with segments stored. A missing part after ">" leaves the language text empty.
    QList<MeetingProject *> recordings(const QStringList &specs)
    {
        QList<MeetingProject *> made;
        for (const QString &spec : specs) {
            auto *project = store->insert(std::make_unique<MeetingProject>(spec, SourceKind::recording));
            // The part before the first ">" is the speech language; a spec without ">" is all
            // speech language, and the project keeps its translation defaults.
            project->setSpeechLanguageRaw(spec.section(u'>', 0, 0));
            if (spec.contains(u'>')) {
                // Everything after the first ">", so "ko-KR>" gives an empty target that is still
                // set on the project.
                QString target = spec.section(u'>', 1);
                const bool stored = target.endsWith(u'~');
                target.remove(u'~');
                project->setTranslationLanguageRaw(target);
                // One mark drives both settings: "fr-FR>ja~" turns the translation off and stores
                // one segment in ja, while "fr-FR>ja" turns it on and stores none.
                project->setTranslationEnabled(!stored);
                if (stored)
                    project->setTranslations({TranslationSegment{.segmentID = 1, .language = target, .text = u"x"_s}});
            }
            made.append(project);
        }
        if (!store->save())
            qFatal("the library did not save");
        // Read back as the views read them.
        QList<MeetingProject *> read;
        // Goes through the recordings in the order of the specs.
        for (MeetingProject *project : made)
            read.append(store->project(project->id()));
        return read;
    }

    // Declared before the store because members are destroyed in reverse order: the store goes
    // first, and the folder with its database file only after it.
    QTemporaryDir folder;
    std::unique_ptr<LibraryStore> store;
};

// "app:en recording:en" for the options' sources and codes.
QString describe(const QList<ReviewLanguage::Option> &options)
{
    QStringList parts;
    for (const ReviewLanguage::Option &option : options)
        parts.append(option.source.toRaw() + u':' + option.code);
    return parts.join(u' ');
}

} // namespace pelko::tst_review_language_detail

namespace pelko {

class ReviewLanguageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every data row too. The first option carries the interface language's code, so
    // the "app:en" in the expected texts depends on English being in force here.
    void init() { AppLanguage::applyLive(AppLanguage::en); }
    void cleanup() { AppLanguage::resetForTesting(); }

    // The recording option appears when all recordings come down to one speech language, the
    // translation option when all are translated into one target. The app's option is there in
    // each row, even with no recordings.
    void options_data()
    {
        QTest::addColumn<QStringList>("recordings");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no recordings") << QStringList() << u"app:en"_s;
        QTest::newRow("English variants share one option")
            << QStringList{u"en-US"_s, u"en-US"_s, u"en-GB"_s} << u"app:en recording:en"_s;
        QTest::newRow("two languages") << QStringList{u"en-US"_s, u"ja-JP"_s} << u"app:en"_s;
        QTest::newRow("Chinese is zh-Hans") << QStringList{u"zh-CN"_s} << u"app:en recording:zh-Hans"_s;
        QTest::newRow("unknown speech reads as American English")
            << QStringList{u"klingon"_s, u"en-GB"_s} << u"app:en recording:en"_s;
        // The second recording has no translation, so ja is not offered as a translation although
        // the first one has it. The speech language is still shared.
        QTest::newRow("one of two untranslated")
            << QStringList{u"ja-JP>ja"_s, u"ja-JP"_s} << u"app:en recording:ja"_s;
        // Either sign of a translation counts: stored segments with the switch off, or the switch
        // on with no segments yet. Both recordings therefore agree on ja.
        QTest::newRow("switched off with segments, or on without")
            << QStringList{u"fr-FR>ja~"_s, u"fr-FR>ja"_s} << u"app:en recording:fr translation:ja"_s;
        QTest::newRow("two targets") << QStringList{u"es-ES>ja"_s, u"es-ES>ko"_s} << u"app:en recording:es"_s;
        // The empty target and the explicit zh-Hans come down to the same language, so the two
        // recordings agree and the translation option appears.
        QTest::newRow("unknown target reads as zh-Hans")
            << QStringList{u"ko-KR>"_s, u"ko-KR>zh-Hans"_s} << u"app:en recording:ko translation:zh-Hans"_s;
    }
    void options()
    {
        QFETCH(QStringList, recordings);
        QFETCH(QString, expected);
        tst_review_language_detail::Library library;
        QCOMPARE(tst_review_language_detail::describe(ReviewLanguage::options(library.recordings(recordings))),
                 expected);
    }

    void optionInForce_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QStringList>("recordings");
        QTest::addColumn<QString>("expected");
        const QStringList translated{u"en-US>ja"_s, u"en-US>ja"_s};
        QTest::newRow("nothing stored") << std::optional<QString>() << translated << u"app"_s;
        QTest::newRow("unknown text") << std::optional<QString>(u"Translation"_s) << translated << u"app"_s;
        QTest::newRow("recording") << std::optional<QString>(u"recording"_s) << translated << u"recording"_s;
        QTest::newRow("translation") << std::optional<QString>(u"translation"_s) << translated << u"translation"_s;
        // The second recording is untranslated, so the stored choice has no option to match and
        // the app's is used instead.
        QTest::newRow("translation not offered")
            << std::optional<QString>(u"translation"_s) << QStringList{u"en-US>ja"_s, u"en-US"_s} << u"app"_s;
    }
    void optionInForce()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QStringList, recordings);
        QFETCH(QString, expected);
        const QString key = QString(ReviewLanguage::kDefaultsKey);
        // The settings outlive a single row, so a row with nothing stored has to remove the key or
        // it would read the choice of an earlier row.
        if (stored)
            Settings::standard().setString(key, *stored);
        else
            Settings::standard().remove(key);
        tst_review_language_detail::Library library;
        QCOMPARE(ReviewLanguage::currentOption(library.recordings(recordings)).source.toRaw(), expected);
        // The fallback leaves the choice for the next lectures that allow it.
        QCOMPARE(Settings::standard().stringValue(key), stored);
    }

    void savedChoiceIsStoredByItsRawValue()
    {
        // Written through the type but read back under a literal key and value: renaming either
        // would lose the choices already stored, and this comparison would show it.
        ReviewLanguage::setSaved(ReviewLanguage::translation);
        QCOMPARE(Settings::standard().stringValue(u"review.languageSource"_s), u"translation"_s);
        QCOMPARE(ReviewLanguage::saved(), ReviewLanguage(ReviewLanguage::translation));
        // A value of another type reads as absent.
        Settings::standard().setInt(u"review.languageSource"_s, 1);
        QCOMPARE(ReviewLanguage::saved(), ReviewLanguage(ReviewLanguage::app));
    }

    void titlesFollowTheInterfaceLanguage_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("titles");
        // %1: the language's own name as the catalogue gives it in that interface language.
        QTest::newRow("English") << false
                                 << QStringList{u"App language (English)"_s, u"Recording language (English)"_s,
                                                u"Translation language (%1)"_s};
        QTest::newRow("Chinese") << true
                                 << QStringList{u"App 语言（简体中文）"_s, u"录音的语言（英语）"_s,
                                                u"翻译语言（%1）"_s};
    }
    void titlesFollowTheInterfaceLanguage()
    {
        QFETCH(bool, chinese);
        QFETCH(QStringList, titles);
        // The titles are put together in the language in force when the options are made, so this
        // has to come before the call to options.
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        tst_review_language_detail::Library library;
        // British and American English share one option and both recordings go on into ja, so all
        // three options appear, in the order of the expected titles.
        const QList<ReviewLanguage::Option> options
            = ReviewLanguage::options(library.recordings({u"en-GB>ja"_s, u"en-US>ja"_s}));
        QStringList shown;
        for (const ReviewLanguage::Option &option : options)
            shown.append(option.title);
        // Filled in here and not in the data function, because the name must be looked up after
        // the interface language of this row has been applied.
        titles.last() = titles.last().arg(TranslationLanguage(TranslationLanguage::japanese).nativeName());
        QCOMPARE(shown, titles);
        QCOMPARE(options.first().code, chinese ? u"zh-Hans"_s : u"en"_s);
    }
};

PELKO_TEST(ReviewLanguageTest)

} // namespace pelko

#include "tst_review_language.moc"
