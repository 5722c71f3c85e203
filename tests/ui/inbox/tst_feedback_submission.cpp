/*
 * Drives the feedback form against a fake server, covering how pictures get in from files and the
 * clipboard, what a press on Send posts, and how the screenshot strip is drawn. In the first two
 * test classes a Form starts the server, stores or removes a session, and then builds the account
 * store and the shown view on top of them. Tests act through the view, wait until loadingImages()
 * or sending() turns false, and then read the view, the stored draft or the recorded requests.
 * Settings, clock, language, keychain and clipboard are shared by the whole process, so init() and
 * cleanup() reset what their class relies on.
 */
#include "account/account_store.h"
#include "core/app_language.h"
#include "core/clock.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "platform/keychain_store.h"
#include "support/animation_stepper.h"
#include "support/fake_server.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/inbox/feedback_parts.h"
#include "ui/inbox/feedback_screenshots.h"
#include "ui/inbox/feedback_view.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSemaphore>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace feedback_submission_test {

// Milliseconds, an upper bound and not a delay: qWaitFor() returns as soon as its condition holds.
// Sends use the same limit as imports.
constexpr int kImportWait = 30000;

// The fill is what gives the picture defined content, since a QImage made from a size and a format
// starts with uninitialised pixels.
QImage solid(QColor color, QSize size = {300, 200})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Encodes in memory in whichever format is named, PNG by default; the clipboard test passes "TIFF"
// to get a second image type.
QByteArray png(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The file is closed, and so flushed, when it goes out of scope on return, so a caller can hand
// the path straight to an import.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// The colour in the middle of an attached image's preview.
QColor middle(const FeedbackImage &image)
{
    return image.preview.pixelColor(image.preview.width() / 2, image.preview.height() / 2);
}

// Compares channel by channel with a tolerance of 40, which leaves room for small shifts from
// re-encoding and still tells the test files apart. Hue 0 at value 230 is (230, 0, 0) and hue 30
// is about (230, 115, 0), so neighbours differ by about 115 in one channel.
bool near(QColor actual, QColor expected)
{
    return std::abs(actual.red() - expected.red()) < 40 && std::abs(actual.green() - expected.green()) < 40
        && std::abs(actual.blue() - expected.blue()) < 40;
}

// A form on the fake server's account API, signed in as U1 unless told otherwise.
struct Form {
    // The order matters: the server has to run before its base URL is used, and the session has to
    // be in the keychain before the account store is made. The signed-out branch removes the entry
    // so that a session left by another test cannot sign this form in.
    explicit Form(bool signedIn = true)
    {
        server.start();
        if (signedIn)
            KeychainStore::save(u"{\"user\":{\"id\":\"U1\",\"providers\":[]},\"session_token\":\"tok-1\"}"_s,
                                KeychainStore::Key::accountSession);
        else
            KeychainStore::remove(KeychainStore::Key::accountSession);
        account = std::make_unique<AccountStore>(server.baseUrl());
        // The callback captures this, so a Form has to stay at the address where it was built.
        view = std::make_unique<FeedbackView>(account.get(), [this] { ++closes; });
        // Showing is part of the setup: the Ctrl+V monitor is installed only while the view is
        // shown.
        view->show();
        QCoreApplication::processEvents();
    }
    // Replaces both texts from code rather than by key presses. The view treats that as an edit
    // and writes the draft at once, which the failure test relies on right after calling this.
    void fill(const QString &title, const QString &detail)
    {
        view->titleEdit()->setPlainText(title);
        view->detailEdit()->setPlainText(detail);
    }
    // Imports the files and waits for the run to end.
    bool import(const QStringList &paths)
    {
        view->importFiles(paths);
        // True means that loading ended, not that pictures were accepted; callers check images()
        // for that. False means the wait timed out.
        return QTest::qWaitFor([this] { return !view->loadingImages(); }, kImportWait);
    }
    // Also returns true when no send was started, so tests that care check sending() first or look
    // at the outcome afterwards.
    bool waitForSend()
    {
        return QTest::qWaitFor([this] { return !view->sending(); }, kImportWait);
    }
    // Gives an empty object while nothing has been posted, which avoids calling last() on an empty
    // list. Comparing one of its values with expected text then fails in the ordinary way.
    QJsonObject lastBody() const
    {
        const QList<test::RecordedRequest> posts = server.requests("POST", u"/v1/feedback"_s);
        return posts.isEmpty() ? QJsonObject() : posts.last().json().toObject();
    }

    // Declaration order is lifetime order: the view goes first, then the account it points to,
    // then the server that both were talking to.
    test::FakeServer server;
    std::unique_ptr<AccountStore> account;
    std::unique_ptr<FeedbackView> view;
    int closes = 0;
};

void setClipboard(const QList<std::pair<QString, QByteArray>> &formats, const QList<QUrl> &urls = {})
{
    // Not deleted here, because the clipboard takes ownership in setMimeData().
    auto *data = new QMimeData;
    if (!urls.isEmpty())
        data->setUrls(urls);
    // Formats are added in list order, and that order is part of the test: the form decides
    // between text and image by which comes first. URLs, when given, go in ahead of them.
    for (const auto &[format, bytes] : formats)
        data->setData(format, bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace feedback_submission_test

namespace fst = feedback_submission_test;

// Covers the ways a picture gets into the form or is refused: chosen files, the limit of ten,
// unusable files and the clipboard. The colour files are written once and shared, while each test
// function builds its own Form.
class FeedbackScreenshotImportTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Paths of the colour files. Index i holds hue i * 30, so an expected colour can be worked out
    // from a position in this list.
    QStringList m_colours;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Files of twelve distinct colours: an image's preview tells which file it came from.
        for (int i = 0; i < 12; ++i) {
            // The hues run from 0 to 330, which stays inside the range of 0 to 359 that fromHsv()
            // accepts.
            const QColor colour = QColor::fromHsv(i * 30, 255, 230);
            m_colours.append(fst::write(m_dir, u"c%1.png"_s.arg(i), fst::png(fst::solid(colour))));
        }
    }
    // Runs before every test function and every data row. New Settings keep a draft of one test
    // from being restored in the next, and the cleared clipboard keeps an old image from being
    // offered for pasting.
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        Clock::setShared(std::make_shared<ManualClock>());
        AppLanguage::applyLive(AppLanguage::en);
        QGuiApplication::clipboard()->clear();
    }
    // The Form is a local of the test function and is already destroyed here, so the shared clock
    // and language can be put back without a view still using them.
    void cleanup()
    {
        KeychainStore::remove(KeychainStore::Key::accountSession);
        AppLanguage::resetForTesting();
        Clock::setShared(nullptr);
    }

    // Identifies pictures by colour after the import and by id after the removal. That shows both
    // that the strip follows the order of the chosen files and that removing one leaves its
    // neighbours untouched.
    void importsKeepOrderAndRemovalKeepsTheRest()
    {
        fst::Form form;
        FeedbackView &view = *form.view;
        QVERIFY(form.import(m_colours.first(3)));
        QCOMPARE(view.images().size(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(fst::near(fst::middle(view.images().at(i)), QColor::fromHsv(i * 30, 255, 230)));
        QCOMPARE(view.screenshotSection()->counter()->plainText(), u"3/10"_s);
        QCOMPARE(view.screenshotSection()->tiles().size(), 3);
        // The second tile's remove button.
        const QUuid first = view.images().at(0).id;
        // The ids are copied before the click, since afterwards index 1 is a different picture:
        // the third one moves up from index 2.
        const QUuid third = view.images().at(2).id;
        view.screenshotSection()->tiles().at(1)->removeButton()->click();
        QCOMPARE(view.images().size(), 2);
        QCOMPARE(view.images().at(0).id, first);
        QCOMPARE(view.images().at(1).id, third);
        // The strip is checked apart from images(), because the tiles have to follow the view's
        // list.
        QCOMPARE(view.screenshotSection()->tiles().at(1)->id(), third);
        QCOMPARE(view.screenshotSection()->counter()->plainText(), u"2/10"_s);
        QVERIFY(view.screenshotSection()->addTile()->isVisible());
        QVERIFY(!view.error());
    }

    void onlyFreePlacesAreFilledAndTheAddTileGoesAtTen()
    {
        fst::Form form;
        FeedbackView &view = *form.view;
        QVERIFY(form.import(m_colours.first(9)));
        QCOMPARE(view.images().size(), 9);
        // Three chosen with one place left: only the first of them.
        QVERIFY(form.import(m_colours.mid(9, 3)));
        QCOMPARE(view.images().size(), 10);
        // Hue 270 belongs to file 9. File 10 would show hue 300 and file 11 hue 330, so this also
        // proves which of the three was taken.
        QVERIFY(fst::near(fst::middle(view.images().last()), QColor::fromHsv(9 * 30, 255, 230)));
        FeedbackScreenshotSection &section = *view.screenshotSection();
        QVERIFY(!section.addTile()->isVisible());
        QVERIFY(!section.loaderTile()->isVisible());
        QCOMPARE(section.counter()->plainText(), u"10/10"_s);
        // Files beyond the limit are dropped without a notice, unlike files that cannot be read as
        // pictures.
        QVERIFY(!view.error());
        // Full: Ctrl+V reaches the focused field, even with an image on the clipboard.
        fst::setClipboard({{u"image/png"_s, fst::png(fst::solid(Qt::red))}, {u"text/plain"_s, "pasted words"}});
        // False means the paste was not taken, and this is what lets the key press go on to the
        // title field, which then pastes the plain text.
        QVERIFY(!view.pasteImages());
        view.titleEdit()->setFocus();
        QTest::keyClick(view.titleEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(view.titleEdit()->toPlainText(), u"pasted words"_s);
        QVERIFY(!view.loadingImages());
        // One removed: the add tile is back.
        view.removeImage(view.images().at(4).id);
        // Removing through the view, without a tile's button, has to update the strip as well.
        QVERIFY(section.addTile()->isVisible());
        QCOMPARE(section.counter()->plainText(), u"9/10"_s);
    }

    void theLoaderTileStandsInWhileImporting()
    {
        fst::Form form;
        FeedbackView &view = *form.view;
        // The pool that prepares the pictures is held busy until the loader has been looked at: on a busy machine
        // a picture prepared before the import looks for it would end the import before anything is shown.
        QThreadPool &pool = *QThreadPool::globalInstance();
        // Each blocking task takes one permit, so the semaphore has to outlive them and receive as
        // many permits as tasks were started.
        QSemaphore release;
        const int held = pool.maxThreadCount();
        // One task for each thread the pool may use. With all of them waiting, the import's own
        // work stays in the queue.
        for (int i = 0; i < held; ++i)
            pool.start([&release] { release.acquire(); });
        view.importFiles(m_colours.first(2));
        // The three states are stored first and checked only after the release. A failing QVERIFY
        // returns from the function at once, and doing that here would leave pool threads waiting
        // on a semaphore that no longer exists.
        const bool loading = view.loadingImages();
        const bool loaderShown = view.screenshotSection()->loaderTile()->isVisible();
        const bool addShown = view.screenshotSection()->addTile()->isVisible();
        release.release(held);
        QVERIFY(loading);
        QVERIFY(loaderShown);
        QVERIFY(!addShown);
        QVERIFY(QTest::qWaitFor([&] { return !view.loadingImages(); }, fst::kImportWait));
        QVERIFY(!view.screenshotSection()->loaderTile()->isVisible());
        QVERIFY(view.screenshotSection()->addTile()->isVisible());
    }

    // The count of 2 stands for the text file and the oversized file; the good picture chosen
    // between them is not counted.
    void unusableImagesAreCountedInBothLanguages_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("notice");
        QTest::newRow("en") << false << u"2 images couldn’t be used. Try others."_s;
        QTest::newRow("zh") << true << u"有 2 张图片用不了，换一张试试。"_s;
    }
    void unusableImagesAreCountedInBothLanguages()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, notice);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        QTemporaryDir dir;
        // The name ends in .png but the content is text, so the extension alone must not be
        // enough.
        const QString text = fst::write(dir, u"notes.png"_s, "not a picture at all");
        const QString big = dir.filePath(u"big.png"_s);
        {
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Resizing reaches a length one byte over the limit without writing that much data.
            QVERIFY(file.resize(kFeedbackImageFileLimit + 1));
        }
        fst::Form form;
        // Set beforehand to show that the import's notice replaces an older message instead of
        // leaving it in place.
        form.view->setError(u"an earlier send error"_s);
        // The good file sits between the two bad ones, so a bad file must neither end the run nor
        // take the good one with it.
        QVERIFY(form.import({text, m_colours.at(0), big}));
        QCOMPARE(form.view->images().size(), 1);
        QCOMPARE(form.view->error(), notice);
        // A run without unusable images puts the notice behind the user: the line goes.
        QVERIFY(form.import({m_colours.at(1)}));
        // On failure the second argument prints the message that was left standing.
        QVERIFY2(!form.view->error(), qPrintable(form.view->error().value_or(QString())));
    }

    void clipboardDecidesWhatCtrlVDoes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("file that is no image") << u"pdf"_s;
        QTest::newRow("text before image") << u"textFirst"_s;
        QTest::newRow("image before text") << u"imageFirst"_s;
        QTest::newRow("tiff and png") << u"tiffAndPng"_s;
        QTest::newRow("image file") << u"imageFile"_s;
    }
    // Builds one clipboard per kind and checks two entrances against the same decision: the add
    // tile's Paste action and Ctrl+V in the title field. Either both treat the clipboard as a
    // picture, or the key press ends up as text in the field.
    void clipboardDecidesWhatCtrlVDoes()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QByteArray red = fst::png(fst::solid(Qt::red));
        const QByteArray blueTiff = fst::png(fst::solid(Qt::blue), "TIFF");
        // Whether this clipboard counts as a picture. The defaults describe the cases that import
        // the red PNG, and the branches change what differs.
        bool imports = true;
        QColor expected = Qt::red;
        if (kind == u"pdf") {
            const QString pdf = fst::write(dir, u"paper.pdf"_s, "%PDF-1.4\n%%EOF\n");
            fst::setClipboard({{u"text/plain"_s, "paper.pdf"}}, {QUrl::fromLocalFile(pdf)});
            imports = false;
        } else if (kind == u"textFirst") {
            // Text formats come before the PNG, so the text wins and the picture is ignored.
            fst::setClipboard({{u"text/html"_s, "<b>pasted words</b>"}, {u"text/plain"_s, "pasted words"},
                               {u"image/png"_s, red}});
            imports = false;
        } else if (kind == u"imageFirst") {
            // The same kinds of content the other way round: the picture comes first and is
            // imported.
            fst::setClipboard({{u"image/png"_s, red}, {u"text/plain"_s, "pasted words"}});
        } else if (kind == u"tiffAndPng") {
            // Blue is the TIFF and red the PNG, so the colour tells which was used. Red is
            // expected, although the TIFF was added first.
            fst::setClipboard({{u"image/tiff"_s, blueTiff}, {u"image/png"_s, red}});
        } else {
            const QString file = fst::write(dir, u"shot.png"_s, fst::png(fst::solid(Qt::green)));
            // The file name is on the clipboard as text too; the picture behind the URL has to win
            // over it.
            fst::setClipboard({{u"text/plain"_s, "shot.png"}}, {QUrl::fromLocalFile(file)});
            expected = Qt::green;
        }
        fst::Form form;
        FeedbackView &view = *form.view;
        FeedbackAddTile *add = view.screenshotSection()->addTile();
        // Brings the menu up to date without opening it. The Paste action's enabled state is read
        // after this call.
        add->prepareMenu();
        QCOMPARE(add->pasteAction()->isEnabled(), imports);
        view.titleEdit()->setFocus();
        QTest::keyClick(view.titleEdit(), Qt::Key_V, Qt::ControlModifier);
        if (!imports) {
            QVERIFY(!view.loadingImages());
            // Checks just that something was typed in, because what the field makes of a file URL
            // and its name is not the point here.
            QVERIFY(!view.titleEdit()->toPlainText().isEmpty());
            QVERIFY(view.images().isEmpty());
            return;
        }
        // Consumed: nothing reached the field.
        QVERIFY(view.titleEdit()->toPlainText().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return !view.loadingImages(); }, fst::kImportWait));
        QCOMPARE(view.images().size(), 1);
        QVERIFY(fst::near(fst::middle(view.images().first()), expected));
    }

    // The monitor follows the view's visibility in both directions, so a hidden form does not take
    // key presses meant for other widgets.
    void ctrlVIsOnlyWatchedWhileTheFormIsShown()
    {
        fst::Form form;
        QVERIFY(form.view->pasteMonitorInstalled());
        form.view->hide();
        QVERIFY(!form.view->pasteMonitorInstalled());
        form.view->show();
        QVERIFY(form.view->pasteMonitorInstalled());
        // Other modifiers, or the key without Ctrl, are left alone.
        fst::setClipboard({{u"image/png"_s, fst::png(fst::solid(Qt::red))}});
        // The events go straight to the handler, without focus or delivery. An importable image is
        // on the clipboard, so a refusal can come only from the modifiers.
        QKeyEvent withShift(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!form.view->handlePasteKey(&withShift));
        QKeyEvent plain(QEvent::KeyPress, Qt::Key_V, Qt::NoModifier, u"v"_s);
        QVERIFY(!form.view->handlePasteKey(&plain));
        QKeyEvent meta(QEvent::KeyPress, Qt::Key_V, Qt::MetaModifier);
        QVERIFY(!form.view->handlePasteKey(&meta));
        QVERIFY(!form.view->loadingImages());
    }
};

