// Text from the maker's server shown as it was written, in the main window: a library synced from the server whose
// recordings' titles, file name and reason for having no summary, summary, transcript, folder, event, review set and
// account name each hold markup (an image of a local file, then bold text) is looked at page by page: a recording's
// page and its tabs, Home, the folder, Today, Events, Review, the review set and the Bin, with the sidebar beside
// them. Every label, tooltip and text view that shows one of those texts shows its characters, angle brackets and
// all, rather than drawing it as rich text, and the picture the markup names is never opened.
#include "app/app_router.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/clock.h"
#include "core/date.h"
#include "core/stored_json.h"
#include "events/event_records.h"
#include "library/library_container.h"
#include "model/library_filter.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/route.h"
#include "model/source_kind.h"
#include "model/transcript_segment.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "review/review_set.h"
#include "review/review_store.h"
#include "support/animation_stepper.h"
#include "support/fake_server.h"
#include "support/fake_sync_service.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "sync/category_payload.h"
#include "sync/recording_payload.h"
#include "sync/sync_engine.h"
#include "sync/sync_payload_coder.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/editable_title.h"
#include "ui/detail/project_detail_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextFormat>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pelko::tst_plain_text_in_window_detail {

// The texts the server sends: a word of their own in bold, so a sighting names the text it is of even where a line
// is cut short, then a picture of a local file.
struct Hostile {
    QString probeUrl;

    QString operator()(const QString &word) const
    {
        return u"<b>%1</b><img src=\"%2\">"_s.arg(word, probeUrl);
    }
};

// What a text shows when it starts a hostile text drawn as written: the markup's first characters.
const QString kShownStart = u"<b>"_s;
const QString kProbeName = u"probe.png"_s;
const QStringList kWords{u"TITLE"_s,  u"FILE"_s, u"REASON"_s, u"LECTURE"_s, u"OVERVIEW"_s, u"POINT"_s,
                         u"TERM"_s,   u"SAID"_s, u"FOLDER"_s, u"EVENT"_s,   u"PLACE"_s,    u"SET"_s,
                         u"CARD"_s,   u"BINNED"_s, u"NAME"_s, u"TYPED"_s};

// Whether the text holds a hostile text, whole, cut or escaped.
bool holdsHostile(const QString &text)
{
    return text.contains(kProbeName) || text.contains(kShownStart) || text.contains(u"&lt;b&gt;"_s);
}

// The words of rich text, as Qt draws them.
QString richWords(const QString &html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

// What a label draws of its text: the text itself when drawn as plain text, the words of the document Qt makes of it
// otherwise.
QString labelShows(const QLabel *label)
{
    switch (label->textFormat()) {
    case Qt::PlainText:
        return label->text();
    case Qt::MarkdownText: {
        QTextDocument document;
        document.setMarkdown(label->text());
        return document.toPlainText();
    }
    case Qt::RichText:
        return richWords(label->text());
    case Qt::AutoText:
        break;
    }
    return Qt::mightBeRichText(label->text()) ? richWords(label->text()) : label->text();
}

// What a tooltip of `tip` shows: Qt draws it as rich text when it looks like markup.
QString toolTipShows(const QString &tip)
{
    return Qt::mightBeRichText(tip) ? richWords(tip) : tip;
}

// Whether the document holds a picture.
bool holdsImage(const QTextDocument *document)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                return true;
        }
    }
    return false;
}

QString describe(const QWidget *widget)
{
    QStringList chain;
    for (const QWidget *at = widget; at && chain.size() < 4; at = at->parentWidget())
        chain.append(QString::fromLatin1(at->metaObject()->className())
                     + (at->objectName().isEmpty() ? QString() : u"#"_s + at->objectName()));
    return chain.join(u" in "_s);
}

// What the windows on screen show of the hostile texts.
struct Sweep {
    // The words of hostile texts seen drawn as written.
    QSet<QString> seen;
    // Every place that draws one otherwise.
    QStringList faults;

