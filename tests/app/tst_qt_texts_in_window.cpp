// Qt's own texts in the main window follow the interface language: the file dialog the Upload page opens (Qt's own,
// the one a desktop without a platform dialog gets) and the context menu of the toolbar's search field read Chinese
// in a launch in Chinese, English after the interface switches to English while the program runs, and Chinese
// again after it switches back.
#include "app/main_window.h"
#include "app/pelko_app.h"
#include "app/root_view.h"
#include "app/toolbar_search.h"
#include "core/app_language.h"
#include "core/settings.h"
#include "platform/api_base_url.h"
#include "platform/keychain_store.h"
#include "support/fake_server.h"
#include "support/hang_limit.h"
#include "support/test_registry.h"
#include "ui/kit/styled_button.h"
#include "ui/upload/upload_view.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace pelko::tst_qt_texts_in_window_detail {

// A text as it reads: without its mnemonic marks ("&Open", "打开(&O)").
QString shown(QString text)
{
    static const QRegularExpression mnemonic(u"\\(&\\w\\)|&(?=\\w)"_s);
    return text.remove(mnemonic);
}

// What a user reads of the file dialog: its three field labels, its two buttons and the headers of its list.
QStringList fileDialogTexts(QFileDialog *dialog)
{
    QStringList texts;
    for (const QString &name : {u"lookInLabel"_s, u"fileNameLabel"_s, u"fileTypeLabel"_s}) {
        auto *label = dialog->findChild<QLabel *>(name);
        texts.append(label ? shown(label->text()) : u"(no %1)"_s.arg(name));
    }
    auto *buttons = dialog->findChild<QDialogButtonBox *>(u"buttonBox"_s);
    for (QDialogButtonBox::StandardButton which : {QDialogButtonBox::Open, QDialogButtonBox::Cancel}) {
        QPushButton *button = buttons ? buttons->button(which) : nullptr;
        texts.append(button ? shown(button->text()) : u"(no button)"_s);
    }
    auto *list = dialog->findChild<QTreeView *>(u"treeView"_s);
    const QAbstractItemModel *model = list ? list->model() : nullptr;
    for (int column = 0; model && column < model->columnCount(); ++column)
        texts.append(model->headerData(column, Qt::Horizontal).toString());
    return texts;
}

// The items of the context menu a right click on `field` opens, without their shortcuts; the menu is closed again.
QStringList contextMenuTexts(QLineEdit *field)
{
    const QPoint inside = field->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, inside, field->mapToGlobal(inside));
    QCoreApplication::sendEvent(field, &click);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return {u"(no menu)"_s};
    QStringList texts;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            texts.append(shown(action->text().section(u'\t', 0, 0)));
    }
    menu->close();
    return texts;
}

// The file dialog on screen, once one shows.
QFileDialog *shownFileDialog()
{
    QFileDialog *found = nullptr;
    QTest::qWaitFor(
        [&found] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QFileDialog *>(window); dialog && dialog->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        },
        test::kHangLimitMs);
    return found;
}

const QStringList kDialogEnglish{u"Look in:"_s, u"File name:"_s, u"Files of type:"_s, u"Open"_s,         u"Cancel"_s,
                                 u"Name"_s,     u"Size"_s,       u"Type"_s,           u"Date Modified"_s};
const QStringList kDialogChinese{u"查找范围："_s, u"文件名称："_s, u"文件类型："_s, u"打开"_s, u"取消"_s,
                                 u"名称"_s,       u"体积"_s,       u"类型"_s,       u"修改日期"_s};
const QStringList kMenuEnglish{u"Undo"_s, u"Redo"_s, u"Cut"_s, u"Copy"_s, u"Paste"_s, u"Delete"_s, u"Select All"_s};
const QStringList kMenuChinese{u"撤消"_s, u"重做"_s, u"剪切"_s, u"复制"_s, u"粘贴"_s, u"删除"_s, u"全选"_s};

} // namespace pelko::tst_qt_texts_in_window_detail

class QtTextsInWindowTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<pelko::test::FakeServer> m_server;

private Q_SLOTS:
    void init()
    {
        using namespace pelko;
        Settings::setStandard(std::make_shared<Settings>());
        m_server = std::make_unique<test::FakeServer>();
        QVERIFY(m_server->start());
        qputenv(kAPIBaseURLVariable, m_server->baseUrl().toString().toUtf8());
    }
    void cleanup()
    {
        using namespace pelko;
        KeychainStore::remove(KeychainStore::Key::accountSession);
        AppLanguage::resetForTesting();
        qunsetenv(kAPIBaseURLVariable);
        m_server.reset();
    }

    void qtOwnTextsFollowTheInterfaceLanguage()
    {
        using namespace pelko;
        namespace d = tst_qt_texts_in_window_detail;
        // A launch with Chinese chosen earlier, as the program's own start-up steps settle it.
        Settings::standard().setBool(u"ui.languageChosen"_s, true);
        Settings::standard().setString(u"app.language"_s, AppLanguage(AppLanguage::zhHans).toRaw());
        AppLanguage::resetForTesting();
        PelkoApp::runStartUpSteps();
        QCOMPARE(AppLanguage::current(), AppLanguage::zhHans);
        QVERIFY(KeychainStore::save(u"{\"session_token\":\"tok\",\"user\":{\"id\":\"u\",\"providers\":[]}}"_s,
                                    KeychainStore::Key::accountSession));
        PelkoApp app;
        MainWindow *window = app.openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The toolbar's search field; a new language makes the window's content again.
        const auto searchField = [window]() -> QLineEdit * {
            for (ToolbarSearch *search : window->findChildren<ToolbarSearch *>()) {
                if (search->field()->isVisible())
                    return search->field();
            }
            return nullptr;
        };
        // The Upload page's drop area opens the file dialog.
        const auto openFileDialog = [&app, window]() -> QFileDialog * {
            app.router().navigate(Route::upload());
            StyledButton *choose = nullptr;
            const bool shown = QTest::qWaitFor(
                [&] {
                    auto *root = qobject_cast<RootView *>(window->centralWidget());
                    QWidget *page = root ? root->page() : nullptr;
                    QWidget *area = page ? page->findChild<QWidget *>(u"uploadDropArea"_s) : nullptr;
                    choose = area ? area->findChild<StyledButton *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
                    return choose && choose->isVisible();
                },
                test::kHangLimitMs);
            if (!shown)
                return nullptr;
            QTest::mouseClick(choose, Qt::LeftButton);
            return d::shownFileDialog();
        };
        QLineEdit *field = nullptr;
        QTRY_VERIFY((field = searchField()));
        QCOMPARE(d::contextMenuTexts(field), d::kMenuChinese);
        QPointer<QFileDialog> dialog = openFileDialog();
        QVERIFY(dialog);
        const auto closeDialog = qScopeGuard([&dialog] {
            if (dialog)
                dialog->reject();
        });
        QCOMPARE(d::fileDialogTexts(dialog), d::kDialogChinese);

        // English while the program runs: the open dialog follows, and so does the menu once it is closed.
        AppLanguage::applyLive(AppLanguage::en);
        QTRY_COMPARE(d::fileDialogTexts(dialog), d::kDialogEnglish);
        dialog->reject();
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QTRY_VERIFY((field = searchField()));
        QCOMPARE(d::contextMenuTexts(field), d::kMenuEnglish);

        // And back to Chinese: the menu, and a dialog opened anew.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QTRY_VERIFY((field = searchField()));
        QCOMPARE(d::contextMenuTexts(field), d::kMenuChinese);
        QTRY_VERIFY(!dialog);
        dialog = openFileDialog();
        QVERIFY(dialog);
        QCOMPARE(d::fileDialogTexts(dialog), d::kDialogChinese);
        window->close();
    }
};

PELKO_TEST(QtTextsInWindowTest)
#include "tst_qt_texts_in_window.moc"
