// The inline name field ends each edit exactly once, by whichever of Return, Enter, Escape, focus loss or an
// outside press comes first; it leaves keys meant for other fields and an open input-method composition alone.
#include "sidebar_test_window.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/kit_looks.h"
#include "ui/sidebar/support/inline_name_field.h"
#include "ui/sidebar/support/sidebar_row_button.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace pelko {

// A window with the field above another line edit and a sidebar row, and counts of both callbacks.
class NameFieldScene
{
public:
    // Returns with the field focused. The other edit and the row lie well below it, so clicks on
    // them are outside presses.
    explicit NameFieldScene(const QString &text = QStringLiteral("Physics"))
        : window(sidebar_test::shownWindow())
    {
        other = new QLineEdit(window.get());
        other->setGeometry(10, 120, 200, 30);
        other->show();
        row = new SidebarRowButton(window.get());
        row->setGeometry(10, 170, 200, 34);
        row->show();
        field = new InlineNameField(text, QStringLiteral("Folder name"), [this] { ++commits; }, [this] { ++cancels; },
                                    window.get());
        field->setGeometry(10, 10, 220, InlineNameField::kHeight);
        field->show();
        // The field takes focus in a later turn of the event loop, not inside show(), so this has
        // to wait.
        QTRY_VERIFY(field->lineEdit()->hasFocus());
    }

    // Both callbacks are queued, so a test must call this before it reads commits or cancels.
    void settle() { QCoreApplication::processEvents(); }

    std::unique_ptr<QWidget> window;
    QLineEdit *other = nullptr;
    SidebarRowButton *row = nullptr;
    // Turns null when a test deletes the field. Otherwise the window deletes it as its child.
    QPointer<InlineNameField> field;
    int commits = 0;
    int cancels = 0;
};

class InlineNameFieldTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void returnAndEnterCommitOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("return") << int(Qt::Key_Return) << u"Physics"_qs;
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << u"Physics"_qs;
        // An empty name still commits; whether to accept it is left to the callback.
        QTest::newRow("empty text") << int(Qt::Key_Return) << QString();
    }
    void returnAndEnterCommitOnce()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        NameFieldScene scene(text);
        QSignalSpy returned(scene.field->lineEdit(), &QLineEdit::returnPressed);
        // Sent directly, since sendEvent returns without turning the event loop. The next check
        // can then see the moment when the commit is queued but has not run.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(scene.field->lineEdit(), &press);
        QCOMPARE(scene.commits, 0); // queued, never run inside the filter
        scene.settle();
        QCOMPARE(scene.commits, 1);
        // The key that ended the edit was swallowed, so the line edit reported no Return of its
        // own.
        QCOMPARE(returned.count(), 0);
        // The same key again, on a field whose edit has already ended.
        sidebar_test::keyThroughWindow(scene.field, Qt::Key(key));
        scene.settle();
        QCOMPARE(scene.commits, 1);
        QCOMPARE(returned.count(), 1); // no longer watched: the edit sees the key itself
        QVERIFY(!scene.field->isMonitoring());
        // The focus loss that follows finds the edit ended.
        scene.other->setFocus();
        scene.settle();
        // One commit after two keys and a focus loss: the first ending wins and the later ones
        // find nothing to end.
        QCOMPARE(scene.commits, 1);
        QCOMPARE(scene.cancels, 0);
    }

    void escapeCancelsOnceEvenAsTheFieldGoes()
    {
        NameFieldScene scene;
        scene.field->lineEdit()->setText(u"Chem"_qs);
        // The caller removes the field on cancel, which also takes its focus away.
        InlineNameField *field = scene.field;
        sidebar_test::keyThroughWindow(field, Qt::Key_Escape);
        scene.settle();
        QCOMPARE(scene.cancels, 1);
        // Cancelling leaves the typed text in place. A caller that wants the old name back has to
        // restore it.
        QCOMPARE(field->text(), u"Chem"_qs);
        // Deleting the focused field takes its focus away, which must not turn into a commit after
        // the cancel.
        delete field;
        scene.settle();
        QCOMPARE(scene.cancels, 1);
        QCOMPARE(scene.commits, 0);
    }

    void tabToAnotherFieldCommitsOnce()
    {
        NameFieldScene scene;
        // No Return here: the focus loss caused by Tab is what commits.
        sidebar_test::keyThroughWindow(scene.field, Qt::Key_Tab);
        scene.settle();
        QVERIFY(!scene.field->lineEdit()->hasFocus());
        QCOMPARE(scene.commits, 1);
    }

    void returnInAnotherFieldPassesThrough()
    {
        // Built by hand because NameFieldScene waits until the field has focus, and this test
        // needs the moment before that.
        auto window = sidebar_test::shownWindow();
        auto *other = new QLineEdit(window.get());
        other->setGeometry(10, 120, 200, 30);
        other->show();
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        int commits = 0;
        auto *field = new InlineNameField(u"Name"_qs, {}, [&] { ++commits; }, [] {}, window.get());
        field->setGeometry(10, 10, 220, InlineNameField::kHeight);
        field->show();
        // Watching starts with show(), ahead of focus, so the filter already sees keys that are
        // meant for other widgets.
        QVERIFY(field->isMonitoring());
        // Before the field takes focus in the next turn, Return goes to the other field.
        QSignalSpy returned(other, &QLineEdit::returnPressed);
        sidebar_test::keyThroughWindow(other, Qt::Key_Return);
        QCOMPARE(returned.count(), 1);
        // This turn gives the field its focus, and would also run a commit wrongly queued by the
        // Return above.
        QCoreApplication::processEvents();
        QCOMPARE(commits, 0);
        QVERIFY(field->lineEdit()->hasFocus());
    }

    void pressOutsideCommitsAndStillActs()
    {
        NameFieldScene scene;
        QSignalSpy rowClicked(scene.row, &QAbstractButton::clicked);
        // Within two points of the edge counts as inside.
        QTest::mouseClick(scene.window->windowHandle(), Qt::LeftButton, {}, QPoint(231, 49));
        // The field's last column is 229 (10 + 220 - 1), so the press at x = 231 is two columns
        // beyond it and still ends nothing.
        scene.settle();
        QCOMPARE(scene.commits, 0);
        sidebar_test::clickThroughWindow(scene.row);
        scene.settle();
        QCOMPARE(scene.commits, 1);
        // The press that committed also reached the row as a full click.
        QCOMPARE(rowClicked.count(), 1);
    }

    void rightPressOutsideCommits()
    {
        NameFieldScene scene;
        QTest::mouseClick(scene.window->windowHandle(), Qt::RightButton, {}, QPoint(300, 230));
        scene.settle();
        QCOMPARE(scene.commits, 1);
    }

    void compositionKeepsReturnAndEscape()
    {
        NameFieldScene scene;
        // A preedit string with nothing committed opens a composition, as typing pinyin does.
        QInputMethodEvent compose(u"ni"_qs, {});
        QCoreApplication::sendEvent(scene.field->lineEdit(), &compose);
        QVERIFY(scene.field->isComposing());
        // While composing, both keys belong to the input method: Return accepts its text and
        // Escape drops it, so neither may end the edit.
        sidebar_test::keyThroughWindow(scene.field, Qt::Key_Return);
        sidebar_test::keyThroughWindow(scene.field, Qt::Key_Escape);
        scene.settle();
        QCOMPARE(scene.commits, 0);
        QCOMPARE(scene.cancels, 0);

        // An empty preedit with a commit string closes the composition and puts the character into
        // the edit.
        QInputMethodEvent finish;
        finish.setCommitString(u"你"_qs);
        QCoreApplication::sendEvent(scene.field->lineEdit(), &finish);
        QVERIFY(!scene.field->isComposing());
        // The same key that was left alone above now commits.
        sidebar_test::keyThroughWindow(scene.field, Qt::Key_Return);
        scene.settle();
        QCOMPARE(scene.commits, 1);
        // Checks only the end, so it holds whether the character replaced the initial text or
        // followed it.
        QVERIFY(scene.field->text().endsWith(u"你"_qs));
    }

    void destroyedFieldEndsNothing()
    {
        NameFieldScene scene;
        QVERIFY(scene.field->isMonitoring());
        // A press outside queues a commit; the field goes before it runs.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 230), scene.window->mapToGlobal(QPointF(300, 230)),
                          Qt::LeftButton, Qt::LeftButton, {});
        // Sent directly so that the event loop does not turn before the delete. A simulated click
        // could let the queued commit run first.
        QCoreApplication::sendEvent(scene.window->windowHandle(), &press);
        delete scene.field;
        scene.settle();
        // With the field gone, a press and an Escape must find no filter left to call back into
        // it.
        QTest::mouseClick(scene.window->windowHandle(), Qt::LeftButton, {}, QPoint(300, 230));
        sidebar_test::keyThroughWindow(scene.other, Qt::Key_Escape);
        scene.settle();
        QCOMPARE(scene.commits, 0);
        QCOMPARE(scene.cancels, 0);
    }

    void hidingRemovesTheFilter()
    {
        NameFieldScene scene;
        // The filter goes and comes back inside hide() and show() themselves; no settle() is
        // needed between them.
        scene.field->hide();
        QVERIFY(!scene.field->isMonitoring());
        scene.field->show();
        QVERIFY(scene.field->isMonitoring());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        kit_test::RowLook look;
        // The sample text follows the language of the current look, read from the end of its
        // suffix.
        const bool chinese = look.suffix().endsWith(u"zh");
        QWidget panel;
        auto *layout = new QVBoxLayout(&panel);
        // One field with text and no prompt, then one with a prompt and no text. The layout hands
        // both to the panel, which deletes them.
        layout->addWidget(new InlineNameField(chinese ? u"高等数学"_qs : u"Linear algebra"_qs, {}, [] {}, [] {}));
        layout->addWidget(new InlineNameField({}, chinese ? u"文件夹名称"_qs : u"Folder name"_qs, [] {}, [] {}));
        panel.resize(260, 110);
        panel.show();
        QCoreApplication::processEvents();
        test::saveWidgetPng(&panel, u"inline-name-field-"_qs + look.suffix());
    }
};

PELKO_TEST(InlineNameFieldTest)

} // namespace pelko

#include "tst_inline_name_field.moc"
