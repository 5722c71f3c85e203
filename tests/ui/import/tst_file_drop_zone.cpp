// Files dragged onto the window: which drags it reacts to, what a drop hands to the inbox and under which names,
// and the overlay in both looks and languages, its symbol standing still under reduce motion.
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "import/incoming_files.h"
#include "library/file_store.h"
#include "onboarding/onboarding_state.h"
#include "platform/reduce_motion.h"
#include "support/hang_limit.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "ui/import/drop_overlay.h"
#include "ui/import/file_drop_zone.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/spring.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_file_drop_zone_detail {

// Writes a file that holds its own name into the drops folder and returns its local URL. The name
// matters more than the content: the tests steer the zone by extension, and a name used twice
// overwrites the earlier file.
QUrl makeFile(const QString &name)
{
    const QString folder = test::TestEnvironment::instance().current() + u"/drops"_s;
    QDir().mkpath(folder);
    QFile file(folder + u'/' + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(name.toUtf8());
    return QUrl::fromLocalFile(file.fileName());
}

// An empty suggested name leaves the format out altogether, so the zone sees a drag without a
// suggestion, not one with an empty name. The caller owns the data and must keep it until the
// event has been sent, because drag and drop events hold only a pointer to it.
std::unique_ptr<QMimeData> mimeData(const QList<QUrl> &urls, const QByteArray &suggested = {})
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    if (!suggested.isEmpty())
        data->setData(QString::fromLatin1(FileDropZone::kSuggestedNameFormat), suggested);
    return data;
}

// A window-sized root with something on it, as the main window's root view would be.
struct Window {
    QWidget root;
    OnboardingState onboarding{QStringList{QString::fromLatin1(kSkipOnboardingArgument)}};
    // Must stay below the onboarding state whose address it is given: members are built from top
    // to bottom and destroyed in reverse, so the state exists before the inbox and outlives it.
    IncomingFiles inbox{&onboarding};
    FileDropZone *zone;

    Window()
    {
        root.resize(900, 620);
        auto *layout = new QVBoxLayout(&root);
        auto *label = new QLabel(u"Library · Today · Review"_s, &root);
        label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        layout->addWidget(label);
        // Something coloured under the dimmer, so the pictures show it.
        auto *card = new QLabel(u"Week 3 · Linear algebra"_s, &root);
        card->setStyleSheet(u"background: #2477E3; color: white; font-size: 20px; padding: 24px;"_s);
        layout->addWidget(card);
        layout->addStretch();
        zone = new FileDropZone(&root, inbox);
        // A child widget reports isVisible() only while its window is shown as well. Without this
        // the overlay checks would fail whatever the zone did.
        root.show();
    }

