/*
 * Shows pages as sheets over a window and takes them away again. Each sheet is a SheetDialog with
 * a close action, and the two present functions differ in who supplies it: presentLegalSheet takes
 * it from the caller, who can end the sheet with dismissLegalSheet, while presentClosableSheet
 * makes one that dismisses its own sheet. makeClosableSheetColumn lays out the header of such a
 * page and binds its close button and Escape to one action.
 */
#include "ui/account/legal_sheet.h"

#include "core/bilingual_text.h"
#include "ui/account/account_text.h"
#include "ui/kit/sheet_dialog.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/settings/privacy_policy_view.h"
#include "ui/settings/terms_of_use_view.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

QDialog *presentLegalSheet(bool terms, const std::function<void()> &close, QWidget *window, QObject *owner)
{
    QWidget *document = terms ? static_cast<QWidget *>(new TermsOfUseView(close))
                              : static_cast<QWidget *>(new PrivacyPolicyView(close));
    auto *sheet = new SheetDialog(document, [] { return themeWindowBackground(); }, close, window);
    sheet->setObjectName(terms ? u"TermsOfUseSheet"_s : u"PrivacyPolicySheet"_s);
    // Bound to `owner` as the context, so that dismissLegalSheet can cut this link with
    // disconnect(owner).
    QObject::connect(sheet, &QDialog::finished, owner, close);
    sheet->show();
    return sheet;
}

QDialog *presentClosableSheet(const std::function<QWidget *(std::function<void()> close)> &make, const QString &name,
                              QWidget *window)
{
    // The page needs its close action before the dialog around it exists, so the action captures
    // this shared slot, filled right after. A close that comes earlier, or once the dialog is
    // gone, finds null and does nothing.
    auto dialog = std::make_shared<QPointer<SheetDialog>>();
    const auto close = [dialog] {
        if (*dialog)
            (*dialog)->dismiss();
    };
    *dialog = new SheetDialog(make(close), [] { return themeWindowBackground(); }, close, window);
    (*dialog)->setObjectName(name);
    (*dialog)->show();
    return *dialog;
}

SheetIconButton *makeClosableSheetColumn(QWidget *page, const QString &title, const std::function<void()> &close)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 18, 20, 10);
    header->addWidget(new AccountText(title, {18, FontWeight::bold}, [] { return primaryTextColor(); }, page), 1,
                      Qt::AlignVCenter);
    auto *button = new SheetIconButton(u"xmark"_s, bilingualText(u"关闭"_s, u"Close"_s), close, page);
    header->addWidget(button, 0, Qt::AlignVCenter);
    column->addLayout(header);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, page, close);
    return button;
}

void dismissLegalSheet(QPointer<QDialog> &sheet, QObject *owner)
{
    // Taken out of its slot first: closing the sheet runs its close action, which dismisses it again, and that call
    // finds nothing left to close (it went on to close and free it, and this one then freed a null sheet).
    const QPointer<QDialog> taken = sheet;
    sheet.clear();
    if (!taken)
        return;
    // Cut before close(), whose finished signal would otherwise run the owner's close action.
    taken->disconnect(owner);
    taken->close();
    // close() may already have deleted the sheet; the QPointer then reads null.
    if (taken)
        taken->deleteLater();
}

} // namespace pelko
