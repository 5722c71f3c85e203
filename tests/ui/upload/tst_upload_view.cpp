// The upload page against real files, a real library file, the real Sources folder and the real key storage: which
// file becomes pending and what title it leaves, the defaults and options a project gets, the file start with its
// progress and its failure, and paste mode with its undo and start; pictures of the page in both looks and
// languages.
#include "account/account_store.h"
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "import/incoming_files.h"
#include "library/file_store.h"
#include "library/library_store.h"
#include "library/upload_policy.h"
#include "model/meeting_project.h"
#include "onboarding/onboarding_state.h"
#include "platform/keychain_store.h"
#include "processing/processing_coordinator.h"
#include "support/file_size_limit.h"
#include "support/hang_limit.h"
#include "support/media_fixtures.h"
#include "support/required_tools.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "support/text_measures.h"
#include "support/widget_snapshot.h"
#include "ui/account/sign_in_required_view.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/menu_picker_views.h"
#include "ui/kit/styled_button.h"
#include "ui/upload/paste_panel.h"
#include "ui/upload/upload_options_section.h"
#include "ui/upload/upload_page_router.h"
#include "ui/upload/upload_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QUuid>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_upload_view_detail {

// Takes the place of the navigation around the page: it only records what the page asks for, so a
// test can read in opened which project a start led to. Page::startAndWait relies on that list
// growing.
class RecordingRouter final : public UploadPageRouter
{
public:
    void goBack() override { ++backs; }
    void openDetail(const QUuid &projectID) override { opened.append(projectID); }
    bool startsWithPaste() const override { return paste; }
    // The value is stored before the signal goes out, so a slot that reads startsWithPaste() sees
    // the new one. The signal is emitted even when the value does not change.
    void setStartsWithPaste(bool value) override
    {
        paste = value;
        Q_EMIT startsWithPasteChanged();
    }

    int backs = 0;
    // Projects in the order the page asked to open them, with repeats kept, so comparing the whole
    // list also shows that nothing was opened twice.
    QList<QUuid> opened;
    // Written directly before Page::open() to have the page begin in paste mode, which emits
    // nothing; a page already shown is told through the setter instead.
    bool paste = false;
};

// Input files get a subfolder of their own, apart from settings.json and the library files, which
// lie directly in the test's folder.
QString folder()
{
    return test::TestEnvironment::instance().current() + u"/files"_s;
}

// Returns the full path, or an empty string when the file cannot be opened. An existing file of
// that name is overwritten. The file is closed, and so flushed, when the function returns, before
// a caller can use the path.
QString writeBytes(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder());
    QFile file(folder() + u'/' + name);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return file.fileName();
}

// Audio made by the tools a user's files come from.
QString makeAudio(const QString &name, const QString &codec)
{
    const QString path = folder() + u'/' + name;
    QDir().mkpath(folder());
    // The lavfi sine source generates one second of tone, so no input file is needed. The
    // container follows from the extension in the name, and -y replaces an earlier file instead of
    // stopping at it.
    if (!test::runTool(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                     u"sine=frequency=440:duration=1"_s, u"-c:a"_s, codec, path}))
        return {};
    return path;
}

QString makeMp3(const QString &name)
{
    return makeAudio(name, u"libmp3lame"_s);
}

// A minimal document with an empty page tree. Its bytes start with the PDF signature whatever name
// it is given, which sizeNoticeAndRejections uses to put a PDF under an audio extension.
QString makePdf(const QString &name)
{
    return writeBytes(name, "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                            "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
                            "trailer << /Root 1 0 R >>\n%%EOF\n");
}

// One complete SRT cue: its number, its time range, its text and the closing blank line.
QString makeSubtitle(const QString &name)
{
    return writeBytes(name, "1\n00:00:01,000 --> 00:00:03,000\nWelcome to week three.\n\n");
}

// About 61 MB of real WAV audio: large enough to be copied in steps with progress.
QString makeLargeWav(const QString &name)
{
    const QString path = folder() + u'/' + name;
    QDir().mkpath(folder());
    // With -n sox reads no input. The size follows from the format: 48,000 samples × 2 channels ×
    // 2 bytes × 320 seconds = 61,440,000 bytes, plus a small header. The tests count on it being
    // above 60,000,000.
    if (!test::runTool(u"sox"_s, {u"-n"_s, u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s, u"-b"_s, u"16"_s, path, u"synth"_s,
                                  u"320"_s, u"sine"_s, u"440"_s}))
        return {};
    return path;
}

