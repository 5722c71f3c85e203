#pragma once
// The glossary tab's body: one row per term of the summary, in stored order, the English term over its Chinese
// rendering in a 220-point column and the explanation beside it, dividers between rows only. Every row is
// anchored "g-" + its position for find-in-page; all texts can be selected.
#include "model/glossary_term.h"

#include <QList>
#include <QWidget>

namespace pelko {

class GlossaryTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTermColumnWidth = 220;

    explicit GlossaryTable(const QList<GlossaryTerm> &terms, QWidget *parent = nullptr);

    static QString rowAnchor(qsizetype index);
};

} // namespace pelko
