/*
 * Stacks a symbol, a title, a hint and a button in a centred column for a list without sets. The
 * filter is only stored by its setter and read when the button is clicked, so a request carries
 * the course chosen at that moment.
 */
#include "ui/review/review_sets_empty_state.h"

#include "core/bilingual_text.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/review_capsule_style.h"
#include "ui/review/review_text_label.h"
#include "ui/review/review_ui.h"
#include "ui/shell/symbol_glyph.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

ReviewSetsEmptyState::ReviewSetsEmptyState(const ReviewViewContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 40, 0, 40);
    column->setSpacing(12);
    auto *symbol = new SymbolGlyph(u"rectangle.on.rectangle.angled"_s, 36, themeBrandColor(), this);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(makeReviewTextLabel(bilingualText(u"还没有复习集"_s, u"No review sets yet"_s), 17,
                                          FontWeight::semibold, primaryTextColor(), this),
                      0, Qt::AlignHCenter);
    QLabel *hint = makeReviewTextLabel(
        bilingualText(u"在录音的「复习」页生成本堂课的卡片，或者点「+」选几节课、几个章节一起复习。"_s,
                      u"Make cards for one lecture from its Review tab, or tap + to combine lectures and chapters."_s),
        14, FontWeight::regular, secondaryTextColor(), this);
    // Wrapping makes the column's height depend on its width, which is why the set list asks this
    // widget for heightForWidth before it falls back on the size hint.
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    // Added without an alignment, so the label gets the full width to wrap in; the text is centred
    // inside the label instead.
    column->addWidget(hint);
    column->addSpacing(4);
    m_button = new StyledButton(std::make_unique<ReviewCapsuleStyle>(TextStyle{15, FontWeight::semibold}, 20, 44,
                                                                     themeOnBrandColor(), themeBrandColor()),
                                bilingualText(u"新建复习集"_s, u"New Review Set"_s), this);
    m_button->setSymbolName(u"plus"_s);
    column->addWidget(m_button, 0, Qt::AlignHCenter);
    connect(m_button, &StyledButton::clicked, this, [this] {
        // Without a review UI in the context the click does nothing.
        if (m_context.ui)
            m_context.ui->requestNewSet(m_filter);
    });
}

} // namespace pelko