// Gives an empty list when the folder does not exist, which is how init() leaves it, so tests need
// not create it first.
QStringList sourcesFiles()
{
    return QDir(FileStore::sourcesFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

// Callers pass *drop(path), so the mime data dies at the end of that statement. handleDrop must
// therefore take what it needs before it returns, although the file copy finishes later.
std::unique_ptr<QMimeData> drop(const QString &path)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls({QUrl::fromLocalFile(path)});
    return data;
}

// One page with everything it works with, signed in unless told otherwise.
struct Page {
    std::shared_ptr<Settings> settings;
    std::unique_ptr<LibraryStore> store;
    ProcessingCoordinator coordinator;
    // Project id and the afterRecording flag of each processing run, in order; filled by the task
    // set in the constructor.
    QList<QPair<QUuid, bool>> started;
    // The .invalid top-level domain is reserved and never resolves, so no request made through
    // this store can reach a real server.
    AccountStore account{QUrl(u"https://api.example.invalid"_s)};
    RecordingRouter router;
    // Declared before inbox because inbox is given its address while the members are being built.
    OnboardingState onboarding{QStringList{QString::fromLatin1(kSkipOnboardingArgument)}};
    IncomingFiles inbox{&onboarding};
    // Declared last so it is destroyed first: the page holds plain pointers to the coordinator,
    // router, account, inbox and settings above. startOutlivesThePage resets it early on purpose.
    std::unique_ptr<UploadView> view;

    // Each page opens a library of its own under a random name, so projects made by another page,
    // even within the same test, cannot disturb onlyProject().
    explicit Page(const std::shared_ptr<Settings> &pageSettings)
        : settings(pageSettings)
        , store(std::move(LibraryStore::open(test::TestEnvironment::instance().current() + u'/'
                                             + QUuid::createUuid().toString(QUuid::WithoutBraces) + u".sqlite"_s)
                              .value()))
    {
        // Replaces the real processing with a task that notes the call and finishes at once. The
        // project stays as the page made it, so tests can check its fields after a start. The
        // lambda keeps this, so a Page must stay where it was built.
        coordinator.setTaskRun([this](MeetingProject &project, LibraryStore &, bool afterRecording,
                                      CancelToken) -> QCoro::Task<> {
            started.append({project.id(), afterRecording});
            co_return;
        });
    }

    // Kept apart from the constructor so that a test can first set router.paste, fill the inbox or
    // change the settings, and then see what the page makes of them as it opens.
    void open()
    {
        UploadView::Environment environment;
        environment.coordinator = &coordinator;
        environment.context = [this] { return store.get(); };
        environment.router = &router;
        environment.account = &account;
        environment.incoming = &inbox;
        environment.settings = settings.get();
        view = std::make_unique<UploadView>(std::move(environment));
        view->resize(760, 980);
        // The page must really be shown: isVisible() on a child is false while its window is
        // hidden, and several tests ask exactly that.
        view->show();
        QCoreApplication::processEvents();
    }

    UploadOptionsSection *options() const { return view->findChild<UploadOptionsSection *>(); }

    // The shown label of that name; replaced pieces of the page linger hidden until they are deleted.
    QLabel *shownLabel(const QString &name) const
    {
        for (QLabel *label : view->findChildren<QLabel *>(name)) {
            // Asks whether the label would show if the page did, so the answer does not depend on
            // the state of the window itself.
            if (label->isVisibleTo(view.get()))
                return label;
        }
        return nullptr;
    }

    // Null for an empty library, for a failed fetch and for more than one project, so a result
    // that is not null also proves that exactly one project was made.
    MeetingProject *onlyProject() const
    {
        const QList<MeetingProject *> projects = store->fetchProjects().value_or(QList<MeetingProject *>{});
        return projects.size() == 1 ? projects.first() : nullptr;
    }

    // Starts and waits for the page to leave for the new project.
    bool startAndWait()
    {
        // Counted before the start because a paste start opens its project within start() itself.
        // Comparing with this count instead of testing for a non-empty list lets the same page be
        // started more than once.
        const qsizetype before = router.opened.size();
        view->start();
        return QTest::qWaitFor([&] { return router.opened.size() > before; }, test::kHangLimitMs);
    }
};

// Stores a session under the account key. Tests that want the signed-out page remove the key again
// before they build their Page. A failing QVERIFY here marks the test as failed but returns from
// this helper only.
void signIn()
{
    QVERIFY(KeychainStore::save(u"{\"user\":{\"id\":\"U1\",\"providers\":[]},\"session_token\":\"tok-1\"}"_s,
                                KeychainStore::Key::accountSession));
}

} // namespace pelko::tst_upload_view_detail

using namespace pelko;
using namespace pelko::tst_upload_view_detail;