    void look(const QWidget *widget, const QString &what, const QString &raw, const QString &shown)
    {
        if (!holdsHostile(raw))
            return;
        if (!shown.contains(kShownStart)) {
            faults.append(u"%1 of %2 shows “%3” for “%4”"_s.arg(what, describe(widget), shown, raw));
            return;
        }
        for (const QString &word : kWords) {
            if (shown.contains(u"<b>"_s + word + u"</b>"_s))
                seen.insert(word);
        }
    }

    void run()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            QList<QWidget *> widgets = window->findChildren<QWidget *>();
            widgets.prepend(window);
            for (QWidget *widget : std::as_const(widgets)) {
                if (!widget->isVisible())
                    continue;
                look(widget, u"the tooltip"_s, widget->toolTip(), toolTipShows(widget->toolTip()));
                if (auto *label = qobject_cast<QLabel *>(widget))
                    look(widget, u"the label"_s, label->text(), labelShows(label));
                const QTextDocument *document = nullptr;
                if (auto *edit = qobject_cast<QTextEdit *>(widget))
                    document = edit->document();
                else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
                    document = plain->document();
                if (document) {
                    // A text view holds what it draws: markup it took as rich text is gone from its words, which
                    // keep only the bold word, and its picture is in the document.
                    const QString text = document->toPlainText();
                    if (holdsImage(document))
                        faults.append(u"the text of %1 holds a picture"_s.arg(describe(widget)));
                    const bool holdsWord = std::any_of(kWords.cbegin(), kWords.cend(),
                                                       [&text](const QString &word) { return text.contains(word); });
                    look(widget, u"the text"_s, holdsWord ? kProbeName : text, text);
                }
            }
        }
    }
};

// Openings of one file, as the kernel reports them.
class OpenWatch
{
public:
    explicit OpenWatch(const QString &path) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool watching() const { return m_fd >= 0 && m_watch >= 0; }
    // The events since the last call.
    int events()
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return count;
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                ++count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd = -1;
    int m_watch = -1;
};

QJsonObject jsonOf(const JsonObject &object)
{
    return QJsonDocument::fromJson(*encodeSyncPayload(JsonValue(object))).object();
}

enum class Page : quint8 { detailSkipped, detailRenamed, detailSummary, detailTranscript, detailGlossary, home, folder,
                           today, events, review, reviewSet, bin };

} // namespace pelko::tst_plain_text_in_window_detail

class PlainTextInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;
    std::unique_ptr<pelko::test::FakeSyncService> m_service;
    std::shared_ptr<pelko::ManualClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_probe;
    QString m_user;
    QUuid m_skipped;
    QUuid m_summarized;
    QUuid m_folderID;
    QUuid m_setID;

    pelko::LibraryStore &library() const { return pelko::LibraryContainer::shared().container(m_user); }

    // The library as the server holds it: every text the pages show of it is hostile.
    void storeLibraryOnServer()
    {
        using namespace pelko;
        using namespace pelko::tst_plain_text_in_window_detail;
        const Hostile hostile{QUrl::fromLocalFile(m_probe).toString()};
        const Date now = m_clock->now();
        m_folderID = QUuid::createUuid();
        CategoryPayload folder;
        folder.name = hostile(u"FOLDER"_s);
        folder.createdAt = now;
        m_service->store(u"category"_s, uuidText(m_folderID), jsonOf(folder.toJson()), now);

        const auto upload = [&](MeetingProject &made) {
            made.setIsAutoTitle(false);
            made.setCreatedAt(now.addingTimeInterval(-3600));
            made.setUpdatedAt(now);
            made.setCategoryID(m_folderID);
            made.refreshSearchText();
            m_service->store(u"recording"_s, uuidText(made.id()), jsonOf(RecordingPayload(made, false).toJson()), now);
            return made.id();
        };
        MeetingProject skipped(hostile(u"TITLE"_s), SourceKind::audio);
        skipped.setSourceFileName(hostile(u"FILE"_s));
        skipped.setSummarySkipReason(hostile(u"REASON"_s));
        skipped.setStatusRaw(u"completed"_s);
        skipped.setDurationSeconds(60);
        m_skipped = upload(skipped);

        MeetingProject summarized(hostile(u"LECTURE"_s), SourceKind::recording);
        summarized.setStatusRaw(u"completed"_s);
        summarized.setDurationSeconds(120);
        summarized.setTranscript({TranscriptSegment{.id = 0, .start = 0.0, .end = 6.0, .text = hostile(u"SAID"_s)}});
        MeetingSummary summary;
        summary.overview = hostile(u"OVERVIEW"_s);
        summary.cardSummary = hostile(u"OVERVIEW"_s);
        TopicSection section;
        section.title = hostile(u"POINT"_s);
        section.keyPoints = {KeyPoint{hostile(u"POINT"_s), 0}};
        section.explanations = {hostile(u"POINT"_s)};
        summary.sections = {section};
        summary.terms = {GlossaryTerm{hostile(u"TERM"_s), hostile(u"TERM"_s), hostile(u"TERM"_s)}};
        summarized.setSummary(summary);
        m_summarized = upload(summarized);

        MeetingProject binned(hostile(u"BINNED"_s), SourceKind::recording);
        binned.setStatusRaw(u"completed"_s);
        binned.setDeletedAt(now.addingTimeInterval(-600));
        upload(binned);

        ManualEvent event;
        event.id = QUuid::createUuid();
        event.title = hostile(u"EVENT"_s);
        event.location = hostile(u"PLACE"_s);
        event.notes = hostile(u"PLACE"_s);
        event.date = now.addingTimeInterval(26 * 3600);
        event.hasTime = true;
        event.categoryID = m_folderID;
        m_service->store(u"manualevent"_s, uuidText(event.id), jsonOf(event.toJson(syncPayloadDateCoding())), now);

        ReviewSet set;
        m_setID = QUuid::createUuid();
        set.id = m_setID;
        set.title = hostile(u"SET"_s);
        set.kind = u"lecture"_s;
        set.recordingIDs = {uuidText(m_summarized)};
        set.categoryID = uuidText(m_folderID);
        set.createdAt = u"2026-05-01T09:00:00Z"_s;
        ReviewCard card;
        card.id = u"card-1"_s;
        card.front = hostile(u"CARD"_s);
        card.back = hostile(u"CARD"_s);
        set.cards = {card};
        ReviewQuestion question;
        question.id = u"question-1"_s;
        question.question = hostile(u"CARD"_s);
        question.choices = {hostile(u"CARD"_s), u"Two"_s};
        question.explanation = hostile(u"CARD"_s);
        set.questions = {question};
        m_service->store(u"reviewset"_s, uuidText(m_setID), set.toJson(), now);
    }

    // The window comes to rest as the user waits for it: the clock and the event loop move on, a step at a time,
    // until no motion below the window is left that ends by itself, and a few steps after that (a motion another's
    // end starts, the turn after a page's first frame). By then what the page shows is laid out and drawn, so a
    // picture one of its texts named would have been read.
    // The clock and the event loop move on in small steps until `done`; false when the hang limit passed first.
    bool stepUntil(const std::function<bool()> &done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > pelko::test::kHangLimitMs)
                return false;
            m_clock->advance(pelko::Milliseconds(10));
            QTest::qWait(1);
        }
        return true;
    }
    void settle(QWidget *window)
    {
        constexpr int kQuietSteps = 4;
        QElapsedTimer waited;
        waited.start();
        for (int quiet = 0; quiet < kQuietSteps && waited.elapsed() < pelko::test::kHangLimitMs;) {
            m_clock->advance(pelko::Milliseconds(50));
            QTest::qWait(5);
            quiet = pelko::test::endingAnimationRunning(window) ? 0 : quiet + 1;
        }
        QVERIFY2(!pelko::test::endingAnimationRunning(window), "the window never came to rest");
        window->repaint();
    }

