/*
 * Each signal from the generator leads to refresh(), which reads the running state and the stored
 * error afresh and fits the loader row, the error text and the widget's own visibility to them.
 * Without a generator nothing is connected and the widget stays hidden.
 */
#include "ui/review/review_regenerate_status.h"

#include "ai/review_generator.h"
#include "core/bilingual_text.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/review/review_error_text.h"
#include "ui/review/review_text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

ReviewRegenerateStatus::ReviewRegenerateStatus(ReviewGenerator *generator, const QUuid &setID, QWidget *parent)
    : QWidget(parent), m_generator(generator), m_setID(setID), m_loaderRow(new QWidget(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout(m_loaderRow);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    row->addWidget(new PelkoLoader(20, m_loaderRow));
    row->addWidget(makeReviewTextLabel(bilingualText(u"正在重新生成，通常要半分钟到一分钟……"_s,
                                                     u"Regenerating. This usually takes 30–60 seconds…"_s),
                                       13, FontWeight::regular, secondaryTextColor(), m_loaderRow),
                   1);
    column->addWidget(m_loaderRow);
    if (m_generator) {
        connect(m_generator, &ReviewGenerator::runningChanged, this, &ReviewRegenerateStatus::refresh);
        connect(m_generator, &ReviewGenerator::errorsChanged, this, &ReviewRegenerateStatus::refresh);
    }
    // The signals report only later changes, so a run or failure that is already there has to be
    // picked up here.
    refresh();
}

bool ReviewRegenerateStatus::isShowingLoader() const
{
    // isHidden() looks at the row's own flag, so the answer holds even while a parent is not on
    // screen.
    return !m_loaderRow->isHidden();
}

void ReviewRegenerateStatus::refresh()
{
    const bool running = m_generator && m_generator->isGenerating(m_setID);
    m_loaderRow->setVisible(running);
    // An error still stored from an earlier run is left out while a new one is going.
    const std::optional<QString> failure =
        !running && m_generator && m_generator->errors().contains(m_setID)
            ? std::optional<QString>(m_generator->errors().value(m_setID))
            : std::nullopt;
    // The label is replaced only when its message changes; deleting it also takes it out of the
    // layout.
    if (m_error && (!failure || m_error->message() != *failure)) {
        delete m_error;
        m_error = nullptr;
    }
    if (failure && !m_error) {
        m_error = new ReviewErrorText(*failure, dynamicColor(0xD93025, 0xFF5A4F), std::nullopt, this);
        layout()->addWidget(m_error);
    }
    setVisible(running || failure);
}

} // namespace pelko
