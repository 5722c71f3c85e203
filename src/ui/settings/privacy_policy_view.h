#pragma once
// The privacy policy as the application carries it, in both languages, and the four short points the data and
// privacy page lists above its link to it.
#include "ui/settings/legal_document_view.h"

namespace pelko {

class PrivacyPolicyView : public LegalDocumentHost
{
    Q_OBJECT
public:
    struct SummaryPoint {
        QString symbol;
        QString text;
    };

    static constexpr auto kEffective = "2026-11-29";

    explicit PrivacyPolicyView(std::function<void()> onClose, QWidget *parent = nullptr);

    // The texts in the in-app language of the moment.
    static QList<LegalSection> sections();
    static LegalAppendix appendix();
    static LegalDocument document();
    static QList<SummaryPoint> summaryPoints();
};

} // namespace pelko