private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        m_probe = m_folder->filePath(tst_plain_text_in_window_detail::kProbeName);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_probe));
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
        m_service = std::make_unique<test::FakeSyncService>(*m_server);
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
        m_user = u"ana-"_s + QUuid::createUuid().toString(QUuid::Id128);
        const QString name = tst_plain_text_in_window_detail::Hostile{QUrl::fromLocalFile(m_probe).toString()}(u"NAME"_s);
        const QJsonObject user{{u"id"_s, m_user},
                               {u"email"_s, u"ana@example.com"_s},
                               {u"display_name"_s, name},
                               {u"providers"_s, QJsonArray{u"email"_s}}};
        m_server->route("GET", u"/v1/me"_s, test::FakeResponse::json(200, user));
        QVERIFY(KeychainStore::save(QString::fromUtf8(QJsonDocument(QJsonObject{{u"session_token"_s, u"tok"_s},
                                                                                  {u"user"_s, user}})
                                                          .toJson(QJsonDocument::Compact)),
                                    KeychainStore::Key::accountSession));
        storeLibraryOnServer();
    }
    void cleanup()
    {
        using namespace pelko;
        KeychainStore::remove(KeychainStore::Key::accountSession);
        Clock::setShared(nullptr);
        qunsetenv(kAPIBaseURLVariable);
        m_service.reset();
        m_server.reset();
        m_folder.reset();
    }

    void serverTextIsShownAsWritten_data()
    {
        using Page = pelko::tst_plain_text_in_window_detail::Page;
        QTest::addColumn<int>("page");
        // The hostile texts the page shows through labels, tooltips or text views, by their words, besides the
        // sidebar's folder and account name; the rest of a page draws its texts itself.
        QTest::addColumn<QStringList>("words");
        QTest::newRow("recording without a summary")
            << int(Page::detailSkipped) << QStringList{u"TITLE"_s, u"FILE"_s, u"REASON"_s};
        // The user's own title, typed into the title of the recording's page.
        QTest::newRow("recording renamed") << int(Page::detailRenamed) << QStringList{u"TYPED"_s, u"FILE"_s};
        QTest::newRow("recording's summary")
            << int(Page::detailSummary) << QStringList{u"LECTURE"_s, u"OVERVIEW"_s, u"POINT"_s};
        QTest::newRow("recording's transcript") << int(Page::detailTranscript) << QStringList{u"LECTURE"_s};
        QTest::newRow("recording's glossary") << int(Page::detailGlossary) << QStringList{u"LECTURE"_s, u"TERM"_s};
        QTest::newRow("home") << int(Page::home) << QStringList{};
        QTest::newRow("folder") << int(Page::folder) << QStringList{};
        QTest::newRow("today") << int(Page::today) << QStringList{u"EVENT"_s, u"OVERVIEW"_s};
        QTest::newRow("events") << int(Page::events) << QStringList{u"EVENT"_s, u"PLACE"_s};
        QTest::newRow("review") << int(Page::review) << QStringList{};
        QTest::newRow("review set") << int(Page::reviewSet) << QStringList{u"SET"_s, u"CARD"_s};
        QTest::newRow("bin") << int(Page::bin) << QStringList{};
    }
    void serverTextIsShownAsWritten()
    {
        using namespace pelko;
        using namespace pelko::tst_plain_text_in_window_detail;
        QFETCH(int, page);
        QFETCH(QStringList, words);
        OpenWatch probe(m_probe);
        QVERIFY(probe.watching());

        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        window->resize(1240, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        QTRY_VERIFY_WITH_TIMEOUT(library().project(m_skipped) && library().project(m_summarized)
                                     && SyncEngine::shared().lastSyncedAt() && !SyncEngine::shared().isSyncing(),
                                 test::kHangLimitMs);
        QTRY_VERIFY_WITH_TIMEOUT(ReviewStore::current() && ReviewStore::current()->findSet(m_setID),
                                 test::kHangLimitMs);

        const auto openRecording = [&](const QUuid &id, std::optional<ProjectDetailView::Tab> tab) {
            app.router().navigate(Route::detail(id));
            ProjectDetailView *detail = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((detail = window->findChild<ProjectDetailView *>()) && detail->isVisible()
                                         && detail->project() && detail->project()->id() == id,
                                     test::kHangLimitMs);
            settle(window);
            if (!tab)
                return;
            QAbstractButton *button = detail->tabBar() ? detail->tabBar()->button(int(*tab)) : nullptr;
            QVERIFY(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            QTRY_COMPARE(detail->tab(), *tab);
        };
        switch (Page(page)) {
        case Page::detailSkipped:
            openRecording(m_skipped, std::nullopt);
            break;
        case Page::detailRenamed: {
            openRecording(m_skipped, std::nullopt);
            auto *title = window->findChild<EditableTitle *>();
            QVERIFY(title && title->isVisible());
            QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
            QVERIFY(title->isEditing());
            // The field takes the focus on a turn of the clock.
            QPlainTextEdit *field = nullptr;
            QVERIFY(stepUntil([&] { return (field = title->findChild<QPlainTextEdit *>()) && field->hasFocus(); }));
            // The click selected the old title: typing replaces it.
            QTest::keyClicks(field, Hostile{QUrl::fromLocalFile(m_probe).toString()}(u"TYPED"_s));
            QTest::keyClick(field, Qt::Key_Return);
            QTRY_VERIFY(!title->isEditing());
            QVERIFY(library().project(m_skipped)->title().startsWith(u"<b>TYPED</b>"_s));
            break;
        }
        case Page::detailSummary:
            openRecording(m_summarized, std::nullopt);
            break;
        case Page::detailTranscript:
            openRecording(m_summarized, ProjectDetailView::Tab::transcript);
            break;
        case Page::detailGlossary:
            openRecording(m_summarized, ProjectDetailView::Tab::glossary);
            break;
        case Page::home:
            app.router().setLibraryFilter(LibraryFilter::all());
            app.router().navigate(Route::home());
            break;
        case Page::folder:
            app.router().setLibraryFilter(LibraryFilter::category(m_folderID));
            app.router().navigate(Route::home());
            break;
        case Page::today:
            app.router().navigate(Route::today());
            break;
        case Page::events:
            app.router().navigate(Route::events());
            break;
        case Page::review:
            app.router().navigate(Route::review());
            break;
        case Page::reviewSet:
            app.router().navigate(Route::reviewSet(m_setID));
            break;
        case Page::bin:
            app.router().navigate(Route::trash());
            break;
        }
        QVERIFY(!QTest::currentTestFailed());
        settle(window);
        if (QTest::currentTestFailed())
            return;
        test::saveWidgetPng(window, u"plain_text_in_window-"_s + QString::fromLatin1(QTest::currentDataTag()));

        // Read before the sweep, which reads the texts' markup itself.
        const int opened = probe.events();
        Sweep sweep;
        sweep.run();
        QVERIFY2(opened == 0, qPrintable(u"the picture the markup names was opened (%1 events)"_s.arg(opened)));
        // Each on a line of its own: a failure message is cut short.
        for (const QString &fault : std::as_const(sweep.faults))
            qInfo().noquote() << "drawn as rich text:" << fault;
        QVERIFY2(sweep.faults.isEmpty(),
                 qPrintable(u"%1 places draw a server's text as rich text (listed above)"_s.arg(sweep.faults.size())));

        for (const QString &word : words + QStringList{u"FOLDER"_s, u"NAME"_s})
            QVERIFY2(sweep.seen.contains(word), qPrintable(u"“%1” is nowhere on the page as written"_s.arg(word)));
        window->close();
    }
};

PELKO_TEST(PlainTextInWindowTest)
#include "tst_plain_text_in_window.moc"