// Follows a report from the filled form to the request and back. The server's reply is set by
// route before a send, and the recorded request, the view's state and the stored draft are
// compared afterwards.
class FeedbackSubmissionTest : public QObject
{
    Q_OBJECT

    static QString validDetail() { return u"  Typing in Notes lags by a second.  \n"_s; }

private Q_SLOTS:
    // Drafts live in Settings under the owner's id, and the signed-in forms here share the owner
    // U1. Without new Settings, one test's draft would turn up in the next form.
    void init()
    {
        Settings::setStandard(std::make_shared<Settings>());
        Clock::setShared(std::make_shared<ManualClock>());
        AppLanguage::applyLive(AppLanguage::en);
    }
    void cleanup()
    {
        KeychainStore::remove(KeychainStore::Key::accountSession);
        AppLanguage::resetForTesting();
        Clock::setShared(nullptr);
    }

    void refusedPressesSendNothing_data()
    {
        QTest::addColumn<QString>("title");
        // Trimmed before it is counted: "ab" has 2 characters and the minimum is 3.
        QTest::newRow("two characters") << u"  ab \n"_s;
        // One more than the limit of 160.
        QTest::newRow("161 characters") << QString(161, u'x');
    }
    void refusedPressesSendNothing()
    {
        QFETCH(QString, title);
        fst::Form form;
        // The route would accept the report, so an empty request list can come only from the form
        // holding it back.
        form.server.route("POST", u"/v1/feedback"_s, test::FakeResponse::json(200, QJsonObject{}));
        form.fill(title, validDetail());
        QVERIFY(!form.view->canSend());
        // The button has to be enabled although canSend() is false, since click() does nothing on
        // a disabled button. The press is what brings up the message and the red hint.
        form.view->sendButton()->click();
        QCOMPARE(form.view->error(), u"Just add a few more words where it’s marked in red, then send."_s);
        QVERIFY(form.view->titleHint()->hint()->red);
        QVERIFY(!form.view->sending());
        // Gives a wrongly sent request time to reach the server before its list is read.
        QTest::qWait(50);
        QVERIFY(form.server.requests().isEmpty());
    }

