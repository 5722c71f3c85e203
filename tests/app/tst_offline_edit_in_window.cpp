// One account on two devices against a server that answers as the maker's does (an upload is stored at the time
// it arrived) and that fails for one device's session alone: an edit made on this device while it cannot sync,
// after the other device's edit of the same recording, is the later one. When this device can sync again it
// keeps its edit, uploads it with the time it was made, and the other device gets it too. Every edit is made as
// the user makes it, through the page's own widgets, so that the page's own save comes before the engine's. A
// change this device only pulled is not its edit: it never goes back up as one, and the other device's later
// change stands. Edits of the summary that both devices made to different paragraphs are both kept, and a
// recording's page open while a sync brings the other device's summary shows it and saves what is typed next
// together with it. This device is the program itself in the main window; the other device is the program's
// library, session and sync engine in a process of their own (support/sync_peer_main.cpp).
#include "account/account_store.h"
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "core/bilingual_text.h"
#include "core/clock.h"
#include "library/library_container.h"
#include "library/library_store.h"
#include "model/course_category.h"
#include "model/document/doc_block.h"
#include "model/document/summary_document.h"
#include "model/meeting_project.h"
#include "model/meeting_summary.h"
#include "model/route.h"
#include "model/source_kind.h"
#include "model/stable_hash.h"
#include "model/transcript_segment.h"
#include "model/translation_language.h"
#include "model/translation_segment.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "sync_peer_process.h"
#include "support/fake_server.h"
#include "support/fake_sync_service.h"
#include "signed_in_sync_fixture.h"
#include "support/hang_limit.h"
#include "support/test_environment.h"
#include "support/test_registry.h"
#include "sync/category_payload.h"
#include "sync/recording_payload.h"
#include "sync/sync_engine.h"
#include "sync/sync_payload_coder.h"
#include "ui/chat/ai_chat_toolbar_control.h"
#include "ui/chat/chat_panel_state.h"
#include "ui/detail/detail_title_bar.h"
#include "ui/detail/editable_title.h"
#include "ui/detail/project_detail_view.h"
#include "ui/editor/doc_text_view.h"
#include "ui/editor/summary_editor_view.h"
#include "ui/homepage/recording_card.h"
#include "ui/kit/styled_button.h"
#include "ui/notes/notes_panel_content.h"
#include "ui/notes/panel_mode_switch.h"
#include "ui/transcript/transcript_tools.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko::tst_offline_edit_in_window_detail {

constexpr auto kOtherDeviceToken = "tok-device-1";
constexpr auto kThisDeviceToken = "tok-device-2";

// The edits a user makes of a recording, each where the program offers it: the notes typed on the notes page of
// the side panel, the summary typed on the Summary tab, the translation shown with the Transcript tab's toggle,
// the folder picked from the recording card's menu (a finished recording's page offers no folder of its own).
enum class Edit : quint8 { notes, summary, translationShown, folder };

// What the other device wrote, and what is typed here: notes on both devices, and one paragraph of the summary.
constexpr auto kOtherDevicesNote = u"Ask about cofactors.";
constexpr auto kNoteTypedHere = u"Enzymes are not used up.";
constexpr auto kOtherDevicesFirstParagraph = u"Enzymes are proteins, mostly.";

QJsonObject jsonOf(const JsonObject &object)
{
    return QJsonDocument::fromJson(*encodeSyncPayload(JsonValue(object))).object();
}

SummaryDocument paragraphs(const QStringList &texts)
{
    SummaryDocument document;
    for (const QString &text : texts) {
        DocBlock block;
        block.runs = {DocRun{text}};
        document.blocks.push_back(block);
    }
    return document;
}

QStringList texts(const std::optional<SummaryDocument> &document)
{
    QStringList lines;
    if (document) {
        for (const DocBlock &block : document->blocks)
            lines.append(block.plainText());
    }
    return lines;
}

// The summary as it was before either device edited it, and the edits: the other device's of the last paragraph,
// this device's typed at the end of the first.
const QStringList &baseSummary()
{
    static const QStringList texts{u"Enzymes are proteins."_s, u"They lower the activation energy."_s,
                                   u"They are not used up."_s};
    return texts;
}
constexpr auto kOtherDevicesParagraph = u"They are not used up, and work again.";
constexpr auto kTypedHere = u" They fold into shapes.";

