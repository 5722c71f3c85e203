/*
 * Builds the whole table in the constructor as a vertical stack of rows and dividers, with no way
 * to change it afterwards, so a changed glossary needs a new widget. The row and its three texts
 * share the anchor made by rowAnchor, which ties a search match to its place on the page.
 */
#include "ui/detail/glossary_table.h"

#include "ui/detail/detail_scroll_column.h"
#include "ui/kit/app_font.h"
#include "ui/kit/theme_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace glossary_table_detail {

AnchoredText *cell(const QString &anchor, const QString &text, qreal size, FontWeight weight, const QColor &color)
{
    auto *label = new AnchoredText(anchor, text, size);
    applyAppFont(label, size, weight);
    // HexArgb keeps the opacity in the colour name, which the default format would drop: the
    // explanation's 0.85 becomes a leading alpha byte of about d9.
    label->setStyleSheet(u"color: %1;"_s.arg(color.name(QColor::HexArgb)));
    return label;
}

} // namespace glossary_table_detail

// Positions count from zero, so the first row is "g-0"; reordering the terms moves the anchors
// with the positions, not with the terms.
QString GlossaryTable::rowAnchor(qsizetype index)
{
    return u"g-"_s + QString::number(index);
}

GlossaryTable::GlossaryTable(const QList<GlossaryTerm> &terms, QWidget *parent)
    : QWidget(parent)
{
    namespace d = glossary_table_detail;
    setObjectName(u"GlossaryTable"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QColor explanation = primaryTextColor().color();
    explanation.setAlphaF(0.85);
    for (qsizetype i = 0; i < terms.size(); ++i) {
        const GlossaryTerm &term = terms.at(i);
        const QString anchor = rowAnchor(i);
        auto *row = new QWidget;
        // The row is found first by its anchor, so the page scrolls to the whole row; its three texts carry the
        // same anchor and light up together as the active match.
        row->setObjectName(anchor);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 16, 0, 16);
        line->setSpacing(20);
        auto *termColumn = new QWidget;
        termColumn->setFixedWidth(kTermColumnWidth);
        auto *termLayout = new QVBoxLayout(termColumn);
        termLayout->setContentsMargins(0, 0, 0, 0);
        termLayout->setSpacing(4);
        termLayout->addWidget(d::cell(anchor, term.english, 17, FontWeight::semibold, primaryTextColor().color()));
        termLayout->addWidget(d::cell(anchor, term.chinese, 15, FontWeight::regular, themeBrandColor().color()));
        line->addWidget(termColumn, 0, Qt::AlignTop);
        AnchoredText *explained = d::cell(anchor, term.explanation, 15, FontWeight::regular, explanation);
        explained->setExtraLineSpacing(4);
        // The stretch of 1 gives the explanation all the width left beside the fixed term column.
        line->addWidget(explained, 1, Qt::AlignTop);
        layout->addWidget(row);
        // Three terms get two dividers, after rows 0 and 1; an empty list builds nothing.
        if (i + 1 < terms.size()) {
            auto *divider = new QFrame;
            divider->setObjectName(u"glossaryDivider"_s);
            divider->setFixedHeight(1);
            // The line is the frame's own background, so it shows only with auto-fill on and the
            // Window role set.
            divider->setAutoFillBackground(true);
            QPalette palette = divider->palette();
            palette.setColor(QPalette::Window, hairlineColor().color());
            divider->setPalette(palette);
            layout->addWidget(divider);
        }
    }
}

} // namespace pelko