    // The texts are valid, so the session is the one thing lacking. Unlike a text of the wrong
    // length, that disables the button itself.
    void signedOutCannotSend()
    {
        fst::Form form(false);
        form.fill(u"Typing lags"_s, validDetail());
        QVERIFY(!form.view->canSend());
        QVERIFY(!form.view->sendButton()->isEnabled());
    }

    void bodyHoldsTheReportAndNothingAboutTheUser()
    {
        fst::Form form;
        form.server.route("POST", u"/v1/feedback"_s, test::FakeResponse::json(200, QJsonObject{{u"ok"_s, true}}));
        form.view->setCategory(FeedbackCategory::feature);
        const QString screen = feedbackScreenTitles().at(3);
        form.view->setScreen(screen);
        form.fill(u"  Bookmarks while recording \n"_s, validDetail());
        // Filled on purpose although the category is a feature: the list of keys below shows that
        // reproduction details are left out for it.
        form.view->stepsEdit()->setPlainText(u"1. Open"_s);
        form.view->actualEdit()->setPlainText(u"Nothing"_s);
        form.view->send();
        QVERIFY(form.waitForSend());
        const QJsonObject body = form.lastBody();
        QCOMPARE(body.value(u"category"_s).toString(), u"feature"_s);
        QCOMPARE(body.value(u"title"_s).toString(), u"Bookmarks while recording"_s);
        QCOMPARE(body.value(u"description"_s).toString(), u"Typing in Notes lags by a second."_s);
        QCOMPARE(body.value(u"screen"_s).toString(), screen);
        QCOMPARE(body.value(u"platform"_s).toString(), u"linux"_s);
        QCOMPARE(body.value(u"app_version"_s).toString(), feedbackAppVersion());
        QCOMPARE(body.value(u"os_version"_s).toString(), feedbackOSVersion());
        // Comparing the complete set of keys makes an added field fail this test, not just a lost
        // one. Both lists are in alphabetical order because the comparison depends on order.
        QStringList keys = body.keys();
        keys.sort();
        QCOMPARE(keys, (QStringList{u"app_version"_s, u"category"_s, u"description"_s, u"os_version"_s,
                                    u"platform"_s, u"screen"_s, u"title"_s}));
        // The session travels as the shared request's bearer token, not in the body.
        QCOMPARE(form.server.requests("POST", u"/v1/feedback"_s).last().header("Authorization"),
                 QByteArray("Bearer tok-1"));
        QVERIFY(form.view->sent());
    }

