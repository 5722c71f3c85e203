#include "ui/account/legal_sheet.h"

#include "ui/kit/sheet_dialog.h"
#include "ui/kit/theme_colors.h"
#include "ui/settings/privacy_policy_view.h"
#include "ui/settings/terms_of_use_view.h"

#include <QDialog>

using namespace Qt::StringLiterals;

namespace pelko {

QDialog *presentLegalSheet(bool terms, const std::function<void()> &close, QWidget *window, QObject *owner)
{
    QWidget *document = terms ? static_cast<QWidget *>(new TermsOfUseView(close))
                              : static_cast<QWidget *>(new PrivacyPolicyView(close));
    auto *sheet = new SheetDialog(document, [] { return themeWindowBackground(); }, close, window);
    sheet->setObjectName(terms ? u"TermsOfUseSheet"_s : u"PrivacyPolicySheet"_s);
    QObject::connect(sheet, &QDialog::finished, owner, close);
    sheet->show();
    return sheet;
}

void dismissLegalSheet(QPointer<QDialog> &sheet, QObject *owner)
{
    if (sheet) {
        sheet->disconnect(owner);
        sheet->close();
        sheet->deleteLater();
    }
    sheet.clear();
}

} // namespace pelko
