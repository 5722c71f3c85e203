#pragma once
// The card a permission primer shows: the kind's icon tile, its title and explanation, "Continue" (Return) and
// "Not Now" (Escape). It only reports the choice; the host hands it to the primer.
#include "onboarding/permission_primer.h"
#include "ui/kit/adaptive_color.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace pelko {

class StyledButton;

// What a card shows for a kind. Texts are resolved in the current language.
struct PermissionPrimerContent {
    QString symbol;
    AdaptiveColor tileColor;
    QString title;
    QString explanation;
};
PermissionPrimerContent permissionPrimerContent(PermissionKind kind);

class PermissionPrimerCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kWidth = 380;
    static constexpr qreal kCornerRadius = 26;
    static constexpr qreal kPadding = 24;

    PermissionPrimerCard(PermissionKind kind, std::function<void(bool)> answer, QWidget *parent = nullptr);

    PermissionKind kind() const { return m_kind; }
    StyledButton *continueButton() const { return m_continue; }
    StyledButton *notNowButton() const { return m_notNow; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Tab and Shift+Tab go round the card's buttons, never on to the page behind it.
    bool focusNextPrevChild(bool next) override;

private:
    void applyColors();

    PermissionKind m_kind;
    std::function<void(bool)> m_answer;
    QLabel *m_explanation;
    StyledButton *m_continue;
    StyledButton *m_notNow;
};

} // namespace pelko