    void reproductionDetailsOfAProblem_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QJsonObject>("sent");
        // Padded to show that trimming comes before cutting. Trimmed first, 5000 letters are cut
        // to 4000; cut first, two spaces and 3998 letters would remain, and trimming would leave
        // 3998.
        const QString long5000 = u"  "_s + QString(5000, u's') + u"  "_s;
        // Blank steps and an empty actual result are left out of the body, while the filled field
        // is sent trimmed.
        QTest::newRow("blank steps") << u"  \n \t"_s << u" It should save "_s << QString()
                                     << QJsonObject{{u"expected"_s, u"It should save"_s}};
        // The emoji takes two UTF-16 units, so 2001 of them are 4002 units. Keeping 2000 emoji, or
        // 4000 units, shows that the limit counts visible characters and that no pair is split.
        QTest::newRow("cut to limits")
            << long5000 << QString(2100, u'e') << u"😀"_s.repeated(2001)
            << QJsonObject{{u"steps"_s, QString(4000, u's')},
                           {u"expected"_s, QString(2000, u'e')},
                           {u"actual"_s, u"😀"_s.repeated(2000)}};
    }
    void reproductionDetailsOfAProblem()
    {
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        QFETCH(QString, actual);
        QFETCH(QJsonObject, sent);
        fst::Form form;
        form.server.route("POST", u"/v1/feedback"_s, test::FakeResponse::json(200, QJsonObject{}));
        form.fill(u"Typing lags"_s, validDetail());
        form.view->stepsEdit()->setPlainText(steps);
        form.view->expectedEdit()->setPlainText(expected);
        form.view->actualEdit()->setPlainText(actual);
        form.view->send();
        QVERIFY(form.waitForSend());
        const QJsonObject body = form.lastBody();
        // A key absent from both objects gives an undefined value on both sides and compares
        // equal. An empty string sent in its place would not, so this tells "left out" from "sent
        // empty".
        for (const QString &key : {u"steps"_s, u"expected"_s, u"actual"_s})
            QCOMPARE(body.value(key), sent.value(key));
    }

    void screenshotsGoInStripOrder()
    {
        QTemporaryDir dir;
        QStringList files;
        // QColor::name() gives text such as "#ff0000"; mid(1) drops the "#" for the file name.
        for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
            files.append(fst::write(dir, colour.name().mid(1) + u".png"_s, fst::png(fst::solid(colour))));
        fst::Form form;
        // The failing reply keeps the form open with its report, so the same form can send twice:
        // first without pictures, then with them.
        form.server.route("POST", u"/v1/feedback"_s, test::FakeResponse::json(500, QJsonObject{}));
        form.fill(u"Typing lags"_s, validDetail());
        form.view->send();
        QVERIFY(form.waitForSend());
        QVERIFY(!form.lastBody().contains(u"images_base64"_s));
        QVERIFY(!form.lastBody().contains(u"image_base64"_s));

        QVERIFY(form.import(files));
        form.view->send();
        QVERIFY(form.waitForSend());
        const QJsonObject body = form.lastBody();
        const QJsonArray images = body.value(u"images_base64"_s).toArray();
        QCOMPARE(images.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QByteArray jpeg = QByteArray::fromBase64(images.at(i).toString().toLatin1());
            QCOMPARE(jpeg, form.view->images().at(i).jpeg);
            // fromBase64() skips characters it does not know, so decoding alone would accept line
            // breaks. Encoding again and comparing the text rules them out.
            QCOMPARE(images.at(i).toString(), QString::fromLatin1(jpeg.toBase64()));
        }
        // The first picture is sent a second time under the singular key, next to the list.
        QCOMPARE(body.value(u"image_base64"_s), images.first());
    }

    // The expected error travels as an int, and -1 marks a reply that counts as success.
    void failuresShowTheirTextAndKeepTheReport_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("error");
        QTest::newRow("429") << 429 << QJsonObject{} << int(AccountError::rateLimited);
        QTest::newRow("401") << 401 << QJsonObject{} << int(AccountError::unauthorized);
        QTest::newRow("500") << 500 << QJsonObject{} << int(AccountError::serverUnavailable);
        // The status alone does not decide this case; the code inside the error object picks
        // accountBanned.
        QTest::newRow("banned") << 403 << QJsonObject{{u"error"_s, QJsonObject{{u"code"_s, u"account_banned"_s}}}}
                                << int(AccountError::accountBanned);
        // An unexpected body does not turn a 200 into a failure.
        QTest::newRow("garbage 200 is success") << 200 << QJsonObject{{u"nonsense"_s, 1}} << -1;
    }
    void failuresShowTheirTextAndKeepTheReport()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(int, error);
        fst::Form form;
        // The row's reply answers the first send and the plain 200 the second, so one form can
        // fail and then succeed.
        form.server.routeSequence("POST", u"/v1/feedback"_s,
                                  {test::FakeResponse::json(status, reply), test::FakeResponse::json(200, QJsonObject{})});
        form.fill(u"Typing lags"_s, validDetail());
        QVERIFY(!Settings::standard().bytesValue(u"feedback.draft.U1"_s).value_or(QByteArray()).isEmpty());
        form.view->send();
        // The state changes inside send() itself, before the event loop runs, so waitForSend()
        // cannot mistake a send that has not begun for one that is over.
        QVERIFY(form.view->sending());
        QVERIFY(form.waitForSend());
        if (error < 0) {
            QVERIFY(form.view->sent());
            return;
        }
        // The expected text comes from the view's own mapping, so this checks which error was
        // recognised and not its wording.
        const QString text = form.view->sendErrorText(AccountError(AccountError::Case(error)));
        QCOMPARE(form.view->error(), text);
        QVERIFY(!form.view->sent());
        QCOMPARE(form.view->titleEdit()->toPlainText(), u"Typing lags"_s);
        QVERIFY(!Settings::standard().bytesValue(u"feedback.draft.U1"_s).value_or(QByteArray()).isEmpty());
        QCOMPARE(form.view->sendLabel()->plainText(), u"Try Again"_s);
        // The next accepted press clears the line before its request, and its success ends the draft.
        form.view->send();
        QVERIFY(!form.view->error());
        QVERIFY(form.view->sending());
        QVERIFY(form.waitForSend());
        QVERIFY(form.view->sent());
        QVERIFY(!Settings::standard().contains(u"feedback.draft.U1"_s));
        // The thank-you page has to be the current page of the stack that holds the form page, not
        // merely be marked as sent.
        QCOMPARE(static_cast<QStackedLayout *>(form.view->formPage()->parentWidget()->layout())->currentWidget(),
                 form.view->thankYouPage());
    }

    void closingDuringASendKeepsTheDraftUntilItSucceeds()
    {
        fst::Form form;
        // The server keeps this reply back until release(), which lets the form be closed while
        // the request is surely under way.
        const auto held = test::HeldReply::make();
        form.server.route("POST", u"/v1/feedback"_s, test::FakeResponse::heldBy(held));
        form.fill(u"Typing lags"_s, validDetail());
        form.view->send();
        QVERIFY(form.server.waitForRequests(1));
        // The outcome is still open at this point, so the draft has to survive the close.
        form.view->closeKeepingDraft();
        QCOMPARE(form.closes, 1);
        QVERIFY(!Settings::standard().bytesValue(u"feedback.draft.U1"_s).value_or(QByteArray()).isEmpty());
        // The view is gone before the reply arrives, while the account store lives on in the Form.
        // Removing the draft after a success must therefore not depend on the view.
        form.view.reset();
        held->release(test::FakeResponse::json(200, QJsonObject{}));
        QVERIFY(QTest::qWaitFor([] { return !Settings::standard().contains(u"feedback.draft.U1"_s); }, 10000));
    }

    // The form was filled while signed in, so canSend() has to follow the account's present state
    // and not what it was when the form opened.
    void sessionGoneBeforeTheCall()
    {
        fst::Form form;
        form.fill(u"Typing lags"_s, validDetail());
        form.account->signOut();
        QVERIFY(!form.view->canSend());
    }
};

