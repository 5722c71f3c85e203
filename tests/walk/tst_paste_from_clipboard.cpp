// The upload page's "Paste from Clipboard" as a signed-in user clicks it in the main window: a clipboard with text
// puts that text in the editor, and one without text says so in the toast, so the click never goes unanswered.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "model/route.h"
#include "support/test_registry.h"
#include "ui/kit/snackbar_host.h"
#include "ui/kit/styled_button.h"
#include "ui/live/live_segmented.h"
#include "ui/upload/paste_panel.h"
#include "ui/upload/upload_view.h"
#include "walk/walk_window.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_paste_from_clipboard_detail {

// Finds the first descendant of type T that is on screen, at any depth. `isVisible()` is also
// false when an ancestor is hidden, so a widget on a page not showing is passed over. A null
// `within` gives null, as does finding no match, so callers check the result once.
template <typename T>
T *shown(QWidget *within)
{
    if (!within)
        return nullptr;
    for (T *candidate : within->findChildren<T *>()) {
        if (candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

} // namespace pelko::tst_paste_from_clipboard_detail

class PasteFromClipboardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The `editor` column does double duty: in the "text" row it is both what goes on the
    // clipboard and what the editor must then hold. An empty `toast` means that no toast may show.
    void answersEveryClick_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("toast");
        // What the clipboard holds: "text", "nothing" or "image" (a picture without text).
        QTest::newRow("text") << u"text"_s << u"Notes from the lecture on optics."_s << QString();
        QTest::newRow("nothing") << u"nothing"_s << QString() << u"The clipboard holds no text"_s;
        QTest::newRow("image only") << u"image"_s << QString() << u"The clipboard holds no text"_s;
    }

    void answersEveryClick()
    {
        using namespace pelko;
        using namespace pelko::test;
        using namespace pelko::tst_paste_from_clipboard_detail;
        QFETCH(QString, held);
        QFETCH(QString, editor);
        QFETCH(QString, toast);
        WalkWindow walk(WalkAccount::signedIn, Look{});
        walk.start();
        // A failed check inside `start()` returns only from `start()`, so the test has to stop
        // itself here.
        QVERIFY(!QTest::currentTestFailed());
        walk.app().router().navigate(Route::upload());
        walk.settleAtRest();
        auto *modes = shown<LiveSegmented>(walk.root()->page());
        QVERIFY(modes);
        // `indexOf` gives -1 for a title that is not among the segments, so the index is checked
        // before `segmentRect` uses it.
        const int paste = int(modes->items().indexOf(UploadView::modeTitle(UploadView::Mode::paste)));
        QVERIFY(paste >= 0);
        QTest::mouseClick(modes, Qt::LeftButton, {}, modes->segmentRect(paste).center().toPoint());
        walk.settleAtRest();
        auto *panel = shown<PastePanel>(walk.root()->page());
        QVERIFY(panel);

        QClipboard *clipboard = QApplication::clipboard();
        if (held == u"text") {
            clipboard->setText(editor);
        } else if (held == u"image") {
            // The clipboard takes ownership in `setMimeData`, so `data` is not deleted here.
            auto *data = new QMimeData;
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(Qt::red);
            data->setImageData(picture);
            clipboard->setMimeData(data);
        } else {
            clipboard->clear();
        }
        QVERIFY(walk.click(panel->pasteButton(), u"Upload > Paste from Clipboard"_s));
        walk.settleAtRest();

        auto *text = shown<QPlainTextEdit>(panel);
        QVERIFY(text);
        // QString's comparison treats null and empty as equal, so an untouched editor matches the
        // `QString()` of the rows without text.
        QCOMPARE(text->toPlainText(), editor);
        // No visible toast is a valid outcome: a null `card` reads as an empty message, which the
        // "text" row expects.
        auto *card = shown<SnackbarToast>(walk.window());
        QCOMPARE(card ? card->message() : QString(), toast);
        QVERIFY2(walk.findings().isEmpty(), qPrintable(walk.findings().join(u"\n"_s)));
        // The clipboard outlives this row's window. A failed check above returns before this line,
        // but the next row sets the clipboard for itself anyway.
        clipboard->clear();
    }
};

PELKO_TEST(PasteFromClipboardTest)
#include "tst_paste_from_clipboard.moc"
