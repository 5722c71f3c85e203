#pragma once
// The choice between the two summary purposes: two cards side by side, study then work, each with its symbol, its
// name, a check mark and what the purpose changes, and a note that the choice can be changed in the settings. The
// picker shows the value it is given and reports clicks; storing the choice is its owner's business.
#include "model/summary_purpose.h"
#include "ui/kit/styled_button.h"

#include <QWidget>
#include <array>

class QLabel;

namespace pelko {

class TintedSymbol;

// One purpose as a card; selected shows the filled check and the brand border, and is announced as selected.
class PurposeOptionCard : public StyledButton
{
    Q_OBJECT
public:
    static constexpr qreal kMinimumHeight = 84;
    static constexpr qreal kCornerRadius = 14;
    static constexpr qreal kBorderWidth = 2;
    static constexpr int kPadding = 12;

    explicit PurposeOptionCard(SummaryPurpose purpose, QWidget *parent = nullptr);

    SummaryPurpose purpose() const { return m_purpose; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // "checkmark.circle.fill" when selected, "circle" otherwise.
    QString checkSymbolName() const;
    // The border drawn inside the card: 2 points when selected, none otherwise.
    qreal borderWidth() const { return m_selected ? kBorderWidth : 0; }
    QLabel *detailLabel() const { return m_detail; }
    // The height the card's content needs at `width`, never under the minimum.
    int neededHeight(int width) const;

private:
    SummaryPurpose m_purpose;
    bool m_selected = false;
    QWidget *m_face;
    QLabel *m_detail;
    TintedSymbol *m_check = nullptr;
};

class PurposePicker : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 10;

    explicit PurposePicker(SummaryPurpose purpose, QWidget *parent = nullptr);

    SummaryPurpose purpose() const { return m_purpose; }
    // Shows `purpose` without reporting it.
    void setPurpose(SummaryPurpose purpose);
    // What a card's click does: takes its purpose inside the settle spring and reports it.
    void select(SummaryPurpose purpose);

    // In the order of SummaryPurpose's cases.
    const std::array<PurposeOptionCard *, 2> &cards() const { return m_cards; }
    PurposeOptionCard *card(SummaryPurpose purpose) const;
    QLabel *noteLabel() const { return m_note; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Both cards' height at the picker's `width`: what the taller one needs.
    int cardHeight(int width) const;

Q_SIGNALS:
    void purposeChanged(SummaryPurpose purpose);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void place();

    SummaryPurpose m_purpose;
    std::array<PurposeOptionCard *, 2> m_cards{};
    QLabel *m_note;
};

} // namespace pelko