// Saves pictures of the screenshot strip for each look and language row. It has no checks of its
// own and uses neither a server nor a Form.
class FeedbackScreenshotPicturesTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        Clock::setShared(m_clock);
    }
    // Puts language and theme back, so that one row's look does not carry over into the next test.
    void cleanup()
    {
        AppLanguage::resetForTesting();
        ThemeStore::shared().resetToDefault();
        Clock::setShared(nullptr);
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        // Created before the widgets and kept to the end of the function; its suffix tells the
        // saved files of the rows apart.
        kit_test::RowLook look;
        QList<FeedbackImage> images;
        for (int i = 0; i < 10; ++i) {
            // Even numbers are upright and odd ones wide, so the strip shows how tiles deal with
            // both shapes.
            QImage picture(i % 2 ? QSize(400, 240) : QSize(240, 400), QImage::Format_RGB32);
            QPainter painter(&picture);
            QLinearGradient gradient(0, 0, picture.width(), picture.height());
            gradient.setColorAt(0, QColor::fromHsv(i * 36, 160, 240));
            gradient.setColorAt(1, QColor::fromHsv(i * 36 + 60, 200, 120));
            painter.fillRect(picture.rect(), gradient);
            // Painting has to be finished before the image is encoded.
            painter.end();
            images.append(*FeedbackImage::prepare(fst::png(picture)));
        }
        // An empty strip, a partly filled one and a full one.
        for (const int count : {0, 3, 10}) {
            for (const bool loading : {false, true}) {
                // The loading state is pictured only for three images, which makes four pictures
                // for each row.
                if (loading && count != 3)
                    continue;
                QWidget holder;
                holder.setAutoFillBackground(true);
                QPalette palette = holder.palette();
                palette.setColor(QPalette::Window, themeWindowBackground().color());
                holder.setPalette(palette);
                // The layout belongs to the holder and hands it the section, so both are deleted
                // with it at the end of the pass.
                auto *layout = new QVBoxLayout(&holder);
                layout->setContentsMargins(24, 16, 24, 16);
                auto *section = new FeedbackScreenshotSection;
                layout->addWidget(section);
                holder.setFixedWidth(560);
                section->setImages(images.first(count), false);
                section->setLoading(loading);
                holder.show();
                // The loader moves on the clock: well into its turn.
                m_clock->advance(Milliseconds(700));
                QCoreApplication::processEvents();
                // With three images and loading on, the name begins with
                // "feedback-strip-3-loading-", followed by the row's suffix.
                test::saveWidgetPng(&holder, u"feedback-strip-%1%2-%3"_s.arg(count).arg(loading ? u"-loading"_s : QString(),
                                                                                     look.suffix()));
            }
        }
    }
};

PELKO_TEST(FeedbackScreenshotImportTest)
PELKO_TEST(FeedbackSubmissionTest)
PELKO_TEST(FeedbackScreenshotPicturesTest)

} // namespace pelko

#include "tst_feedback_submission.moc"