// The wire carries whole seconds.
Date wholeSecond(Date date)
{
    return Date::fromUnixSeconds(std::floor(date.timeIntervalSince1970()));
}

std::optional<SummaryDocument> decoded(const std::optional<QByteArray> &data)
{
    if (!data)
        return std::nullopt;
    MeetingProject reader(QString(), SourceKind::recording);
    reader.setSummaryDocData(data);
    return reader.summaryDocument();
}

} // namespace pelko::tst_offline_edit_in_window_detail

class OfflineEditInWindowTest : public QObject
{
    Q_OBJECT
    pelko::test::SignedInSyncFixture f;
    QPointer<pelko::MainWindow> m_window;

    pelko::LibraryStore &library() const { return f.library(); }

    // The other device does `command` and syncs; `shown` is what it then holds of the recording.
    void onOtherDevice(const QStringList &command, QJsonObject &shown)
    {
        using namespace pelko;
        test::runSyncPeer(test::TestEnvironment::instance().current() + u"/other-device"_s,
                          QStringList{f.user, QString::fromLatin1(tst_offline_edit_in_window_detail::kOtherDeviceToken)}
                              + command,
                          {}, shown);
    }

    // This device's work after each step of the clock: a sync it started is let run to its end.
    void advance(pelko::Milliseconds by)
    {
        f.clock->advance(by);
        QCoreApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!pelko::SyncEngine::shared().isSyncing(), pelko::test::kHangLimitMs);
    }

    // Requests this device sent to the sync service, from the `from`-th request on.
    QList<pelko::test::RecordedRequest> thisDevicesSyncRequests(qsizetype from = 0) const
    {
        QList<pelko::test::RecordedRequest> sent;
        const QList<pelko::test::RecordedRequest> all = f.server->requests();
        for (qsizetype at = from; at < all.size(); ++at) {
            if (all.at(at).path.startsWith(u"/v1/sync"_s)
                && all.at(at).header("authorization")
                       == "Bearer " + QByteArray(pelko::tst_offline_edit_in_window_detail::kThisDeviceToken))
                sent.append(all.at(at));
        }
        return sent;
    }

    // This device back online: the clock moves on, as the user waits, until it has uploaded the recording (or long
    // past any back-off). The upload's body; none when it never came.
    QJsonObject uploadOnceOnline(const QUuid &id)
    {
        // What it sent while cut off failed; only what it sends from now on arrives.
        const qsizetype from = f.server->requests().size();
        f.service->failingSessions.clear();
        const QString path = u"/v1/sync/items/recording/"_s + pelko::uuidText(id);
        for (int step = 0; step < 120; ++step) {
            for (const pelko::test::RecordedRequest &request : thisDevicesSyncRequests(from)) {
                if (request.method == "PUT" && request.path == path)
                    return request.json().toObject();
            }
            advance(pelko::Milliseconds(5000));
        }
        return {};
    }

    // The recording's page in the main window, once this device has pulled the recording.
    pelko::ProjectDetailView *openPulled(pelko::PelkoApp &app, const QUuid &id)
    {
        using namespace pelko;
        MainWindow *window = app.openMainWindow();
        m_window = window;
        [&] {
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QApplication::setActiveWindow(window);
            QTRY_VERIFY_WITH_TIMEOUT(library().project(id) && SyncEngine::shared().lastSyncedAt()
                                         && !SyncEngine::shared().isSyncing(),
                                     test::kHangLimitMs);
        }();
        if (QTest::currentTestFailed())
            return nullptr;
        app.router().navigate(Route::detail(id));
        ProjectDetailView *detail = nullptr;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT((detail = window->findChild<ProjectDetailView *>()) && detail->isVisible()
                                         && detail->project() && detail->project()->id() == id,
                                     test::kHangLimitMs);
        }();
        return detail;
    }

    // The rename as the user makes it: a click on the page's title, the new words typed over the selected old
    // ones, Return; then the clock moves on until this device has tried to sync it.
    void renameOnPage(pelko::ProjectDetailView &detail, const QString &title)
    {
        using namespace pelko;
        auto *field = [&]() -> QPlainTextEdit * {
            auto *shown = detail.titleBlock()->findChild<EditableTitle *>();
            if (!shown || !shown->isVisible())
                return nullptr;
            QTest::mouseClick(shown, Qt::LeftButton, {}, shown->rect().center());
            if (!shown->isEditing())
                return nullptr;
            f.clock->advance(Milliseconds(0));
            f.clock->advance(Milliseconds(50));
            return shown->findChild<QPlainTextEdit *>();
        }();
        QVERIFY(field && field->hasFocus());
        QCOMPARE(field->textCursor().selectedText(), detail.project()->title());
        const qsizetype before = f.server->requests().size();
        QTest::keyClicks(field, title);
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(detail.project()->title(), title);
        waitForAnotherTry(before);
    }

    // The user renames the recording on its page and the server refuses the upload (and the retry that follows
    // at once): the recording keeps the change time of that try.
    void firstRenameRefused(pelko::ProjectDetailView &detail)
    {
        using Route = pelko::test::FakeSyncService::Route;
        const int putsBefore = f.service->calls(Route::put);
        for (int call = 1; call <= 2; ++call)
            f.service->failAt(Route::put, putsBefore + call, pelko::test::FakeResponse::json(500, QJsonObject()));
        renameOnPage(detail, u"Enzymes, a first try"_s);
        if (QTest::currentTestFailed())
            return;
        for (int step = 0; step < 12 && f.service->calls(Route::put) < putsBefore + 2; ++step)
            advance(pelko::Milliseconds(5000));
        QVERIFY2(f.service->calls(Route::put) == putsBefore + 2, "this device did not try to upload its rename");
    }

    // The clock moves on until this device has tried to sync again since the `from`-th request.
    void waitForAnotherTry(qsizetype from)
    {
        for (int step = 0; step < 12 && thisDevicesSyncRequests(from).isEmpty(); ++step)
            advance(pelko::Milliseconds(5000));
        QVERIFY2(!thisDevicesSyncRequests(from).isEmpty(), "this device did not try to sync");
    }

    // Cut off: every request of this device to the sync service fails from now on, and it notices.
    void goOffline()
    {
        f.service->failingSessions.insert(
            QString::fromLatin1(pelko::tst_offline_edit_in_window_detail::kThisDeviceToken));
        waitForAnotherTry(f.server->requests().size());
    }

    // A recording stored on the server as the other device uploaded it, and two folders beside it.
    QUuid storeRecordingOnServer(const QList<QUuid> &folders, const QStringList &summary = {},
                                 const QString &title = QStringLiteral("Enzymes"))
    {
        using namespace pelko;
        for (const QUuid &folder : folders) {
            CategoryPayload category;
            category.name = folder == folders.first() ? u"Biology"_s : u"Chemistry"_s;
            category.createdAt = f.clock->now();
            category.sortIndex = folders.indexOf(folder);
            f.service->store(u"category"_s, uuidText(folder),
                             tst_offline_edit_in_window_detail::jsonOf(category.toJson()), f.clock->now());
        }
        MeetingProject made(title, SourceKind::recording);
        made.setIsAutoTitle(false);
        made.setStatusRaw(u"completed"_s);
        made.setCreatedAt(f.clock->now());
        made.setUpdatedAt(f.clock->now());
        made.setDurationSeconds(60);
        const QString line = u"Enzymes lower the energy a reaction needs."_s;
        made.setTranscript({TranscriptSegment{.id = 0, .start = 0.0, .end = 6.0, .text = line}});
        // Translated while it was recorded, the translation not shown.
        made.setTranslations({TranslationSegment{.segmentID = 0,
                                                 .language = TranslationLanguage(TranslationLanguage::zhHans).code(),
                                                 .text = u"酶降低反应所需的能量。"_s,
                                                 .sourceHash = fnv1aHash(line)}});
        if (!summary.isEmpty()) {
            MeetingSummary written;
            written.overview = summary.first();
            made.setSummary(written);
            made.setSummaryDocument(tst_offline_edit_in_window_detail::paragraphs(summary));
        }
        made.refreshSearchText();
        f.service->store(u"recording"_s, uuidText(made.id()),
                         tst_offline_edit_in_window_detail::jsonOf(RecordingPayload(made, false).toJson()),
                         f.clock->now());
        return made.id();
    }

    // The recording as the server holds it now.
    std::optional<pelko::RecordingPayload> onServer(const QUuid &id) const
    {
        const std::optional<pelko::test::FakeSyncService::Stored> stored =
            f.service->item(u"recording"_s, pelko::uuidText(id));
        if (!stored || !stored->data)
            return std::nullopt;
        const QJsonDocument json(stored->data->toObject());
        return pelko::RecordingPayload::fromJson(json.toJson(QJsonDocument::Compact));
    }

    // The summary editor's text on the recording's page, once it shows.
    pelko::DocTextView *summaryEditor(pelko::ProjectDetailView &detail)
    {
        pelko::DocTextView *view = nullptr;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT((view = detail.findChild<pelko::DocTextView *>()) && view->isVisible(),
                                     pelko::test::kHangLimitMs);
        }();
        return view;
    }
    // The user clicks just after the end of `paragraph` and types `typed`; the editor's own save follows.
    void typeAfter(pelko::DocTextView &view, const QString &paragraph, const QString &typed)
    {
        const int at = int(view.document()->toPlainText().indexOf(paragraph));
        QVERIFY2(at >= 0, qPrintable(view.document()->toPlainText()));
        QTextCursor end(view.document());
        end.setPosition(at + int(paragraph.size()));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect(end).center());
        QCOMPARE(view.textCursor().position(), end.position());
        QTest::keyClicks(&view, typed);
        advance(pelko::Milliseconds(1000));
    }
    // The clock moves on, as the user waits, until `done` holds (or long past any back-off).
    void waitUntil(const std::function<bool()> &done)
    {
        for (int step = 0; step < 120 && !done(); ++step)
            advance(pelko::Milliseconds(5000));
    }
    QStringList summaryOnServer(const QUuid &id) const
    {
        const std::optional<pelko::RecordingPayload> payload = onServer(id);
        return payload ? pelko::tst_offline_edit_in_window_detail::texts(
                             pelko::tst_offline_edit_in_window_detail::decoded(payload->summaryDoc))
                       : QStringList();
    }
    QStringList summaryHere(const QUuid &id) const
    {
        const pelko::MeetingProject *project = library().project(id);
        return project ? pelko::tst_offline_edit_in_window_detail::texts(project->summaryDocument()) : QStringList();
    }
    // The paragraphs the page's summary editor shows now.
    static QStringList summaryShown(const pelko::ProjectDetailView &detail)
    {
        const auto *view = detail.findChild<pelko::DocTextView *>();
        return view ? pelko::tst_offline_edit_in_window_detail::texts(view->currentDocument()) : QStringList();
    }

    static void click(QAbstractButton *button)
    {
        QVERIFY(button && button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // The user clicks at the end of the editor's text and types `typed`; then waits a second, in which the page's
    // own save runs.
    void typeAtTheEnd(pelko::DocTextView &view, const QString &typed)
    {
        QTextCursor end(view.document());
        end.movePosition(QTextCursor::End);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.cursorRect(end).center());
        QCOMPARE(view.textCursor().position(), end.position());
        QTest::keyClicks(&view, typed);
        advance(pelko::Milliseconds(1000));
    }

    // The notes page of the side panel, opened with the window toolbar's button and the panel's switch.
    pelko::NotesPanelContent *openNotesPage(QWidget &window)
    {
        using namespace pelko;
        auto *control = window.findChild<AIChatToolbarControl *>();
        [&] {
            QVERIFY(control);
            click(control->openButton());
            advance(Milliseconds(1000));
            QVERIFY(ChatPanelState::shared().isOpen());
            click(control->modeSwitch()->segment(ChatPanelState::Mode::notes));
            advance(Milliseconds(1000));
        }();
        NotesPanelContent *notes = nullptr;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT((notes = window.findChild<NotesPanelContent *>()) && notes->isVisible()
                                         && notes->editor() && notes->editor()->textView()->isVisible(),
                                     test::kHangLimitMs);
        }();
        return notes;
    }

    // The user opens the recording's card menu on Home with its "more" button and picks the folder named `folder`
    // from the menu's folders.
    void pickFolderFromTheCard(pelko::PelkoApp &app, const QUuid &id, const QString &folder)
    {
        using namespace pelko;
        app.router().navigate(Route::home());
        RecordingCard *card = nullptr;
        const auto shown = [&] {
            for (RecordingCard *each : m_window->findChildren<RecordingCard *>()) {
                if (each->isVisible() && each->project() && each->project()->id() == id)
                    return each;
            }
            return static_cast<RecordingCard *>(nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT((card = shown()), test::kHangLimitMs);
        QAbstractButton *more = nullptr;
        for (QAbstractButton *button : card->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->toolTip() == appLocalized(u"更多操作"_s))
                more = button;
        }
        QVERIFY(more);
        QTest::mousePress(more, Qt::LeftButton, {}, more->rect().center());
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QTest::mouseRelease(menu, Qt::LeftButton, {}, menu->mapFromGlobal(more->mapToGlobal(more->rect().center())));
        QAction *moveTo = nullptr;
        QAction *entry = nullptr;
        for (QAction *action : menu->actions()) {
            for (QAction *inner : action->menu() ? action->menu()->actions() : QList<QAction *>()) {
                if (inner->text() == folder) {
                    moveTo = action;
                    entry = inner;
                }
            }
        }
        QVERIFY2(entry, "the card's menu offers no such folder");
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(moveTo).center());
        QMenu *folders = moveTo->menu();
        QTRY_VERIFY(folders->isVisible());
        QTest::mouseClick(folders, Qt::LeftButton, {}, folders->actionGeometry(entry).center());
        QTRY_VERIFY(!menu->isVisible());
        advance(Milliseconds(1000));
    }

    // The user makes the edit through the widgets the program offers for it.
    void editAsTheUserDoes(pelko::tst_offline_edit_in_window_detail::Edit edit, pelko::PelkoApp &app,
                           pelko::ProjectDetailView &detail, const QString &folder)
    {
        using namespace pelko;
        using Edit = tst_offline_edit_in_window_detail::Edit;
        namespace d = tst_offline_edit_in_window_detail;
        switch (edit) {
        case Edit::notes: {
            NotesPanelContent *notes = openNotesPage(*m_window);
            QVERIFY(notes);
            typeAtTheEnd(*notes->editor()->textView(), QString::fromUtf16(d::kNoteTypedHere));
            break;
        }
        case Edit::summary: {
            DocTextView *view = summaryEditor(detail);
            QVERIFY(view);
            typeAfter(*view, d::baseSummary().first(), QString::fromUtf16(d::kTypedHere));
            break;
        }
        case Edit::translationShown: {
            click(detail.tabBar()->button(int(ProjectDetailView::Tab::transcript)));
            TranscriptTools *tools = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((tools = detail.findChild<TranscriptTools *>()) && tools->isVisible(),
                                     test::kHangLimitMs);
            click(tools->translationToggle());
            advance(Milliseconds(1000));
            break;
        }
        case Edit::folder:
            pickFolderFromTheCard(app, detail.project()->id(), folder);
            break;
        }
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(f.setUp(QString::fromLatin1(pelko::tst_offline_edit_in_window_detail::kThisDeviceToken)));
        f.service->stampsUploads = true;
    }
    void cleanup() { f.tearDown(); }

    // The road: this device renames the recording through the title of its page and the server refuses
    // the upload; then, cut off from sync, it waits while the other device renames the recording, and seven seconds
    // later renames it again. Back online, this device keeps its later title and uploads it with the time of that
    // rename (not the time the refused upload left behind), and the other device ends with it too.
    void aLaterRenameMadeOfflineWinsOnBothDevices()
    {
        using namespace pelko;
        const QUuid id = QUuid::createUuid();
        QJsonObject shown;
        onOtherDevice({u"create"_s, uuidText(id), u"Enzymes"_s}, shown);
        QCOMPARE(shown.value(u"title"_s).toString(), u"Enzymes"_s);

        PelkoApp app;
        QVERIFY(app.account().isSignedIn());
        ProjectDetailView *detail = openPulled(app, id);
        QVERIFY(detail);
        // A first rename here, whose upload the server refuses: the change time it leaves behind must not stand
        // for the later rename.
        firstRenameRefused(*detail);
        if (QTest::currentTestFailed())
            return;
        goOffline();
        advance(Milliseconds(7000));

        onOtherDevice({u"rename"_s, uuidText(id), u"Alpha from P1"_s}, shown);
        QCOMPARE(shown.value(u"title"_s).toString(), u"Alpha from P1"_s);
        QCOMPARE(onServer(id)->title, u"Alpha from P1"_s);
        advance(Milliseconds(7000));

        const Date renamedAt = f.clock->now();
        renameOnPage(*detail, u"Beta from P2 later"_s);
        if (QTest::currentTestFailed())
            return;
        auto *title = detail->titleBlock()->findChild<EditableTitle *>();
        QVERIFY(title);

        const QJsonObject upload = uploadOnceOnline(id);
        QVERIFY2(!upload.isEmpty(), qPrintable(u"this device sent no upload; its title is now “%1”"_s.arg(
                                                   library().project(id)->title())));
        const std::optional<Date> sentAt = readSyncPayloadDate(upload.value(u"modified_at"_s));
        QVERIFY(sentAt);
        QVERIFY2(*sentAt >= tst_offline_edit_in_window_detail::wholeSecond(renamedAt),
                 qPrintable(u"sent as modified %1 s before the rename"_s.arg(renamedAt.timeIntervalSince(*sentAt))));
        advance(Milliseconds(0));
        QCOMPARE(library().project(id)->title(), u"Beta from P2 later"_s);
        QCOMPARE(title->title(), u"Beta from P2 later"_s);
        QCOMPARE(onServer(id)->title, u"Beta from P2 later"_s);

        onOtherDevice({u"show"_s, uuidText(id)}, shown);
        QCOMPARE(shown.value(u"title"_s).toString(), u"Beta from P2 later"_s);
        m_window->close();
    }

    void aLaterEditMadeOfflineIsKept_data()
    {
        using Edit = pelko::tst_offline_edit_in_window_detail::Edit;
        QTest::addColumn<int>("editColumn");
        QTest::newRow("notes typed on the notes page") << int(Edit::notes);
        QTest::newRow("summary typed on its tab") << int(Edit::summary);
        QTest::newRow("translation shown with the transcript's toggle") << int(Edit::translationShown);
        QTest::newRow("folder picked from the card's menu") << int(Edit::folder);
    }

    // This device renames the recording and the server refuses the upload; then, cut off from sync, it waits
    // while the other device changes the recording (the same part where the part allows two different edits), and
    // seven seconds later the user edits it. Back online, the server and this device hold this device's edit,
    // uploaded with the time it was made (not the time the refused upload left behind).
    void aLaterEditMadeOfflineIsKept()
    {
        using namespace pelko;
        using namespace pelko::tst_offline_edit_in_window_detail;
        QFETCH(int, editColumn);
        const Edit edit = Edit(editColumn);
        const QList<QUuid> folders{QUuid::createUuid(), QUuid::createUuid()};
        const QStringList &base = baseSummary();
        const QUuid id = storeRecordingOnServer(folders, base);

        PelkoApp app;
        ProjectDetailView *detail = openPulled(app, id);
        QVERIFY(detail);
        QTRY_VERIFY_WITH_TIMEOUT(library().category(folders.last()), test::kHangLimitMs);
        firstRenameRefused(*detail);
        if (QTest::currentTestFailed())
            return;
        goOffline();

        // The other device's upload, stored as the server stores one: at the time it arrived.
        RecordingPayload theirs = *onServer(id);
        switch (edit) {
        case Edit::notes:
            theirs.notesDoc = paragraphs({QString::fromUtf16(kOtherDevicesNote)}).encoded();
            break;
        case Edit::summary:
            theirs.summaryDoc =
                paragraphs({QString::fromUtf16(kOtherDevicesFirstParagraph), base[1], base[2]}).encoded();
            break;
        case Edit::translationShown:
            theirs.title = u"Enzymes, renamed there"_s; // a switch has no second value to set there
            break;
        case Edit::folder:
            theirs.categoryID = folders.first();
            break;
        }
        f.service->store(u"recording"_s, uuidText(id), jsonOf(theirs.toJson()), f.clock->now());
        advance(Milliseconds(7000));

        const Date editedAt = f.clock->now();
        editAsTheUserDoes(edit, app, *detail, u"Chemistry"_s);
        if (QTest::currentTestFailed())
            return;

        const QJsonObject upload = uploadOnceOnline(id);
        QVERIFY2(!upload.isEmpty(), "this device sent no upload");
        const std::optional<Date> sentAt = readSyncPayloadDate(upload.value(u"modified_at"_s));
        QVERIFY(sentAt);
        QVERIFY2(*sentAt >= wholeSecond(editedAt),
                 qPrintable(u"sent as modified %1 s before the edit"_s.arg(editedAt.timeIntervalSince(*sentAt))));
        advance(Milliseconds(0));
        const RecordingPayload kept = *onServer(id);
        MeetingProject &here = *library().project(id);
        switch (edit) {
        case Edit::notes: {
            // Both devices' notes stay, the later last.
            const QStringList both{QString::fromUtf16(kOtherDevicesNote), QString::fromUtf16(kNoteTypedHere)};
            QCOMPARE(texts(here.notesDocument()), both);
            QCOMPARE(texts(decoded(kept.notesDoc)), both);
            const auto *notes = m_window->findChild<NotesPanelContent *>();
            QVERIFY(notes && notes->editor());
            QTRY_COMPARE(texts(notes->editor()->textView()->currentDocument()), both);
            break;
        }
        case Edit::summary: {
            // Both wrote the first paragraph: this device's, the later, stands, and what the other device added
            // to it follows.
            const QStringList mine{base[0] + QString::fromUtf16(kTypedHere), u", mostly."_s, base[1], base[2]};
            QCOMPARE(summaryHere(id), mine);
            QCOMPARE(summaryOnServer(id), mine);
            QTRY_COMPARE(summaryShown(*detail), mine);
            break;
        }
        case Edit::translationShown: {
            QVERIFY(here.translationEnabled());
            QVERIFY(kept.translationEnabled);
            const auto *tools = detail->findChild<TranscriptTools *>();
            QVERIFY(tools);
            QCOMPARE(tools->translationToggle()->accessibleDescription(), bilingualText(u"开"_s, u"On"_s));
            break;
        }
        case Edit::folder:
            QCOMPARE(here.categoryID(), std::optional(folders.last()));
            QCOMPARE(kept.categoryID, std::optional(folders.last()));
            break;
        }
        m_window->close();
    }

    void aChangeOnlyPulledHereIsNotSentBack_data()
    {
        QTest::addColumn<bool>("renameAnother");
        QTest::newRow("nothing edited here") << false;
        QTest::newRow("another recording renamed here") << true;
    }

    // The other device edits the recording's summary while the recording's page is open here; this device pulls
    // the edit and shows it, then edits nothing, or renames another recording on that one's page. What it pulled
    // is not its edit: it never uploads the recording, and the other device's next edit of it stands on the server
    // and on both devices.
    void aChangeOnlyPulledHereIsNotSentBack()
    {
        using namespace pelko;
        namespace d = tst_offline_edit_in_window_detail;
        QFETCH(bool, renameAnother);
        const QStringList &base = d::baseSummary();
        const QUuid id = storeRecordingOnServer({}, base);
        const QUuid another = storeRecordingOnServer({}, {}, u"Kinetics"_s);
        PelkoApp app;
        ProjectDetailView *detail = openPulled(app, id);
        QVERIFY(detail);
        QVERIFY(library().project(another));

        const QStringList there{base[0], base[1], QString::fromUtf16(d::kOtherDevicesParagraph)};
        QJsonObject shown;
        onOtherDevice(QStringList{u"summary"_s, uuidText(id)} + there, shown);
        waitUntil([&] { return summaryHere(id) == there; });
        QCOMPARE(summaryHere(id), there);
        QTRY_COMPARE(summaryShown(*detail), there);

        // This device's next sync, which would carry what it took for an edit of its own.
        if (renameAnother) {
            app.router().navigate(Route::detail(another));
            ProjectDetailView *page = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((page = m_window->findChild<ProjectDetailView *>()) && page->isVisible()
                                         && page->project() && page->project()->id() == another,
                                     test::kHangLimitMs);
            renameOnPage(*page, u"Kinetics of enzymes"_s);
            waitUntil([&] { return onServer(another)->title == u"Kinetics of enzymes"_s; });
            QCOMPARE(onServer(another)->title, u"Kinetics of enzymes"_s);
        } else {
            waitForAnotherTry(f.server->requests().size());
        }
        if (QTest::currentTestFailed())
            return;

        const QStringList later{base[0], u"They lower the energy a reaction needs."_s,
                                QString::fromUtf16(d::kOtherDevicesParagraph)};
        onOtherDevice(QStringList{u"summary"_s, uuidText(id)} + later, shown);
        QCOMPARE(shown.value(u"summary"_s).toVariant().toStringList(), later);
        waitUntil([&] { return summaryHere(id) == later; });
        QCOMPARE(summaryHere(id), later);
        QCOMPARE(summaryOnServer(id), later);
        onOtherDevice({u"show"_s, uuidText(id)}, shown);
        QCOMPARE(shown.value(u"summary"_s).toVariant().toStringList(), later);
        const QString path = u"/v1/sync/items/recording/"_s + uuidText(id);
        for (const test::RecordedRequest &request : thisDevicesSyncRequests())
            QVERIFY2(request.method != "PUT" || request.path != path, "this device uploaded the change it pulled");
        m_window->close();
    }

    // Both devices edit the recording's summary while this one cannot sync: the other device its last paragraph,
    // this device its first, typed on the recording's page. Back online, the server, both devices and the page
    // hold both edits.
    void summaryEditsOfTwoDevicesToOtherParagraphsAreBothKept()
    {
        using namespace pelko;
        namespace d = tst_offline_edit_in_window_detail;
        const QStringList &base = d::baseSummary();
        const QUuid id = storeRecordingOnServer({}, base);
        PelkoApp app;
        ProjectDetailView *detail = openPulled(app, id);
        QVERIFY(detail);
        DocTextView *view = summaryEditor(*detail);
        QVERIFY(view);
        QCOMPARE(summaryShown(*detail), base);
        goOffline();

        const QStringList there{base[0], base[1], QString::fromUtf16(d::kOtherDevicesParagraph)};
        QJsonObject shown;
        onOtherDevice(QStringList{u"summary"_s, uuidText(id)} + there, shown);
        QCOMPARE(shown.value(u"summary"_s).toVariant().toStringList(), there);
        QCOMPARE(summaryOnServer(id), there);
        advance(Milliseconds(7000));

        view = summaryEditor(*detail);
        QVERIFY(view);
        typeAfter(*view, base[0], QString::fromUtf16(d::kTypedHere));
        const QStringList both{base[0] + QString::fromUtf16(d::kTypedHere), base[1],
                               QString::fromUtf16(d::kOtherDevicesParagraph)};
        QCOMPARE(summaryHere(id), (QStringList{both[0], base[1], base[2]}));

        f.service->failingSessions.clear();
        waitUntil([&] { return summaryOnServer(id) == both; });
        QCOMPARE(summaryOnServer(id), both);
        QCOMPARE(summaryHere(id), both);
        QCOMPARE(summaryShown(*detail), both);
        onOtherDevice({u"show"_s, uuidText(id)}, shown);
        QCOMPARE(shown.value(u"summary"_s).toVariant().toStringList(), both);
        m_window->close();
    }

    // The recording's page is open on this device when a sync brings the other device's edit of its summary: the
    // page shows it, and what the user types next is saved and uploaded with it, not over it.
    void anOpenPageTakesTheSummarySyncBringsAndTypingKeepsIt()
    {
        using namespace pelko;
        namespace d = tst_offline_edit_in_window_detail;
        const QStringList &base = d::baseSummary();
        const QUuid id = storeRecordingOnServer({}, base);
        PelkoApp app;
        ProjectDetailView *detail = openPulled(app, id);
        QVERIFY(detail);
        DocTextView *view = summaryEditor(*detail);
        QVERIFY(view);

        const QStringList there{base[0], base[1], QString::fromUtf16(d::kOtherDevicesParagraph)};
        QJsonObject shown;
        onOtherDevice(QStringList{u"summary"_s, uuidText(id)} + there, shown);
        waitUntil([&] { return summaryHere(id) == there; });
        QCOMPARE(summaryHere(id), there);
        // What the user sees: the page holds the other device's paragraph.
        QTRY_COMPARE(summaryShown(*detail), there);
        view = summaryEditor(*detail);
        QVERIFY(view);
        QVERIFY(view->document()->toPlainText().contains(QString::fromUtf16(d::kOtherDevicesParagraph)));

        typeAfter(*view, base[0], QString::fromUtf16(d::kTypedHere));
        const QStringList both{base[0] + QString::fromUtf16(d::kTypedHere), base[1],
                               QString::fromUtf16(d::kOtherDevicesParagraph)};
        QCOMPARE(summaryHere(id), both);
        waitUntil([&] { return summaryOnServer(id) != there; });
        QCOMPARE(summaryOnServer(id), both);
        QCOMPARE(summaryShown(*detail), both);
        onOtherDevice({u"show"_s, uuidText(id)}, shown);
        QCOMPARE(shown.value(u"summary"_s).toVariant().toStringList(), both);
        m_window->close();
    }
};

PELKO_TEST(OfflineEditInWindowTest)
#include "tst_offline_edit_in_window.moc"
