// A three-hour lecture stored in a real SQLite library file and opened again: the page finds a query in the
// lines and in the translations of the recording's language only, and its transcript tab lists every line.
#include "detail_fixture.h"

#include "support/test_registry.h"
#include "ui/detail/detail_tab_body.h"
#include "ui/transcript/transcript_view.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class DetailLongTranscriptTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aThreeHourLectureFromTheLibraryFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"library.sqlite"_s);
        QUuid id;
        {
            auto store = std::move(LibraryStore::open(file).value());
            auto made = std::make_unique<MeetingProject>(u"Biochemistry"_s, SourceKind(SourceKind::recording));
            MeetingProject *project = store->insert(std::move(made));
            id = project->id();
            project->setStatusRaw(u"completed"_s);
            QList<TranscriptSegment> lines;
            QList<TranslationSegment> translations;
            // A line every four seconds for three hours, two speakers taking turns every five lines. Every
            // hundredth line names the café; every hundredth from the fiftieth does so only in its Chinese
            // translation, and every line has a Japanese translation that names it too.
            for (int i = 0; i < 2700; ++i) {
                const bool named = i % 100 == 0;
                lines.append(TranscriptSegment{i, i * 4.0, i * 4.0 + 3.5,
                                               (i / 5) % 2 ? u"Speaker 2"_s : u"Speaker 1"_s,
                                               named ? u"We met at the Café %1."_s.arg(i)
                                                     : u"The enzyme binds substrate %1."_s.arg(i)});
                TranslationSegment zh;
                zh.segmentID = i;
                zh.language = u"zh-Hans"_s;
                zh.text = i % 100 == 50 ? u"在 CAFE 见面。"_s : u"酶与底物结合。"_s;
                TranslationSegment ja = zh;
                ja.language = u"ja"_s;
                ja.text = u"cafe"_s;
                translations << zh << ja;
            }
            project->setTranscript(lines);
            project->setTranslations(translations);
            project->setTranslationLanguageRaw(u"zh-Hans"_s);
            project->setTranslationEnabled(true);
            QVERIFY(store->save().has_value());
        }

        detail_test::Fixture f(detail_test::Fixture::Content::none);
        f.store = std::move(LibraryStore::open(file).value());
        const QList<MeetingProject *> projects = f.store->fetchProjects().value();
        QCOMPARE(projects.size(), 1);
        f.project = projects.first();
        QCOMPARE(f.project->id(), id);
        f.query = u" cafe"_s;
        auto page = f.page();
        page->show();
        QCOMPARE(page->matches().size(), 27 + 27);
        QCOMPARE(page->matches().at(1).anchor, u"t-50"_s);
        QCOMPARE(page->tab(), ProjectDetailView::Tab::transcript);
        QCoreApplication::processEvents();
        TranscriptView *transcript = page->body()->transcript();
        QVERIFY(transcript);
        QCOMPARE(transcript->shownLines().size(), 2700);
        f.clock->advance(Milliseconds(150));
        QCOMPARE(transcript->marks().highlighted(), std::optional<qint64>(0));

        // Translations off: only the lines' own texts count.
        f.project->setTranslationEnabled(false);
        page->pageQueryChanged();
        QCOMPARE(page->matches().size(), 27);
    }
};

PELKO_TEST(DetailLongTranscriptTest)

} // namespace pelko

#include "tst_detail_long_transcript.moc"
