// The file dialog's list of files as a screen reader reads it: one item per file of the folder shown, named by the
// file and finding its way back to its place, and nothing printed while every element of the dialog is asked; a combo
// box's popup list keeps Qt's own element, which the combo box's element names as its child.
#include "support/accessibility_probe.h"
#include "support/screen_check.h"
#include "support/test_registry.h"
#include "ui/kit/accessible_folder_lists.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {

class FolderListItemsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { exposeFolderListItems(); }

    void filesOfTheShownFolder_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("files");
        for (const QString &view : {u"list"_s, u"detail"_s}) {
            QTest::addRow("empty folder, %s view", qPrintable(view)) << view << QStringList();
            QTest::addRow("three files, %s view", qPrintable(view))
                << view << QStringList{u"essay.txt"_s, u"notes.md"_s, u"slides.pdf"_s};
        }
    }
    void filesOfTheShownFolder()
    {
        QFETCH(QString, view);
        QFETCH(QStringList, files);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const QString &name : std::as_const(files)) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("text");
        }
        QFileDialog dialog(nullptr, u"Open"_s, folder.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setViewMode(view == u"list"_s ? QFileDialog::List : QFileDialog::Detail);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *list = dialog.findChild<QListView *>(u"listView"_s);
        QVERIFY(list);
        // The file system model reads the folder on a thread of its own.
        QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), files.size());

        test::WarningWatch warnings;
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(list);
        QVERIFY(element);
        QCOMPARE(element->childCount(), files.size());
        QStringList named;
        for (int i = 0; i < element->childCount(); ++i) {
            QAccessibleInterface *item = element->child(i);
            QVERIFY(item);
            QCOMPARE(item->role(), QAccessible::ListItem);
            QCOMPARE(item->parent(), element);
            QCOMPARE(element->indexOfChild(item), i);
            QCOMPARE(item->state().invisible, view != u"list"_s);
            named.append(item->text(QAccessible::Name));
        }
        named.sort();
        QCOMPARE(named, files);
        QVERIFY(test::askAsAssistiveTechnology(&dialog) > 0);
        QCOMPARE(warnings.take(), QStringList());
    }

    void comboBoxPopupKeepsQtsElement()
    {
        QComboBox combo;
        combo.addItems({u"All"_s, u"Physics"_s});
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(&combo);
        QVERIFY(element);
        QAccessibleInterface *popup = element->child(0);
        QVERIFY(popup);
        QCOMPARE(popup->object(), combo.view());
        QVERIFY(popup->tableInterface());
        QCOMPARE(popup->childCount(), 2);
    }
};

PELKO_TEST(FolderListItemsTest)

} // namespace pelko

#include "tst_folder_list_items.moc"
