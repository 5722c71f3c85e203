#pragma once
// The terms of use as the application carries them, in both languages.
#include "ui/settings/legal_document_view.h"

namespace pelko {

class TermsOfUseView : public LegalDocumentHost
{
    Q_OBJECT
public:
    static constexpr auto kEffective = "2026-11-29";

    explicit TermsOfUseView(std::function<void()> onClose, QWidget *parent = nullptr);

    // The texts in the in-app language of the moment.
    static QList<LegalSection> sections();
    static LegalDocument document();
};

} // namespace pelko
