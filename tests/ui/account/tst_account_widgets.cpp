/*
 * Shows each account widget in a window, drives it with mouse, key, clipboard or input-method
 * events, and compares its state, size or painted pixels with fixed values. Slots ending in _data
 * supply rows that the slot of the same name fetches one by one. Theme, clipboard, language and
 * reduce motion are shared by the whole process: cleanup() resets the first two, and a test that
 * changes one of the others puts it back itself. Animations are stepped by hand, so checks in the
 * middle of a fade do not depend on timing.
 */
#include "core/app_language.h"
#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "sync/sync_engine.h"
#include "ui/account/error_line.h"
#include "ui/account/widgets/account_button_styles.h"
#include "ui/account/widgets/apple_sign_in_button.h"
#include "ui/account/widgets/auth_labels.h"
#include "ui/account/widgets/code_field.h"
#include "ui/account/widgets/sync_cloud_icon.h"
#include "ui/account/widgets/themed_list_row.h"
#include "ui/kit/appearance.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/onboarding/pelko_loader.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_account_widgets_detail {

// The store is shared, so a theme adopted here outlives the calling helper and reaches widgets
// that already exist. cleanup() brings the default theme back after a test.
inline void useTheme(QStringView id)
{
    ThemeStore::shared().adopt(ColorTheme::theme(id), Date::now());
}

// Within a few steps of eight bits per channel: antialiasing and opacity rounding.
inline bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    // Each channel is checked alone and the limit is inclusive: with the default 6, a red of 115
    // accepts 109 to 121. Alpha is not compared.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A white window with `child` laid out in it, shown and active.
