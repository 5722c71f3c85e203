/*
 * Makes one button per text in a wrapping layout and shows the choice by giving each button a new
 * style. A click just reports its text: the chip keeps its look until the owner calls setSelected.
 * m_items and m_chips run in parallel, so index i means the same chip in both.
 */
#include "ui/review/flow_chips.h"

#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/review_capsule_style.h"
#include "ui/review/review_flow_layout.h"

#include <cmath>

namespace pelko {

FlowChips::FlowChips(const QStringList &items, const QSet<QString> &selected,
                     std::function<void(const QString &)> toggle, QWidget *parent)
    : QWidget(parent), m_items(items), m_selected(selected)
{
    auto *flow = new ReviewFlowLayout(this, kSpacing);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &item : items) {
        auto *chip = new StyledButton(std::make_unique<ReviewCapsuleStyle>(TextStyle{12.5, FontWeight::medium}, 10, 28,
                                                                           primaryTextColor(), themePanelFill()),
                                      item, this);
        // The text is captured by value, so the chip does not depend on the caller's list.
        connect(chip, &StyledButton::clicked, this, [toggle, item] { toggle(item); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    restyle();
}

// Measures with the chips' size hints and the spacing given to the layout, so both wrap at the
// same places. Rounding up keeps the last row whole: 57.2 becomes 58.
int FlowChips::heightForWidth(int width) const
{
    QList<QSizeF> sizes;
    for (const StyledButton *chip : m_chips)
        sizes.append(QSizeF(chip->sizeHint()));
    return int(std::ceil(ReviewFlowLayout::sizeThatFits(sizes, qreal(width), kSpacing).height()));
}

void FlowChips::setSelected(const QSet<QString> &selected)
{
    // An equal set would lead to the same looks, so no styles are made for it.
    if (selected == m_selected)
        return;
    m_selected = selected;
    restyle();
}

void FlowChips::restyle()
{
    for (qsizetype i = 0; i < m_chips.size(); ++i) {
        const bool chosen = m_selected.contains(m_items.at(i));
        m_chips.at(i)->setButtonStyle(std::make_unique<ReviewCapsuleStyle>(
            TextStyle{12.5, FontWeight::medium}, 10, 28, chosen ? themeOnBrandColor() : primaryTextColor(),
            chosen ? themeBrandColor() : primaryTextColor().withOpacity(0.06)));
    }
}

} // namespace pelko