// Each test builds its own Page and drives it as a user would, through dropped and picked files,
// typed text and start, then compares the page, the library, the Sources folder and the router.
// init() runs before every test function and every data row, so no row sees another's files,
// settings or keys.
class UploadViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Asked once up front, because makeAudio and makeLargeWav return an empty path when their tool
    // cannot run, and the tests built on them would then fail for an unrelated reason.
    void initTestCase()
    {
        if (!test::mediaToolsAvailable())
            PELKO_NEEDS_TOOL("sox and ffmpeg make the audio files");
    }
    void init()
    {
        // Time stands still until a test advances it, so the life of a toast can be checked to the
        // millisecond without waiting.
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_settings = std::make_shared<Settings>(test::TestEnvironment::instance().current() + u"/settings.json"_s);
        Settings::setStandard(m_settings);
        // The texts compared in the tests are the Simplified Chinese ones. Setting the language
        // here also undoes a switch to English made by an earlier test.
        AppLanguage::applyLive(AppLanguage::zhHans);
        KeychainStore::remove(KeychainStore::Key::accountSession);
        // Without a stored key the cloud hint shows, which optionRowsFollowThePendingFile takes as
        // its starting point.
        KeychainStore::remove(KeychainStore::Key::transcriptionAPIKey);
        // Left-over files would break the exact comparisons made with sourcesFiles().
        QDir(FileStore::sourcesFolder()).removeRecursively();
        FileStore::clearTempFolder();
        signIn();
    }
    // Runs after a failed test too. The test's Page is a local and already gone by then, so the
    // shared settings and clock can be withdrawn from under it.
    void cleanup()
    {
        KeychainStore::remove(KeychainStore::Key::accountSession);
        Settings::setStandard(nullptr);
        Clock::setShared(nullptr);
    }

    void signedOutShowsOnlyThePlaceholder()
    {
        // init() has signed in, so the session is removed before the page's account store is
        // built.
        KeychainStore::remove(KeychainStore::Key::accountSession);
        Page page(m_settings);
        QVERIFY(!page.account.isSignedIn());
        const QString mp3 = makeMp3(u"handed.mp3"_s);
        // The page will be handed this copy, not the user's file, which is why the pending file
        // must be marked temporary below.
        const std::optional<QUrl> copy = IncomingFiles::copyToIncoming(QUrl::fromLocalFile(mp3));
        QVERIFY(copy);
        page.inbox.setMediaFile(copy);
        page.open();
        QVERIFY(page.view->findChild<SignInRequiredView *>());
        QVERIFY(!page.view->findChild<QScrollArea *>());
        QVERIFY(!page.view->startButton());
        // The handed-over file waits as the pending file until the user signs in.
        QVERIFY(page.view->pending());
        QCOMPARE(page.view->pending()->url, *copy);
        QVERIFY(page.view->pending()->isTemporary);
        QVERIFY(!page.inbox.mediaFile());
        // A start while signed out must do nothing, even though a file is pending: no copy begins,
        // so there is no progress value.
        page.view->start();
        QCOMPARE(page.view->copyProgress(), std::nullopt);
    }

    // The notes under the start block lie 2 points further apart than a plain label's lines; the error line does not.
    void notesKeepTheirLineSpacing()
    {
        Page page(m_settings);
        page.open();
        QLabel *notes = nullptr;
        QLabel *error = nullptr;
        // Both labels carry the same object name. Before anything has failed the error line is
        // empty, and that tells the two apart.
        for (QLabel *label : page.view->findChildren<QLabel *>(u"symbolLineText"_s))
            (label->text().isEmpty() ? error : notes) = label;
        QVERIFY(notes && error);
        QCOMPARE(test::extraLineGap(notes, 400), 2.0);
        QCOMPARE(test::extraLineGap(error, 400), 0.0);
    }

    void acceptingFilesSetsTitleAndDeletesOnlyCopies()
    {
        Page page(m_settings);
        page.open();
        const QString m4a = makeAudio(u"lecture-03.m4a"_s, u"aac"_s);
        const QString week2 = makeMp3(u"week2.mp3"_s);
        QVERIFY(!m4a.isEmpty() && !week2.isEmpty());

        page.view->acceptFile(QUrl::fromLocalFile(m4a), false);
        QCOMPARE(page.view->title(), u"lecture-03"_s);
        // Lets anything the fill-in queued run before the check: a title the page wrote itself
        // must not count as the user's.
        QCoreApplication::processEvents();
        QVERIFY(!page.view->titleEdited());
        // A filled-in title left alone gives way to the next file's name.
        page.view->acceptFile(QUrl::fromLocalFile(week2), false);
        QCOMPARE(page.view->title(), u"week2"_s);
        QCoreApplication::processEvents();

        // A title the user typed stays.
        QLineEdit *field = page.options()->titleField();
        // Selects the filled-in "week2" so that typing replaces it. Key clicks go through the
        // field as real input, which is what marks the title as edited.
        field->selectAll();
        QTest::keyClicks(field, u"Linear algebra"_s);
        QVERIFY(page.view->titleEdited());
        page.view->acceptFile(QUrl::fromLocalFile(m4a), false);
        QCOMPARE(page.view->title(), u"Linear algebra"_s);

        // Picking over a dropped copy deletes the copy; picking over a picked file deletes nothing.
        QVERIFY(page.view->handleDrop(*drop(week2)));
        // A dropped file is copied first and becomes pending later. The earlier audio file is
        // still pending meanwhile, so waiting for any pending file would end at once; the
        // temporary flag marks the new one.
        QVERIFY(QTest::qWaitFor([&] { return page.view->pending() && page.view->pending()->isTemporary; },
                                test::kHangLimitMs));
        const QString copy = page.view->pending()->url.toLocalFile();
        QVERIFY(copy.startsWith(FileStore::tempFolder()));
        // The copy keeps the original file name, since the title and the project's file name are
        // taken from it; a folder of its own keeps it apart from other copies.
        QCOMPARE(QFileInfo(copy).fileName(), u"week2.mp3"_s);
        page.view->acceptFile(QUrl::fromLocalFile(m4a), false);
        QVERIFY(!QFile::exists(copy));
        // The folder made for this one copy goes with it.
        QVERIFY(!QDir(QFileInfo(copy).absolutePath()).exists());
        page.view->acceptFile(QUrl::fromLocalFile(week2), false);
        QVERIFY(QFile::exists(m4a));

        // Removing the file also clears the title, even one the user typed. The picked file on
        // disk stays.
        page.view->removePending();
        QVERIFY(!page.view->pending());
        QCOMPARE(page.view->title(), QString());
        QVERIFY(QFile::exists(week2));
    }

    // The pending file's detail line says its kind, its extension and its size, each once: a kind named after its
    // extension (PDF) is not repeated.
    void detailLineSaysEachPartOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("parts");
        // A PDF gives kind and size, an MP3 gives kind, extension and size.
        QTest::newRow("pdf") << u"slides.pdf"_s << 2;
        QTest::newRow("mp3") << u"week2.mp3"_s << 3;
    }
    void detailLineSaysEachPartOnce()
    {
        QFETCH(QString, name);
        QFETCH(int, parts);
        AppLanguage::applyLive(AppLanguage::en);
        Page page(m_settings);
        page.open();
        const QString path = name.endsWith(u".pdf"_s) ? makePdf(name) : makeMp3(name);
        page.view->openPanelFinished({QUrl::fromLocalFile(path)});
        QVERIFY(page.view->pending());
        QWidget *block = page.view->findChild<QWidget *>(u"uploadPendingBlock"_s);
        QVERIFY(block);
        QStringList detail;
        // The detail line is found by its separator. If there is none, detail stays empty and the
        // size comparison fails before first() is reached.
        for (QLabel *label : block->findChildren<QLabel *>()) {
            if (label->text().contains(u" · "_s))
                detail = label->text().split(u" · "_s);
        }
        QCOMPARE(detail.size(), parts);
        QCOMPARE(detail.first(), page.view->pending()->kind.title());
        // A repeated part would make the set smaller than the list.
        QCOMPARE(QSet<QString>(detail.begin(), detail.end()).size(), detail.size());
        // The size comes last and is the part that begins with a number.
        QVERIFY2(detail.last().front().isDigit(), qPrintable(detail.join(u'|')));
    }

    void openPanel()
    {
        const QStringList filters = UploadView::nameFilters();
        // The first filter is the one that must offer every kind of source together, so each
        // pattern is looked for there and not in the whole list.
        for (const QString &pattern : {u"*.mp3"_s, u"*.m4a"_s, u"*.mov"_s, u"*.pdf"_s, u"*.docx"_s, u"*.md"_s,
                                       u"*.srt"_s, u"*.vtt"_s})
            QVERIFY2(filters.first().contains(pattern), qPrintable(pattern));
        QVERIFY(!filters.join(u' ').contains(u"*.ics"_s));
        Page page(m_settings);
        page.open();
        // An empty list is what a cancelled file panel gives; it must leave the page as it was.
        page.view->openPanelFinished({});
        QVERIFY(!page.view->pending());
        const QString picked = makePdf(u"slides.pdf"_s);
        // Of several picked files the first becomes pending. It is the user's own file, so it is
        // not temporary and removing it from the page leaves it on disk.
        page.view->openPanelFinished({QUrl::fromLocalFile(picked), QUrl::fromLocalFile(makeMp3(u"b.mp3"_s))});
        QCOMPARE(page.view->pending()->url, QUrl::fromLocalFile(picked));
        QVERIFY(!page.view->pending()->isTemporary);
        page.view->removePending();
        QVERIFY(QFile::exists(picked));
    }

    void sizeNoticeAndRejections()
    {
        Page page(m_settings);
        page.open();
        const QString big = makeMp3(u"long-lecture.mp3"_s);
        // Growing the file appends zero bytes and leaves its beginning as real MP3 data, so it is
        // still accepted as audio. In decimal units 350,000,000 bytes read 350.0 MB; in binary
        // units the number would be about 333.8.
        QVERIFY(QFile::resize(big, 350'000'000));
        page.view->acceptFile(QUrl::fromLocalFile(big), false);
        QLabel *notice = page.shownLabel(u"uploadSizeNotice"_s);
        QVERIFY(notice);
        QCOMPARE(notice->text(), u"文件较大，转录可能需要较长时间。"_s);
        // The size in decimal units of the page's language.
        QVERIFY(page.shownLabel(u"uploadDetailLine"_s)->text().contains(u"350.0 MB"_s));

        // A small file after the large one must take the notice away again.
        page.view->acceptFile(QUrl::fromLocalFile(makeSubtitle(u"week3.srt"_s)), false);
        QVERIFY(page.view->pending());
        QCOMPARE(page.view->pending()->kind, SourceKind::subtitle);
        QVERIFY(!page.shownLabel(u"uploadSizeNotice"_s));

        // A PDF under an audio name is refused, also when it was dropped: the copy goes, the pending file stays.
        const QString fake = makePdf(u"fake.mp3"_s);
        // Kept as a value, because the refused file must leave the pending one equal in every
        // field, not merely present.
        const PendingFile before = *page.view->pending();
        QVERIFY(page.view->handleDrop(*drop(fake)));
        // handleDrop only says that the drop was taken; the refusal arrives once the file has been
        // copied and looked at.
        QVERIFY(QTest::qWaitFor([&] { return page.view->errorMessage().has_value(); }, test::kHangLimitMs));
        // The message names the kind that the extension promised, audio, not the kind that was
        // found.
        QCOMPARE(*page.view->errorMessage(),
                 UploadPolicy::Rejection::contentMismatch(SourceKind(SourceKind::audio).title()).description());
        QCOMPARE(*page.view->pending(), before);
        QVERIFY(QDir(FileStore::tempFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

        // A drop of something that is not a local file.
        QMimeData remote;
        remote.setUrls({QUrl(u"https://example.com/talk.mp3"_s)});
        // A drop with a link counts as taken, so it is answered with an error message. The drop
        // without any link further down is declined with false.
        QVERIFY(page.view->handleDrop(remote));
        QCOMPARE(*page.view->errorMessage(), u"无法读取拖入的文件。"_s);
        QMimeData empty;
        QVERIFY(!page.view->handleDrop(empty));
    }

    // The columns storedTarget, recording, storedEngine and storedStyle go into the settings;
    // target, speech, engine and style are what the page must make of them.
    void loadDefaults_data()
    {
        QTest::addColumn<QString>("storedTarget");
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QString>("storedEngine");
        QTest::addColumn<QString>("storedStyle");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("style");
        // A Japanese recording cannot be translated into Japanese, so the stored "ja" gives way to
        // Simplified Chinese.
        QTest::newRow("own language") << u"ja"_s << u"ja-JP"_s << u"cloud"_s << u"study"_s << u"zh-Hans"_s
                                      << u"ja-JP"_s << u"cloud"_s
                                      << u"study"_s;
        // "fr" differs from the recording's language and is kept. "CLOUD" is not a known engine
        // name, as case counts, and becomes on-device.
        QTest::newRow("another language") << u"fr"_s << u"en-US"_s << u"CLOUD"_s << u"minutes"_s << u"fr"_s
                                          << u"en-US"_s << u"onDevice"_s
                                          << u"minutes"_s;
        // "xx" is no known target, and with a Chinese recording the fallback is English, not
        // Chinese. The unknown style "fancy" becomes standard.
        QTest::newRow("unknown target, Chinese") << u"xx"_s << u"zh-CN"_s << u"onDevice"_s << u"fancy"_s << u"en"_s
                                                 << u"zh-CN"_s << u"onDevice"_s
                                                 << u"standard"_s;
        // Chinese into Chinese is replaced by English; an empty engine and an empty style fall
        // back like unknown ones.
        QTest::newRow("Chinese into Chinese") << u"zh-Hans"_s << u"zh-CN"_s << u""_s << u""_s << u"en"_s << u"zh-CN"_s
                                              << u"onDevice"_s
                                              << u"standard"_s;
        // "en-AU" is unknown and becomes "en-US". Only then is the stored target "en" the
        // recording's own language and replaced, so the recording's language has to be settled
        // before the target.
        QTest::newRow("unknown recording") << u"en"_s << u"en-AU"_s << u""_s << u""_s << u"zh-Hans"_s << u"en-US"_s
                                           << u"onDevice"_s
                                           << u"standard"_s;
    }
    void loadDefaults()
    {
        QFETCH(QString, storedTarget);
        QFETCH(QString, recording);
        QFETCH(QString, storedEngine);
        QFETCH(QString, storedStyle);
        // Written before the page is built, because it takes its defaults from the settings when
        // it opens.
        m_settings->setString(u"translation.target"_s, storedTarget);
        m_settings->setString(u"transcription.language"_s, recording);
        m_settings->setString(u"transcription.engine"_s, storedEngine);
        m_settings->setString(u"summary.defaultStyle"_s, storedStyle);
        Page page(m_settings);
        page.open();
        QTEST(page.view->target().code(), "target");
        QTEST(page.view->speechLanguage().toRaw(), "speech");
        QTEST(page.view->engine().toRaw(), "engine");
        QTEST(page.view->style().toRaw(), "style");
        // The page writes none of the keys it reads but the style, and that only at a start.
        QCOMPARE(m_settings->stringValue(u"translation.target"_s), storedTarget);
        // Holds for the unknown "fancy" too: the page shows standard but leaves the stored value
        // alone until a start.
        QCOMPARE(m_settings->stringValue(u"summary.defaultStyle"_s), storedStyle);
    }

    // The first four columns are the choices made on the page, the last two what the project must
    // hold. The target is stored as a code such as "de", the summary's language as a word such as
    // "german".
    void appliedOptions_data()
    {
        QTest::addColumn<bool>("translate");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("translationRaw");
        QTest::addColumn<QString>("outputRaw");
        const QString translation = u"translation"_s;
        // With translation off the target is still stored, but the summary uses the recording's
        // language although the choice says to follow the translation.
        QTest::newRow("off keeps the recording's language")
            << false << u"ja-JP"_s << u"de"_s << translation << u"de"_s << u"japanese"_s;
        QTest::newRow("on, summary follows the translation")
            << true << u"ja-JP"_s << u"de"_s << translation << u"de"_s << u"german"_s;
        // Here translation is on, yet the summary stays Japanese because the choice says to follow
        // the recording.
        QTest::newRow("on, summary follows the recording")
            << true << u"ja-JP"_s << u"de"_s << u"recording"_s << u"de"_s
            << u"japanese"_s;
        // The target "en" equals the language of the recording, so it is replaced by Simplified
        // Chinese, and the summary follows the replacement.
        QTest::newRow("English into English") << true << u"en-US"_s << u"en"_s << translation << u"zh-Hans"_s
                                              << u"chinese"_s;
        QTest::newRow("Chinese into Chinese") << true << u"zh-CN"_s << u"zh-Hans"_s << translation << u"en"_s
                                              << u"english"_s;
    }
    void appliedOptions()
    {
        QFETCH(bool, translate);
        QFETCH(QString, speech);
        QFETCH(QString, target);
        QFETCH(QString, source);
        Page page(m_settings);
        page.open();
        page.view->setTranslate(translate);
        // The speech language goes in before the target, so the target is weighed against the
        // row's language and not against the page's default.
        page.view->setSpeechLanguageCode(speech);
        page.view->setTargetCode(target);
        page.view->setSummarySource(*SummaryLanguageSource::fromRaw(source));
        page.view->setStyle(SummaryStyle::detailed);
        // A project outside any library is enough, since applyOptions is handed the project it
        // writes to.
        MeetingProject project(u"x"_s, SourceKind::audio);
        page.view->applyOptions(project);
        QCOMPARE(project.translationEnabled(), translate);
        QCOMPARE(project.speechLanguageRaw(), speech);
        QCOMPARE(project.summaryStyleRaw(), u"detailed"_s);
        QTEST(project.translationLanguageRaw(), "translationRaw");
        QTEST(project.outputLanguageRaw(), "outputRaw");
        // The target menu never offers the recording's own language.
        const SpeechLanguage language = *SpeechLanguage::fromRaw(speech);
        QVERIFY(!language.translationTargets().contains(language.translationLanguage()));
    }

    void optionRowsFollowThePendingFile()
    {
        Page page(m_settings);
        page.open();
        UploadOptionsSection *options = page.options();
        page.view->setEngine(TranscriptionEngine::cloud);
        page.view->acceptFile(QUrl::fromLocalFile(makeMp3(u"talk.mp3"_s)), false);
        QCOMPARE(options->languageLabel()->text(), u"录音语言"_s);
        QVERIFY(options->engineRow()->isVisible());
        // No cloud key: the orange hint, which goes once a key is stored.
        QVERIFY(options->cloudKeyHint()->isVisible());
        QVERIFY(KeychainStore::save(u"sk-cloud"_s, KeychainStore::Key::transcriptionAPIKey));
        // The hint is checked only after this option change. The change also sets translation off,
        // which the checks on the summary menu below start from.
        page.view->setTranslate(false);
        QVERIFY(!options->cloudKeyHint()->isVisible());
        QCOMPARE(page.view->startButton()->text(), u"开始转录并总结"_s);

        // A PDF is not transcribed, so the engine row goes, the language label speaks of the
        // original text and the button promises a summary only. The engine chosen earlier is
        // hidden, not reset.
        page.view->acceptFile(QUrl::fromLocalFile(makePdf(u"slides.pdf"_s)), false);
        QCOMPARE(options->languageLabel()->text(), u"原文语言"_s);
        QVERIFY(!options->engineRow()->isVisible());
        QCOMPARE(page.view->startButton()->text(), u"开始总结"_s);
        // The summary menu is fixed while translation is off and follows the choice while on.
        page.view->setSummarySource(SummaryLanguageSource::translation);
        // The menu shows "recording" although the page has just been given "translation". The
        // choice is kept underneath and shows again once translation is on.
        QCOMPARE(options->summaryPicker()->selection(), u"recording"_s);
        QVERIFY(!options->translationHint()->isVisible());
        page.view->setTranslate(true);
        QCOMPARE(options->summaryPicker()->selection(), u"translation"_s);
        QVERIFY(options->translationHint()->isVisible());
        QVERIFY(options->translationHint()->text().startsWith(u"逐句译文显示在原文下方，翻成中文（简体）。"_s));

        // A document still carries the engine the page holds.
        QVERIFY(page.startAndWait());
        QCOMPARE(page.onlyProject()->transcriptionEngineRaw(), u"cloud"_s);
        KeychainStore::remove(KeychainStore::Key::transcriptionAPIKey);
    }

    // A null typed value means that the title is left as the page filled it in; the rows with text
    // replace it.
    void fileStart_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("automatic");
        QTest::newRow("filled in") << QString() << u"lecture"_s << true;
        // Spaces and tabs around a typed title are trimmed, and it no longer counts as automatic.
        QTest::newRow("typed") << u"  Week 3\t"_s << u"Week 3"_s << false;
        // Blanks trim to nothing. The project then takes the file's full name with its extension,
        // unlike the filled-in "lecture", and the title counts as automatic.
        QTest::newRow("only spaces") << u"   "_s << u"lecture.mp3"_s << true;
    }
    void fileStart()
    {
        QFETCH(QString, typed);
        Page page(m_settings);
        page.open();
        // Dropped instead of picked, so that there is a temporary copy whose removal can be
        // checked at the end.
        QVERIFY(page.view->handleDrop(*drop(makeMp3(u"lecture.mp3"_s))));
        QVERIFY(QTest::qWaitFor([&] { return page.view->pending().has_value(); }, test::kHangLimitMs));
        // Copied now, because the start empties the page and the size and path are still needed
        // for the comparisons below.
        const PendingFile pending = *page.view->pending();
        QCoreApplication::processEvents();
        // Tests for null, not for empty, since only the null value stands for an untouched title.
        if (!typed.isNull())
            page.view->setTitle(typed);
        page.view->setStyle(SummaryStyle::concise);
        page.view->setEngine(TranscriptionEngine::cloud);

        QVERIFY(page.startAndWait());
        MeetingProject *project = page.onlyProject();
        QVERIFY(project);
        QTEST(project->title(), "title");
        QTEST(project->isAutoTitle(), "automatic");
        QCOMPARE(project->sourceKindRaw(), u"audio"_s);
        QCOMPARE(project->sourceFileName(), u"lecture.mp3"_s);
        QCOMPARE(project->sourceFileSize(), pending.size);
        // Sources must hold exactly one file, the one the project names; a second copy or a
        // leftover would fail here.
        QCOMPARE(sourcesFiles(), QStringList{*project->storedFileName()});
        QCOMPARE(QFileInfo(FileStore::storedFilePath(*project->storedFileName())).size(), pending.size);
        QCOMPARE(project->transcriptionEngineRaw(), u"cloud"_s);
        // The recording task changes nothing, so the status is still the one the page gave the
        // project.
        QCOMPARE(project->statusRaw(), u"imported"_s);
        QVERIFY(project->searchText().contains(project->title().toLower()));
        QCOMPARE(page.router.opened, QList<QUuid>{project->id()});
        // The false says that this project did not come from a recording.
        QCOMPARE(page.started, (QList<QPair<QUuid, bool>>{{project->id(), false}}));
        QCOMPARE(m_settings->stringValue(u"summary.defaultStyle"_s), u"concise"_s);
        // The dropped copy's folder is gone and the page is empty again.
        QVERIFY(!QDir(QFileInfo(pending.url.toLocalFile()).absolutePath()).exists());
        QVERIFY(!page.view->pending());
        QCOMPARE(page.view->title(), QString());
        QCOMPARE(page.view->copyProgress(), std::nullopt);
    }

    void copyProgressEndsWithTheCopy()
    {
        Page page(m_settings);
        page.open();
        const QString wav = makeLargeWav(u"seminar.wav"_s);
        // Makes sure that the file is large enough for the copy to report in several steps; with a
        // short one the checks on values would mean nothing.
        QVERIFY(QFileInfo(wav).size() > 60'000'000);
        page.view->acceptFile(QUrl::fromLocalFile(wav), false);
        QList<double> values;
        bool enabledWhileCopying = false;
        // A file opened with the application meanwhile waits in the inbox.
        const std::optional<QUrl> handed = IncomingFiles::copyToIncoming(QUrl::fromLocalFile(makeMp3(u"next.mp3"_s)));
        QVERIFY(handed);
        connect(page.view.get(), &UploadView::copyProgressChanged, this, [&] {
            if (page.view->copyProgress()) {
                // Hands the file over at the first report, so it surely arrives while the copy is
                // running. The page must not take it as pending in the middle of a start.
                if (values.isEmpty())
                    page.inbox.setMediaFile(handed);
                values.append(*page.view->copyProgress());
                // The state of the button during the copy can only be seen from inside a report,
                // so it is gathered here and checked afterwards.
                enabledWhileCopying = enabledWhileCopying || page.view->startButton()->isEnabled();
            }
        });
        QVERIFY(page.startAndWait());
        QVERIFY(values.size() > 3);
        // Equal neighbours are allowed; a step backwards is not.
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QVERIFY(!enabledWhileCopying);
        // Reports still queued behind the finished copy change nothing.
        const qsizetype count = values.size();
        // Real time and a running event loop let late reports arrive. A report that set the
        // progress again would add to values.
        QTest::qWait(50);
        QCOMPARE(values.size(), count);
        QCOMPARE(page.view->copyProgress(), std::nullopt);
        QCOMPARE(page.inbox.mediaFile(), handed);
        QVERIFY(!page.view->pending());
        // Taken when the page comes into view again.
        page.view->loadDefaults();
        QVERIFY(page.view->pending());
        QCOMPARE(page.view->pending()->url, *handed);
        QVERIFY(!page.inbox.mediaFile());
    }

    void startOutlivesThePage()
    {
        Page page(m_settings);
        page.open();
        page.view->acceptFile(QUrl::fromLocalFile(makeLargeWav(u"seminar.wav"_s)), false);
        page.view->setSpeechLanguageCode(u"ja-JP"_s);
        page.view->setTranslate(true);
        page.view->setTargetCode(u"de"_s);
        page.view->setSummarySource(SummaryLanguageSource::translation);
        page.view->start();
        // The user leaves while the file is copied.
        page.view.reset();
        // Waits on the router directly, because startAndWait() would call start() on the page that
        // is gone.
        QVERIFY(QTest::qWaitFor([&] { return !page.router.opened.isEmpty(); }, test::kHangLimitMs));
        MeetingProject *project = page.onlyProject();
        QVERIFY(project);
        QCOMPARE(page.router.opened, QList<QUuid>{project->id()});
        QCOMPARE(project->title(), u"seminar"_s);
        // These options differ from the defaults, so they show that the start took the page's
        // choices with it before the page was destroyed. "german" comes from the target "de" with
        // the summary following the translation.
        QCOMPARE(project->speechLanguageRaw(), u"ja-JP"_s);
        QCOMPARE(project->outputLanguageRaw(), u"german"_s);
        // Processing may begin after the project is opened, so it gets a wait of its own.
        QVERIFY(QTest::qWaitFor([&] { return !page.started.isEmpty(); }, test::kHangLimitMs));
    }

    void failedCopyKeepsEverythingForARetry()
    {
        Page page(m_settings);
        page.open();
        const QString wav = makeLargeWav(u"seminar.wav"_s);
        page.view->acceptFile(QUrl::fromLocalFile(wav), false);
        page.view->setTranslate(true);
        page.view->setTargetCode(u"de"_s);
        // Capitalised unlike the filled-in "seminar", so the check after the failure can tell the
        // user's title from a fresh fill-in.
        page.view->setTitle(u"Seminar"_s);
        {
            // A disk that fills up half way through the copy.
            test::FileSizeLimit limit(20'000'000);
            page.view->start();
            QVERIFY(QTest::qWaitFor([&] { return page.view->errorMessage().has_value(); }, test::kHangLimitMs));
        }
        QCOMPARE(page.view->copyProgress(), std::nullopt);
        QVERIFY(page.view->startButton()->isEnabled());
        QVERIFY(page.view->pending());
        QCOMPARE(page.view->pending()->url, QUrl::fromLocalFile(wav));
        QVERIFY(page.view->translate());
        QCOMPARE(page.view->target().code(), u"de"_s);
        QCOMPARE(page.view->title(), u"Seminar"_s);
        // The part already written must be removed too, or every failed try would leave a fragment
        // behind.
        QVERIFY(sourcesFiles().isEmpty());
        QVERIFY(!page.onlyProject());
        QVERIFY(page.started.isEmpty());

        // The retry uses what the page has kept: nothing is picked or typed again.
        QVERIFY(page.startAndWait());
        QCOMPARE(page.view->errorMessage(), std::nullopt);
        QVERIFY(page.onlyProject());
        QCOMPARE(page.onlyProject()->translationLanguageRaw(), u"de"_s);
        QCOMPARE(sourcesFiles().size(), 1);
    }

    void pasteReplaceAndUndo()
    {
        Page page(m_settings);
        // Set before the page opens. The page must both begin in paste mode and take the request
        // back, or it would return to paste mode the next time.
        page.router.paste = true;
        page.open();
        QCOMPARE(page.view->mode(), UploadView::Mode::paste);
        QVERIFY(!page.router.paste);
        auto *panel = page.view->findChild<PastePanel *>();
        QVERIFY(panel);
        SnackbarCenter &snackbar = SnackbarCenter::shared();
        // The snackbar is shared by the whole process, so a toast left by an earlier test is
        // dismissed before its absence is checked.
        snackbar.dismiss(snackbar.current() ? std::optional(snackbar.current()->id) : std::nullopt);

        // Into an empty editor: no toast, and no clear button before there is text.
        QVERIFY(!panel->clearButton()->isVisible());
        QApplication::clipboard()->setText(u"Clipboard notes"_s);
        page.view->pasteFromClipboard();
        QCOMPARE(page.view->pastedText(), u"Clipboard notes"_s);
        QVERIFY(!snackbar.current());
        QVERIFY(panel->clearButton()->isVisible());
        // "Clipboard notes" is 9 + 1 + 5 = 15 characters, the space included.
        QCOMPARE(panel->countLabel()->text(), u"15 字符"_s);
        // The same text again: no toast either.
        page.view->pasteFromClipboard();
        QVERIFY(!snackbar.current());

        QApplication::clipboard()->setText(u"Newer notes"_s);
        page.view->pasteFromClipboard();
        QVERIFY(snackbar.current());
        QCOMPARE(snackbar.current()->message, u"已换成剪贴板的文字"_s);
        // The toast lives 6,000 ms: still there after 5,900 and gone after 100 more. The manual
        // clock moves, the test does not wait.
        m_clock->advance(Milliseconds(5900));
        QVERIFY(snackbar.current());
        m_clock->advance(Milliseconds(100));
        QVERIFY(!snackbar.current());

        // Undo after typing: the old text, a line break and what was typed.
        page.view->clearPastedText();
        QCOMPARE(snackbar.current()->message, u"已清空"_s);
        QTest::keyClicks(panel->editor(), u"x"_s);
        QCOMPARE(page.view->pastedText(), u"x"_s);
        // Undo must not throw away what was typed after the clearing, so the old text goes in
        // front of it on a line of its own.
        snackbar.undo();
        QCOMPARE(page.view->pastedText(), u"Newer notes\nx"_s);
        QCOMPARE(panel->editor()->toPlainText(), u"Newer notes\nx"_s);
        // Asked for paste mode while the page is shown.
        page.view->setMode(UploadView::Mode::file);
        // Goes through the setter this time, because a page already shown learns of the request
        // from the signal.
        page.router.setStartsWithPaste(true);
        QCOMPARE(page.view->mode(), UploadView::Mode::paste);
        QVERIFY(!page.router.paste);
        // The text outlived the trip to file mode and back.
        QCOMPARE(page.view->pastedText(), u"Newer notes\nx"_s);
        // Undo with nothing typed since: the old text alone.
        QApplication::clipboard()->setText(u"Third"_s);
        page.view->pasteFromClipboard();
        snackbar.undo();
        QCOMPARE(page.view->pastedText(), u"Newer notes\nx"_s);
    }

    void pasteStartNeedsTwentyCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        // With the next row this pins the limit: 19 characters are refused and 20 are enough.
        QTest::newRow("12") << u"Short notes."_s << false;
        QTest::newRow("19") << u"abcdefghijklmnopqrs"_s << false;
        QTest::newRow("20") << u"abcdefghijklmnopqrst"_s << true;
        QTest::newRow("25") << u"Notes from the lecture 3."_s << true;
        // Characters are counted as a reader sees them: a thumb with its skin tone is one, so
        // nineteen of them stay below twenty although QString::size() is 76.
        QTest::newRow("19 graphemes, 38 code units") << QString::fromUtf8("👍🏽").repeated(19) << false;
        // 27 characters with the blanks around them, but 19 after trimming.
        QTest::newRow("trimmed first") << u"\n   abcdefghijklmnopqrs   \n"_s << false;
        // Forty blank characters trim to nothing.
        QTest::newRow("only blanks") << u" \n"_s.repeated(20) << false;
    }
    void pasteStartNeedsTwentyCharacters()
    {
        QFETCH(QString, text);
        Page page(m_settings);
        page.open();
        page.view->setMode(UploadView::Mode::paste);
        page.view->setPastedText(text);
        QTEST(page.view->canStart(), "enabled");
        QTEST(page.view->startButton()->isEnabled(), "enabled");
        // Called for the refused texts as well: start() has to check for itself and not rely on
        // the disabled button. A paste start makes its project within this call, so the next line
        // needs no wait.
        page.view->start();
        QTEST(page.onlyProject() != nullptr, "enabled");
    }

    void pasteStart()
    {
        Page page(m_settings);
        page.open();
        page.view->setMode(UploadView::Mode::paste);
        // Leading blanks, a line break and letters beyond ASCII make the number of bytes differ
        // both from the number of characters and from the size of the trimmed text.
        const QString text = u"  Grüße aus Berlin … wir beginnen mit der Vorlesung.\n"_s;
        page.view->setPastedText(text);
        page.view->setTranslate(true);
        page.view->setTargetCode(u"fr"_s);
        // Return is the page's default action.
        QTest::keyClick(page.view.get(), Qt::Key_Return);
        MeetingProject *project = page.onlyProject();
        QVERIFY(project);
        QCOMPARE(project->title(), u"粘贴的文字"_s);
        QVERIFY(project->isAutoTitle());
        QCOMPARE(project->sourceKindRaw(), u"pasted"_s);
        // The size is that of the whole text in UTF-8, blanks included. Here ü and ß take 2 bytes
        // each and … takes 3, so it is 4 above text.size().
        QCOMPARE(project->sourceFileSize(), qint64(text.toUtf8().size()));
        QVERIFY(project->sourceFileSize() > text.size());
        QVERIFY(project->translationEnabled());
        QCOMPARE(project->translationLanguageRaw(), u"fr"_s);
        QVERIFY(!project->transcript().isEmpty());
        QVERIFY(project->searchText().contains(u"粘贴的文字"_s));
        QCOMPARE(page.router.opened, QList<QUuid>{project->id()});
        QVERIFY(QTest::qWaitFor([&] { return !page.started.isEmpty(); }, test::kHangLimitMs));
        QCOMPARE(page.started, (QList<QPair<QUuid, bool>>{{project->id(), false}}));
        QCOMPARE(page.view->pastedText(), QString());
        QCOMPARE(page.view->title(), QString());

        // A typed title is used, trimmed of spaces, and is not automatic.
        page.view->setPastedText(text);
        page.view->setTitle(u"  Vorlesung 1 "_s);
        page.view->start();
        // Two projects now, so onlyProject() would return null; any_of keeps the check free of the
        // order in which they are fetched.
        const QList<MeetingProject *> projects = page.store->fetchProjects().value();
        QCOMPARE(projects.size(), 2);
        const bool typedFound = std::any_of(projects.begin(), projects.end(), [](MeetingProject *made) {
            return made->title() == u"Vorlesung 1"_s && !made->isAutoTitle();
        });
        QVERIFY(typedFound);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        const QString suffix = look.suffix();
        {
            // Each block ends its page before the next one opens, so no two pages are alive at
            // once.
            Page page(m_settings);
            page.open();
            test::saveWidgetPng(page.view.get(), u"upload-empty-"_s + suffix);
            page.view->acceptFile(QUrl::fromLocalFile(makeMp3(u"lecture-03.mp3"_s)), false);
            page.view->setEngine(TranscriptionEngine::cloud);
            page.view->setTranslate(true);
            // Lets the queued changes settle, so the picture shows the new options.
            QCoreApplication::processEvents();
            test::saveWidgetPng(page.view.get(), u"upload-pending-"_s + suffix);

            page.view->acceptFile(QUrl::fromLocalFile(makeLargeWav(u"seminar.wav"_s)), false);
            bool taken = false;
            connect(page.view.get(), &UploadView::copyProgressChanged, this, [&] {
                // Takes a single picture, at the first report of 40 percent or more. A change that
                // carries no progress value counts as 0 and is passed over.
                if (!taken && page.view->copyProgress().value_or(0) >= 0.4) {
                    taken = true;
                    // Lays the new progress row out without running the copy's later reports.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                    test::saveWidgetPng(page.view.get(), u"upload-importing-"_s + suffix);
                }
            });
            QVERIFY(page.startAndWait());
            // Fails when the copy ended without a report at or above 40 percent, as the importing
            // picture would then be missing.
            QVERIFY(taken);
        }
        {
            Page page(m_settings);
            page.router.paste = true;
            page.open();
            page.view->setPastedText(u"[00:01:43] Speaker 1: Welcome back. Today we look at eigenvalues.\n"
                                     u"[00:02:10] Speaker 2: Will this be on the exam?"_s);
            // Lets the mode control's highlight finish its slide to the paste segment.
            QTest::qWait(400);
            test::saveWidgetPng(page.view.get(), u"upload-paste-"_s + suffix);
        }
        {
            // Removed before the page is built, as in signedOutShowsOnlyThePlaceholder; the next
            // row's init() signs in again.
            KeychainStore::remove(KeychainStore::Key::accountSession);
            Page page(m_settings);
            page.open();
            test::saveWidgetPng(page.view.get(), u"upload-signed-out-"_s + suffix);
        }
    }

private:
    // Kept under its own type because advance() is needed, while the code under test reaches the
    // same object through Clock.
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<Settings> m_settings;
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it.
PELKO_TEST(UploadViewTest)

#include "tst_upload_view.moc"