struct Host {
    // The window lives on the stack and becomes the parent of the widgets put in its layout, so
    // tests create those with plain new and never delete them.
    QWidget window;
    QVBoxLayout *layout;
    explicit Host(int width = 360)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        // White gives grabbed pictures a known ground under translucent or rounded parts.
        palette.setColor(QPalette::Window, Qt::white);
        window.setPalette(palette);
        layout = new QVBoxLayout(&window);
        window.resize(width, 200);
    }
    // Call this after the widgets are added and before sending events. A failed QVERIFY returns
    // from this helper only; the failure is recorded, but the calling test runs on.
    void show()
    {
        window.show();
        // Keyboard focus and window shortcuts work only in the active window, so being exposed is
        // not enough here.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace tst_account_widgets_detail

// Every private slot without a reserved name or a _data ending is run as a test. Each builds its
// own widgets, so tests can be added or reordered freely as long as shared settings are restored.
class AccountWidgetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every data row, also after a failed one, so a test that returns
    // early at a failed check does not pass its theme or clipboard on to the next.
    void cleanup()
    {
        tst_account_widgets_detail::useTheme(ColorTheme::kDefaultId);
        QGuiApplication::clipboard()->clear();
    }

    void sheetIconButtonRunsItsActionOnceAndTakesEscapeFromItsCaller()
    {
        tst_account_widgets_detail::Host host;
        int runs = 0;
        auto *button = new SheetIconButton(u"xmark"_s, u"Close"_s, [&runs] { ++runs; });
        host.layout->addWidget(button);
        // The caller's part: Escape closes the sheet too.
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), &host.window);
        // Escape goes through click(), the same path as the mouse, so one action serves both. The
        // button must have no Escape shortcut of its own, as checked below: Qt treats two enabled
        // shortcuts on the same key as ambiguous and would activate neither in the normal way.
        connect(escape, &QShortcut::activated, button, &QAbstractButton::click);
        host.show();

        QCOMPARE(button->accessibleName(), u"Close"_s);
        QVERIFY(button->toolTip().isEmpty());
        QVERIFY(button->shortcut().isEmpty());
        QCOMPARE(button->size(), QSize(28, 28));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, 1);
        QTest::keyClick(&host.window, Qt::Key_Escape);
        QCOMPARE(runs, 2);
        // The corner outside the circle is not the button.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1));
        // For a circle filling the 28 by 28 square, the centre is (14, 14) and the radius 14. The
        // point (1, 1) is about 18.4 away, so the count stays at 2.
        QCOMPARE(runs, 2);
    }

    void authButtonKeepsItsLookWhenDisabledAndIsClickableBesideItsLabel()
    {
        tst_account_widgets_detail::Host host(360);
        int runs = 0;
        StyledButton *filled = makeAuthButton(u"Go"_s, true);
        StyledButton *outlined = makeAuthButton(u"Go"_s, false);
        for (StyledButton *button : {filled, outlined}) {
            // Both buttons raise the same counter, so one click on each must add up to 2.
            connect(button, &QAbstractButton::clicked, &host.window, [&runs] { ++runs; });
            host.layout->addWidget(button);
        }
        host.show();
        QCOMPARE(filled->height(), 44);
        // The window is 360 wide, so more than 300 means that the button stretches across the
        // layout instead of hugging its two-letter label.
        QVERIFY(filled->width() > 300);

        // Far from the short label, inside the rounded rectangle.
        QTest::mouseClick(filled, Qt::LeftButton, {}, QPoint(24, 22));
        // The buttons are 44 high, so y = 22 is the middle line, and 24 from the right edge is
        // well away from the centred label.
        QTest::mouseClick(outlined, Qt::LeftButton, {}, QPoint(outlined->width() - 24, 22));
        QCOMPARE(runs, 2);

        filled->setEnabled(false);
        QTest::mouseClick(filled, Qt::LeftButton);
        QCOMPARE(runs, 2);
        // The state is read from the live button after disabling it, so the style is asked about
        // what is really drawn.
        const ButtonState state = filled->buttonState();
        // The two looks show being disabled in different ways: the filled button keeps full
        // opacity and changes its fill, while the outlined one fades. The outlined button is still
        // enabled here, so its disabled state is built by hand.
        QCOMPARE(filled->buttonStyle().opacity(state), 1.0);
        QCOMPARE(outlined->buttonStyle().opacity(ButtonState{false}), AuthButtonStyle::kDisabledOpacity);
        QCOMPARE(filled->buttonStyle().foreground(state), std::optional(QColor(Qt::white)));
        // The brand fill gives way to the disabled grey, which keeps the white label at 3:1.
        const QColor expected = dynamicColor(AuthButtonStyle::kDisabledFill).color();
        // The whole window is grabbed, so the button is seen as composed over its white ground.
        // The probe point is therefore mapped from button to window coordinates.
        const QImage picture = host.window.grab().toImage();
        const QPoint probe = filled->mapTo(&host.window, QPoint(24, 22));
        QVERIFY2(tst_account_widgets_detail::near(picture.pixelColor(probe), expected),
                 qPrintable(picture.pixelColor(probe).name() + u" vs "_s + expected.name()));
    }

    void appleButtonDimsAndRefusesWhileDisabledAndAsksForItsSize()
    {
        QWidget container;
        auto *row = new QHBoxLayout(&container);
        // Without margins, adjustSize() gives the container exactly the button's preferred size,
        // and the check for 300 by 44 tests the size hint itself.
        row->setContentsMargins(0, 0, 0, 0);
        int taps = 0;
        auto *button = new AppleSignInFillButton(16, [&taps] { ++taps; });
        row->addWidget(button);
        container.adjustSize();
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        QCOMPARE(button->size(), QSize(300, 44));

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(taps, 1);
        button->setEnabled(false);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(taps, 1);

        QImage picture(button->size(), QImage::Format_ARGB32);
        // The white ground makes the dimming measurable: 55 % black leaves 255 × 0.45 = 114.75,
        // hence the 115 expected in each channel.
        picture.fill(Qt::white);
        button->render(&picture);
        // Black at 55 % over white, away from the mark and the title.
        QVERIFY(tst_account_widgets_detail::near(picture.pixelColor(20, 22), QColor(115, 115, 115)));
        button->setEnabled(true);
        // render() paints over what is already in the image, so the dimmed picture has to be wiped
        // before the second one is judged.
        picture.fill(Qt::white);
        button->render(&picture);
        QVERIFY(tst_account_widgets_detail::near(picture.pixelColor(20, 22), Qt::black));
    }

    void errorLineTakesNoSpaceWhenEmptyAndWrapsLongText()
    {
        QWidget form;
        auto *column = new QVBoxLayout(&form);
        // With no margins or spacing the column is exactly as high as its items, so even one pixel
        // taken by the empty line would show.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *above = new QLabel(u"Email"_s);
        auto *line = new ErrorLine;
        column->addWidget(above);
        column->addWidget(line);
        form.setFixedWidth(220);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A box layout answers -1 from heightForWidth() when no visible item depends on its width,
        // which is the case while the wrapping line is hidden. The size hint is used then.
        const int bare = column->heightForWidth(220) > 0 ? column->heightForWidth(220) : column->sizeHint().height();
        QCOMPARE(bare, above->sizeHint().height());

        line->setText(u"Wrong code."_s);
        // Steps past the end of the fade-in, so the measurements below are taken from a settled
        // line.
        test::stepAnimations(line, 1000);
        const int oneLine = line->heightForWidth(220);
        line->setText(u"That code has expired. Ask for a new one and type the six digits from the newest e-mail, "
                      "older ones no longer work."_s);
        const int threeLines = line->heightForWidth(220);
        // The 4 pixels allow for line spacing that does not add up exactly: if one line is 16
        // high, the long text must reach at least 44.
        QVERIFY2(threeLines >= oneLine * 3 - 4, qPrintable(u"%1 vs %2"_s.arg(threeLines).arg(oneLine)));

        line->setText(std::nullopt);
        // The line stays visible while it fades out, so the animation has to finish before the
        // space can be gone.
        test::stepAnimations(line, 1000);
        QVERIFY(!line->isVisible());
        // Measured the same way as at the start, so showing and hiding a text leaves nothing
        // behind in the layout.
        QCOMPARE(column->heightForWidth(220) > 0 ? column->heightForWidth(220) : column->sizeHint().height(), bare);
    }

    void errorLineFadesInAndOut_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }

    // The line fades in when a text comes and out when it goes, keeping its place until it is gone; with reduce
    // motion both changes show at once.
    void errorLineFadesInAndOut()
    {
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        // cleanup() does not touch this shared setting. The guard resets it even when a failed
        // check returns from the middle of the test.
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        QWidget form;
        auto *column = new QVBoxLayout(&form);
        auto *line = new ErrorLine;
        column->addWidget(line);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Looks the effect up anew at each call, so it needs the line to carry an opacity effect
        // whenever it is used, including halfway through a fade.
        const auto opacity = [line] { return qobject_cast<QGraphicsOpacityEffect *>(line->graphicsEffect())->opacity(); };

        line->setText(u"Wrong code."_s);
        QVERIFY(line->isVisible());
        if (reduceMotion) {
            // No animation step has run yet, so the full opacity must have been set by setText()
            // itself.
            QCOMPARE(opacity(), 1.0);
        } else {
            // A short step lands inside the fade, where the value must lie strictly between 0 and
            // 1; a line that jumped would show exactly 0 or 1. The long step then runs past the
            // end.
            test::stepAnimations(line, 60);
            QVERIFY2(opacity() > 0 && opacity() < 1, qPrintable(QString::number(opacity())));
            test::stepAnimations(line, 2000);
            QCOMPARE(opacity(), 1.0);
        }

        line->setText(std::nullopt);
        if (!reduceMotion) {
            test::stepAnimations(line, 60);
            // The text is already cleared, yet the line must still be there, or the form would
            // jump before the fade is over.
            QVERIFY(line->isVisible());
            QVERIFY2(opacity() > 0 && opacity() < 1, qPrintable(QString::number(opacity())));
            test::stepAnimations(line, 2000);
        }
        // Holds for both rows, but with reduce motion it is reached without a single step, so
        // hiding must be immediate.
        QVERIFY(!line->isVisible());
    }

    void labelsShowWhatTheyAreGiven()
    {
        const auto primary = [] { return primaryTextColor(); };
        AuthLabel plain(u"envelope.fill"_s, u"Continue with Email"_s, std::nullopt, primary);
        AuthLabel noted(u"envelope.fill"_s, u"Continue with Email"_s, u"Last used"_s, primary);
        QCOMPARE(plain.note(), std::nullopt);
        QCOMPARE(noted.note(), std::optional(u"Last used"_s));
        QCOMPARE(noted.layout()->contentsMargins().left(), 22);

        GoogleAuthLabel google(u"Continue with Google"_s, primary);
        auto *glyph = google.findChild<GoogleGlyph *>();
        QVERIFY(glyph);
        QCOMPARE(glyph->glyphSize(), 17.0);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(glyph);
        QVERIFY(accessible);
        QVERIFY(accessible->state().invisible);

        // The label comes back without a parent, so the test takes ownership of it.
        std::unique_ptr<QWidget> busy(busyButtonLabel(true, u"Send Code"_s));
        auto *loader = busy->findChild<PelkoLoader *>();
        QVERIFY(loader);
        QCOMPARE(loader->loaderSize(), 18.0);
        QCOMPARE(loader->tint(), std::optional(QColor(Qt::white)));
        QCOMPARE(busy->findChild<QLabel *>()->text(), u"Send Code"_s);
        QCOMPARE(busy->layout()->spacing(), 8);
        std::unique_ptr<QWidget> idle(busyButtonLabel(false, u"Send Code"_s));
        // The idle label has no loader at all, rather than a hidden one.
        QVERIFY(!idle->findChild<PelkoLoader *>());
    }

    // A completions value of -1 means that the count is not checked and only the resulting code is
    // compared.
    void codeFieldCleansTypedInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("completions");
        QTest::newRow("letter dropped") << u"4a7"_s << u"47"_s << 0;
        QTest::newRow("space dropped") << u"1 2"_s << u"12"_s << 0;
        QTest::newRow("six digits complete once") << u"123456"_s << u"123456"_s << 1;
        QTest::newRow("seventh dropped") << u"1234567"_s << u"123456"_s << -1;
    }
    void codeFieldCleansTypedInput()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(int, completions);
        tst_account_widgets_detail::Host host;
        int completed = 0;
        auto *field = new CodeField(44, [&completed] { ++completed; });
        host.layout->addWidget(field);
        host.show();
        field->setFocused(true);
        // Keys are sent one at a time so the counter can be read between them: for 123456 it must
        // still be 0 after the fifth key and is 1 after the sixth.
        for (int i = 0; i < typed.size(); ++i) {
            QTest::keyClicks(field->input(), typed.at(i));
            // Completion comes with the sixth digit, not before.
            if (completions >= 0 && i < typed.size() - 1)
                QCOMPARE(completed, 0);
        }
        QCOMPARE(field->code(), code);
        if (completions >= 0)
            QCOMPARE(completed, completions);
    }

    void codeFieldTakesOnlyItsKeys()
    {
        tst_account_widgets_detail::Host host;
        int completed = 0;
        auto *field = new CodeField(44, [&completed] { ++completed; });
        host.layout->addWidget(field);
        host.show();
        // Showing the window may already have given the field focus, so it is taken away first to
        // start from a known state.
        field->setFocused(false);
        QVERIFY(!field->highlightedIndex());
        // A click on a box gives the hidden field focus; the first box waits for the first digit.
        QTest::mouseClick(field->boxes(), Qt::LeftButton, {}, QPoint(field->boxes()->width() - 5, 10));
        QVERIFY(field->input()->hasFocus());
        // The click was at the far right, yet the first box is marked: the highlight follows the
        // number of digits entered, not the place of the click.
        QCOMPARE(field->highlightedIndex(), std::optional(0));

        QTest::keyClicks(field->input(), u"123"_s);
        // Three digits fill boxes 0 to 2, so the next digit goes into box 3.
        QCOMPARE(field->highlightedIndex(), std::optional(3));
        // In a plain line edit these keys would move the caret, select, delete or undo. Here each
        // must do nothing.
        for (const QKeySequence &keys : {QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_Delete),
                                         QKeySequence(QKeySequence::SelectAll), QKeySequence(QKeySequence::Cut),
                                         QKeySequence(QKeySequence::Undo), QKeySequence(Qt::Key_Home)})
            QTest::keySequence(field->input(), keys);
        QCOMPARE(field->code(), u"123"_s);
        // Backspace also proves that the keys above had no hidden effect: after a working Home it
        // would delete nothing, and after a working Select All it would empty the code. Only a
        // caret at the end gives 12.
        QTest::keyClick(field->input(), Qt::Key_Backspace);
        QCOMPARE(field->code(), u"12"_s);
        QTest::keyClick(field->input(), Qt::Key_Return);
        // Return calls the completion callback even with two digits entered, so the callback
        // cannot assume a full code.
        QCOMPARE(completed, 1);

        // The field never shows its own text or caret.
        QCOMPARE(field->input()->palette().color(QPalette::Text).alpha(), 0);

        field->setFocused(false);
        QVERIFY(!field->highlightedIndex());
        field->setCode(u"123456"_s);
        field->setFocused(true);
        // The count of digits would point at index 6, but the last box is 5, so a full code keeps
        // the last box marked.
        QCOMPARE(field->highlightedIndex(), std::optional(5));
    }

    void keyboardPasteIsCleanedAndReportsTwice()
    {
        tst_account_widgets_detail::Host host;
        int completed = 0;
        auto *field = new CodeField(44, [&completed] { ++completed; });
        QStringList announced;
        // Collects every announced value in order, so an uncleaned value in between would appear
        // as an extra entry.
        connect(field, &CodeField::codeChanged, &host.window, [&announced](const QString &c) { announced << c; });
        host.layout->addWidget(field);
        host.show();
        field->setFocused(true);
        QGuiApplication::clipboard()->setText(u"code: 908-172"_s);
        QTest::keySequence(field->input(), QKeySequence::Paste);
        QCOMPARE(field->code(), u"908172"_s);
        // One keyboard paste runs the callback twice for the same code, whereas the paste button
        // below runs it once. A callback that sends the code has to cope with the repeat.
        QCOMPARE(completed, 2);
        // The host only ever sees clean values.
        QCOMPARE(announced, QStringList{u"908172"_s});
    }

    // A character counts only if it is a decimal digit in Unicode. ½ and Ⅳ have a numeric value
    // but are not decimal digits, so they are dropped rather than converted.
    void inputMethodDigitsOfAnyScriptBecomeAscii_data()
    {
        QTest::addColumn<QString>("commit");
        QTest::addColumn<QString>("code");
        QTest::newRow("full-width") << u"１２３４５６"_s << u"123456"_s;
        QTest::newRow("vulgar fraction dropped") << u"12½34"_s << u"1234"_s;
        QTest::newRow("roman numeral dropped") << u"Ⅳ7"_s << u"7"_s;
        QTest::newRow("arabic-indic") << u"٤٥٦"_s << u"456"_s;
        // These two characters are the mathematical bold digits 1 and 2. Each takes a surrogate
        // pair in a QString, so cleaning that looks at single QChars would lose them.
        QTest::newRow("outside the basic plane") << QString::fromUcs4(U"\U0001D7CF\U0001D7D0") << u"12"_s;
    }
    void inputMethodDigitsOfAnyScriptBecomeAscii()
    {
        QFETCH(QString, commit);
        QFETCH(QString, code);
        tst_account_widgets_detail::Host host;
        auto *field = new CodeField(44, [] {});
        host.layout->addWidget(field);
        host.show();
        field->setFocused(true);
        // The event is sent straight to the input, because committed text does not arrive as key
        // presses and so takes another way in than typing.
        QInputMethodEvent event;
        event.setCommitString(commit);
        QApplication::sendEvent(field->input(), &event);
        QCOMPARE(field->code(), code);
    }

    void pasteButtonTakesOnlyAWholeCode_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("completions");
        QTest::newRow("sentence") << u"Your code is 482 913."_s << u"482913"_s << 1;
        // Fewer than six digits are not a whole code, so the callback must not run.
        QTest::newRow("four digits") << u"Code 4829"_s << u""_s << 0;
        // More than six digits are accepted and cut to the first six, with a single completion.
        QTest::newRow("seven digits") << u"1234567"_s << u"123456"_s << 1;
        QTest::newRow("empty") << QString() << u""_s << 0;
        // 1 << 20 is 1,048,576 characters, of which only the first six matter.
        QTest::newRow("a megabyte") << QString(1 << 20, u'9') << u"999999"_s << 1;
    }
    void pasteButtonTakesOnlyAWholeCode()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, code);
        QFETCH(int, completions);
        tst_account_widgets_detail::Host host;
        int completed = 0;
        auto *field = new CodeField(44, [&completed] { ++completed; });
        host.layout->addWidget(field);
        host.show();
        QGuiApplication::clipboard()->setText(clipboard);
        QTest::mouseClick(field->pasteButton(), Qt::LeftButton);
        QCOMPARE(field->code(), code);
        QCOMPARE(completed, completions);
    }

    void pasteButtonIgnoresAnImage()
    {
        tst_account_widgets_detail::Host host;
        auto *field = new CodeField(44, [] {});
        host.layout->addWidget(field);
        host.show();
        // The field starts with two digits so that ignoring the paste can be told apart from
        // clearing the code.
        field->setCode(u"12"_s);
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(image);
        QTest::mouseClick(field->pasteButton(), Qt::LeftButton);
        QCOMPARE(field->code(), u"12"_s);
    }

    // The rows fix an order of precedence: syncing wins over an error, an error wins over an
    // earlier good run, and only without either does the last sync time decide.
    void cloudIconFollowsTheEngine_data()
    {
        QTest::addColumn<bool>("syncing");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("label");
        QTest::newRow("never synced") << false << false << false << u"icloud"_s << u"Not synced yet"_s;
        QTest::newRow("failed") << false << true << false << u"icloud.slash"_s << u"Not synced"_s;
        QTest::newRow("failed after an earlier good run")
            << false << true << true << u"icloud.slash"_s << u"Not synced"_s;
        QTest::newRow("synced") << false << false << true << u"checkmark.icloud.fill"_s << u"Synced"_s;
        QTest::newRow("syncing over an old error")
            << true << true << true << u"arrow.triangle.2.circlepath.icloud"_s << u"Syncing"_s;
    }
    void cloudIconFollowsTheEngine()
    {
        QFETCH(bool, syncing);
        QFETCH(bool, error);
        QFETCH(bool, synced);
        QFETCH(QString, symbol);
        QFETCH(QString, label);
        SyncEngine engine;
        SyncCloudIcon icon(15, &engine);
        // Changes after the icon exists, so it follows the engine rather than its first look.
        engine.setLastSyncedAt(synced ? std::optional(Date::now()) : std::nullopt);
        engine.setLastError(error ? std::optional(u"offline"_s) : std::nullopt);
        engine.setSyncingForTesting(syncing);
        QCOMPARE(icon.symbol(), symbol);
        QCOMPARE(icon.accessibleName(), label);
        QCOMPARE(icon.isPulsing(), syncing);
        // The orange belongs to the error look alone. In the row that syncs over an old error the
        // error is still set, so that row is left out.
        if (error && !syncing)
            QCOMPARE(icon.color(), dynamicColor(0xFF9500, 0xFF9F0A));
        // Ending the sync must stop the pulse whatever the error or sync time says, and must do no
        // harm in rows that never pulsed.
        engine.setSyncingForTesting(false);
        QVERIFY(!icon.isPulsing());
    }

    void cloudIconSpeaksTheAppLanguage()
    {
        AppLanguage::applyLive(AppLanguage::zhHans);
        SyncEngine engine;
        SyncCloudIcon icon(15, &engine);
        QCOMPARE(icon.accessibleName(), u"还没同步完成"_s);
        // The language is shared by the process and cleanup() does not reset it.
        AppLanguage::resetForTesting();
    }

    void syncedCloudTakesTheThemesTextColour()
    {
        SyncEngine engine;
        engine.setLastSyncedAt(Date::now());
        SyncCloudIcon icon(15, &engine);
        // The theme changes after the icon was made, so the new colour has to reach an existing
        // icon.
        tst_account_widgets_detail::useTheme(u"Sage");
        const ColorTheme &sage = ColorTheme::theme(u"Sage");
        QCOMPARE(icon.color(), dynamicColor(sage.textL, sage.textD));
        tst_account_widgets_detail::useTheme(ColorTheme::kDefaultId);
        // The default theme has its own light and dark pair for the synced cloud, unlike Sage
        // above, where the theme's text colours are used.
        QCOMPARE(icon.color(), dynamicColor(0x7C8DA3, 0x9CADC2));
        QImage picture(icon.sizeHint(), QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        icon.resize(icon.sizeHint());
        // DrawChildren alone leaves out the window background, so the image stays transparent
        // except where the icon paints.
        icon.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        // Drawn in the blue-grey now: the most opaque pixel carries it.
        QColor strongest(0, 0, 0, 0);
        // Edge pixels are antialiased and only partly opaque, so their colour is less exact. The
        // strict comparison keeps the first of equally opaque pixels.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y).alpha() > strongest.alpha())
                    strongest = picture.pixelColor(x, y);
        QVERIFY2(tst_account_widgets_detail::near(strongest, QColor(0x7C8DA3), 10), qPrintable(strongest.name()));
    }

    void themedRowsFollowTheTheme()
    {
        QWidget row;
        tst_account_widgets_detail::useTheme(ColorTheme::kDefaultId);
        // Called only once: the theme changes below must reach the row without another call.
        themedListRowBackground(&row);
        QVERIFY(!hasThemedRowBackground(&row));
        tst_account_widgets_detail::useTheme(u"Dusk");
        QVERIFY(hasThemedRowBackground(&row));
        QCOMPARE(row.palette().color(QPalette::Window), themeControlBackground().color());
        tst_account_widgets_detail::useTheme(ColorTheme::kDefaultId);
        QVERIFY(!hasThemedRowBackground(&row));
        // An id no build knows falls back to the default theme, and so to plain rows.
        tst_account_widgets_detail::useTheme(u"Dusk");
        // Dusk is in force first, so falling back is a visible change and not just the state the
        // row already had.
        ThemeStore::shared().applyRemote(u"Neon"_s, Date::now());
        QVERIFY(!hasThemedRowBackground(&row));
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc included at the end, after the class is
// defined.
PELKO_TEST(AccountWidgetsTest)

#include "tst_account_widgets.moc"
