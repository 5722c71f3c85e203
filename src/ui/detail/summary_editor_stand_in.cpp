/*
 * Turns the parameters into a column of text rows, and on later updates either builds the column
 * again or only restyles it. load() empties and refills the column. update() compares the incoming
 * keys with the stored ones, calls load() when either differs, then applies margin, highlight and
 * focus to the rows that stand.
 */
#include "ui/detail/summary_editor_stand_in.h"

#include "ui/detail/detail_scroll_column.h"

#include <QLayoutItem>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

// m_column reads m_params.scrollSink, so m_params must stay declared before it in the class.
SummaryEditorStandIn::SummaryEditorStandIn(Params params, QWidget *parent)
    : QWidget(parent)
    , m_params(std::move(params))
    , m_column(new DetailScrollColumn(m_params.scrollSink, 10, this))
{
    setObjectName(u"SummaryEditorView"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_column);
    load();
}

void SummaryEditorStandIn::load()
{
    QVBoxLayout *column = m_column->column();
    // takeAt() hands over the layout item but not its widget, so both are deleted; a spacing item
    // has no widget.
    while (QLayoutItem *item = column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The old footer went with the rows, so its pointer must not outlive them.
    m_footer = nullptr;
    m_column->setTopMargin(int(m_params.topMargin));
    if (m_params.document) {
        const auto &blocks = m_params.document->blocks;
        for (size_t i = 0; i < blocks.size(); ++i) {
            const bool heading = blocks[i].kind.isHeading();
            auto *row = new AnchoredText(u"d-"_s + QString::number(i), blocks[i].plainText(), heading ? 19 : 15);
            m_column->addRow(row);
        }
    }
    if (m_params.footer) {
        m_footer = m_params.footer();
        if (m_footer)
            m_column->addRow(m_footer);
    }
    column->addSpacing(int(m_params.bottomMargin));
    m_column->setHighlight(m_params.query, {});
}

void SummaryEditorStandIn::update(Params params)
{
    // Compared before m_params is overwritten, since the old keys are lost after that.
    const bool reload = params.docKey != m_params.docKey || params.footerKey != m_params.footerKey;
    const bool focus = params.focusToken != m_params.focusToken;
    m_params = std::move(params);
    if (reload)
        load();
    m_column->setTopMargin(int(m_params.topMargin));
    const QString active = m_params.activeBlock ? u"d-"_s + QString::number(*m_params.activeBlock) : QString();
    m_column->setHighlight(m_params.query, active);
    if (focus && !active.isEmpty())
        m_column->scrollToAnchor(active);
}

} // namespace pelko