    bool dragEnter(const QMimeData &data)
    {
        QDragEnterEvent event(QPoint(400, 300), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // The event starts refused, so the returned value is true only when a handler accepted it.
        event.ignore();
        // sendEvent() delivers at once and straight to the root, with no real drag session. The
        // event can therefore live on the stack, and its accepted flag is final when the call
        // returns.
        QCoreApplication::sendEvent(&root, &event);
        return event.isAccepted();
    }

    bool drop(const QMimeData &data)
    {
        // A real drop follows a drag enter, so one is sent first. Its answer is ignored and the
        // drop goes out even after a refused enter, which makes the drop handler prove its own
        // refusal.
        dragEnter(data);
        QDropEvent event(QPointF(400, 300), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        QCoreApplication::sendEvent(&root, &event);
        return event.isAccepted();
    }

    // The overlay as the spring leaves it.
    void settle()
    {
        // The spring is found by object name, so this name must match the one set on the
        // animation. Setting its time to the full duration plays it to the end without waiting for
        // real time to pass.
        auto *spring = zone->overlay()->findChild<SpringAnimation *>(u"dropOverlaySpring"_s);
        spring->setCurrentTime(spring->totalDuration());
    }
};

// Counts folders directly inside the inbox folder and ignores loose files there. The drop tests
// use it to see how many copies are left on disk.
QStringList copyFolders()
{
    return QDir(IncomingFiles::folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace pelko::tst_file_drop_zone_detail

class FileDropZoneTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each data row. The inbox folder is emptied because copyFolders() counts whatever
    // lies there, so a copy left by an earlier row would break the counts.
    void init()
    {
        pelko::Clock::setShared(std::make_shared<pelko::ManualClock>());
        QDir(pelko::IncomingFiles::folder()).removeRecursively();
        pelko::ReduceMotion::shared().setOn(false);
    }
    // The clock and reduce motion are shared by the whole process. They are put back here and not
    // at the end of a test, because a failed check returns from the test function early.
    void cleanup()
    {
        pelko::ReduceMotion::shared().setOn(false);
        pelko::Clock::setShared(nullptr);
    }

    void acceptedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // The capitals in talk.MP3 and Lecture.ICS show that the extension is compared without
        // regard to case.
        for (const char *name : {"talk.wav", "talk.MP3", "talk.m4a", "clip.mp4", "clip.mov", "slides.pdf",
                                 "Lecture.ICS", "notes.docx"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // README covers a name without any extension, which has to be refused like an unsupported
        // one.
        for (const char *name : {"notes.txt", "notes.md", "talk.srt", "talk.vtt", "notes.pages", "README"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void acceptedFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        // No file is made for these paths, so the answer has to come from the name.
        QCOMPARE(pelko::FileDropZone::isAcceptedFile(QUrl::fromLocalFile(u"/data/"_s + name)), accepted);
    }

    void copyNames_data()
    {
        // Optional, so that a row can tell no suggestion at all from a suggested text.
        QTest::addColumn<std::optional<QString>>("suggested");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::newRow("no point: the extension added") << std::optional(u"Week 3"_s) << u"tmp1.wav"_s
                                                       << u"Week 3.wav"_s;
        // A point anywhere in the suggestion counts as an extension, even if it names no real
        // type: talk.v2 stays as it is and does not become talk.v2.wav.
        QTest::newRow("a point: kept") << std::optional(u"talk.v2"_s) << u"tmp2.wav"_s << u"talk.v2"_s;
        QTest::newRow("nothing suggested") << std::optional<QString>() << u"Lecture.m4a"_s << u"Lecture.m4a"_s;
        // What stands before the last slash is dropped, and a colon becomes an underscore:
        // a/b:c.m4a gives b:c.m4a, then b_c.m4a.
        QTest::newRow("slashes and colons") << std::optional(u"a/b:c.m4a"_s) << u"x.m4a"_s << u"b_c.m4a"_s;
        // A suggestion of points alone leaves no usable name, so the fixed name "file" takes its
        // place, here without the .wav of the source.
        QTest::newRow("only points") << std::optional(u"..."_s) << u"x.wav"_s << u"file"_s;
    }
    void copyNames()
    {
        QFETCH(std::optional<QString>, suggested);
        QFETCH(QString, file);
        QFETCH(QString, name);
        QCOMPARE(pelko::FileDropZone::copyName(suggested, u"/tmp/drop/"_s + file), name);
    }

    // Drags without an acceptable local file leave the window as it is and are refused.
    void dragsThatShowNothing_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        using pelko::tst_file_drop_zone_detail::makeFile;
        QTest::newRow("subtitles") << QList<QUrl>{makeFile(u"talk.vtt"_s)};
        QTest::newRow("text files") << QList<QUrl>{makeFile(u"a.txt"_s), makeFile(u"b.md"_s), makeFile(u"c.srt"_s)};
        // The link ends in an accepted extension, so it is refused because it is not a local file.
        QTest::newRow("web links") << QList<QUrl>{QUrl(u"https://example.com/talk.mp3"_s)};
    }
    void dragsThatShowNothing()
    {
        QFETCH(QList<QUrl>, urls);
        pelko::tst_file_drop_zone_detail::Window window;
        const auto data = pelko::tst_file_drop_zone_detail::mimeData(urls);
        QVERIFY(!window.dragEnter(*data));
        QVERIFY(!window.zone->isTargeted());
        QVERIFY(!window.zone->overlay()->isVisible());
        QVERIFY(!window.drop(*data));
        // One turn of the event loop lets work queued by the drop run first; otherwise the folder
        // might look empty only because copying had not begun.
        QTest::qWait(0);
        QVERIFY(pelko::tst_file_drop_zone_detail::copyFolders().isEmpty());
    }

    void dragShowsAndHidesTheOverlay()
    {
        pelko::tst_file_drop_zone_detail::Window window;
        QSignalSpy targeted(window.zone, &pelko::FileDropZone::targetedChanged);
        // One acceptable file among several is enough: b.wav carries the drag although a.vtt alone
        // would be refused.
        const auto data = pelko::tst_file_drop_zone_detail::mimeData(
            {pelko::tst_file_drop_zone_detail::makeFile(u"a.vtt"_s), pelko::tst_file_drop_zone_detail::makeFile(u"b.wav"_s)});
        QVERIFY(window.dragEnter(*data));
        QVERIFY(window.zone->isTargeted());
        QVERIFY(window.zone->overlay()->isVisible());
        QCOMPARE(window.zone->overlay()->geometry(), window.root.rect());
        // The overlay covers the whole window, so it must let mouse events through to the widgets
        // below.
        QVERIFY(window.zone->overlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&window.root, &leave);
        QVERIFY(!window.zone->isTargeted());
        // The targeted state ends with the leave event itself, while the overlay's visibility is
        // checked only after its spring has been run to the end.
        window.settle();
        QVERIFY(!window.zone->overlay()->isVisible());
        // One change for the enter and one for the leave; playing the spring to its end must not
        // add a third.
        QCOMPARE(targeted.count(), 2);
    }

    // Nine audio files: the first eight reach the inbox, which keeps the newest waiting and drops the others.
    void dropOfNineFiles()
    {
        using namespace pelko;
        tst_file_drop_zone_detail::Window window;
        QList<QUrl> urls;
        for (int i = 1; i <= 9; ++i)
            urls.append(tst_file_drop_zone_detail::makeFile(u"take%1.wav"_s.arg(i)));
        // The spy is connected before the drop, so no early signal is missed.
        QSignalSpy published(&window.inbox, &IncomingFiles::mediaFileChanged);
        QVERIFY(window.drop(*tst_file_drop_zone_detail::mimeData(urls)));
        QTRY_COMPARE_WITH_TIMEOUT(published.count(), 8, test::kHangLimitMs);
        // The wait above ends as soon as the eighth signal arrives. Another turn of the event loop
        // gives a wrongly taken ninth file a chance to show up before the count is checked again.
        QTest::qWait(0);
        QCOMPARE(published.count(), 8);
        QVERIFY(window.inbox.mediaFile());
        // take9 is the file over the limit of eight, so it can never be the one waiting. Which of
        // the other eight stays is left open.
        QVERIFY(!window.inbox.mediaFile()->fileName().startsWith(u"take9"_s));
        // Only the waiting file keeps its folder; the copies of the seven it replaced must be gone
        // from disk.
        QCOMPARE(tst_file_drop_zone_detail::copyFolders().size(), 1);
        // The drag offers a move as well as a copy, yet the user's own files must all still be in
        // place.
        for (const QUrl &url : std::as_const(urls))
            QVERIFY(QFile::exists(url.toLocalFile()));
    }

    void dropOfACalendarAndASong()
    {
        using namespace pelko;
        tst_file_drop_zone_detail::Window window;
        const auto data = tst_file_drop_zone_detail::mimeData(
            {tst_file_drop_zone_detail::makeFile(u"exams.ics"_s), tst_file_drop_zone_detail::makeFile(u"song.mp3"_s)});
        QVERIFY(window.drop(*data));
        // Both files are awaited in one condition, so the test does not depend on which arrives
        // first. They land in separate places of the inbox, and neither pushes the other out.
        QTRY_VERIFY_WITH_TIMEOUT(window.inbox.mediaFile() && window.inbox.calendarFiles().size() == 1,
                                 test::kHangLimitMs);
        QCOMPARE(window.inbox.mediaFile()->fileName(), u"song.mp3"_s);
        QCOMPARE(window.inbox.calendarFiles().first().fileName(), u"exams.ics"_s);
        // The published path lies in the temporary Incoming folder, so the inbox holds a copy and
        // not the dropped file itself.
        QVERIFY(window.inbox.mediaFile()->toLocalFile().startsWith(FileStore::tempFolder() + u"/Incoming/"_s));
    }

    void dropWithASuggestedName()
    {
        using namespace pelko;
        tst_file_drop_zone_detail::Window window;
        // The suggestion has no point, so the extension of rec-1.wav is added to it: "Week 3"
        // becomes "Week 3.wav".
        QVERIFY(window.drop(*tst_file_drop_zone_detail::mimeData({tst_file_drop_zone_detail::makeFile(u"rec-1.wav"_s)},
                                                                 "Week 3")));
        QTRY_VERIFY_WITH_TIMEOUT(window.inbox.mediaFile().has_value(), test::kHangLimitMs);
        QCOMPARE(window.inbox.mediaFile()->fileName(), u"Week 3.wav"_s);
    }

    void overlayPictures_data() { pelko::kit_test::addLookAndLanguageRows(); }
    void overlayPictures()
    {
        using namespace pelko;
        kit_test::RowLook look;
        tst_file_drop_zone_detail::Window window;
        QVERIFY(window.dragEnter(*tst_file_drop_zone_detail::mimeData({tst_file_drop_zone_detail::makeFile(u"a.wav"_s)})));
        // Without this the picture would catch the overlay somewhere on its way in.
        window.settle();
        const auto *overlay = static_cast<DropOverlay *>(window.zone->overlay());
        QCOMPARE(overlay->cardRect().width(), DropOverlay::kCardWidth);
        QCOMPARE(overlay->cardRect().bottom(), window.root.height() - DropOverlay::kBottomSpace);
        const QImage picture = window.root.grab().toImage();
        // The suffix differs by row, so that the rows do not overwrite each other's picture.
        QVERIFY(picture.save(test::artifactsFolder() + u"/file-drop-zone-"_s + look.suffix() + u".png"_s));
    }

    // The symbol bobs; with reduce motion it stands still, low.
    void symbolStandsStillUnderReduceMotion_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    void symbolStandsStillUnderReduceMotion()
    {
        using namespace pelko;
        QFETCH(bool, reduceMotion);
        // Set before the window is built, so the overlay meets the setting from its first frame.
        ReduceMotion::shared().setOn(reduceMotion);
        tst_file_drop_zone_detail::Window window;
        QVERIFY(window.dragEnter(*tst_file_drop_zone_detail::mimeData({tst_file_drop_zone_detail::makeFile(u"a.wav"_s)})));
        window.settle();
        auto *bob = window.zone->overlay()->findChild<QVariantAnimation *>(u"dropCardBob"_s);
        const QImage first = window.root.grab().toImage();
        // The animation exists in both rows, as it is used here without a null check. Moving its
        // time must shift the symbol with motion on and change nothing under reduce motion.
        bob->setCurrentTime(DropOverlay::kBobMilliseconds);
        const QImage second = window.root.grab().toImage();
        // One comparison serves both rows: the pictures have to be equal under reduce motion and
        // have to differ without it, so a symbol that never moves fails the first row.
        QCOMPARE(first == second, reduceMotion);
        const QString name = reduceMotion ? u"reduce-motion"_s : u"motion"_s;
        second.save(test::artifactsFolder() + u"/file-drop-zone-"_s + name + u".png"_s);
        // The offset is checked besides the pictures, since equal pictures would not tell whether
        // the symbol rests low or high.
        QCOMPARE(static_cast<DropOverlay *>(window.zone->overlay())->symbolOffset(),
                 reduceMotion ? DropOverlay::kBobDown : DropOverlay::kBobUp);
    }
};

PELKO_TEST(FileDropZoneTest)

#include "tst_file_drop_zone.moc"
