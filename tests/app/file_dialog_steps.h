#pragma once
// A user's steps in the program's own file dialog (Qt's, as a desktop without a platform dialog gets it): finding it
// once it shows, naming a file in it and pressing Open (or Save).
#include "support/hang_limit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace pelko::test {

// The file dialog on screen, once one shows.
inline QFileDialog *shownFileDialog()
{
    QFileDialog *found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&found] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QFileDialog *>(window);
                if (dialog && dialog->isVisible())
                    found = dialog;
            }
            return found != nullptr;
        },
        kHangLimitMs);
    return shown ? found : nullptr;
}

// Names `path` in the dialog's own name field and presses its Open (or Save) button, as a user who typed the name
// would.
inline void chooseInDialog(QFileDialog *dialog, const QString &path,
                           QDialogButtonBox::StandardButton accept = QDialogButtonBox::Open)
{
    QVERIFY(dialog);
    dialog->setDirectory(QFileInfo(path).absolutePath());
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(field);
    field->setText(QFileInfo(path).fileName());
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QPushButton *open = buttons->button(accept);
    QVERIFY(open);
    // The button follows the dialog's file model, which fills in on a thread of its own.
    QTRY_VERIFY_WITH_TIMEOUT(open->isEnabled(), kHangLimitMs);
    QTest::mouseClick(open, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), kHangLimitMs);
}

} // namespace pelko::test
