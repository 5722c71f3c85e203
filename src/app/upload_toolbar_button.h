#pragma once
// The toolbar's upload pill: opens the upload page in its file mode.
#include "ui/kit/styled_button.h"

namespace pelko {

class AppRouter;

class UploadToolbarButton : public StyledButton
{
    Q_OBJECT
public:
    UploadToolbarButton(AppRouter &router, bool iconOnly, QWidget *parent = nullptr);

    void tap();

private:
    void retranslate();

    AppRouter &m_router;
    bool m_iconOnly;
};

} // namespace pelko
