/*
 * Leads from picking lectures through the running job to a finished set, with refresh choosing the
 * stage from the present state. m_state holds the set's id, and the running job, its error and the
 * stored set are looked up by that id. Signals from the state, the slot, the generator and the
 * store lead to refresh, which replaces the slot's view when the stage changes. A failed job leads
 * back to the picker.
 */
#include "ui/review/new_review_set_sheet.h"

#include "ai/review_generator.h"
#include "core/bilingual_text.h"
#include "review/review_store.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/sheet_fit.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loading_view.h"
#include "ui/review/new_review_set_state.h"
#include "ui/review/review_content_slot.h"
#include "ui/review/review_capsule_style.h"
#include "ui/review/review_lecture_picker.h"
#include "ui/review/review_text_label.h"
#include "ui/review/review_ui.h"
#include "ui/shell/symbol_glyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace new_review_set_sheet_detail {

// The title bar's close button: the symbol alone in a 32-point frame.
class CloseButtonStyle : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{13, FontWeight::bold}; }
    // The button state is ignored, so hovering or pressing does not change the symbol's colour.
    std::optional<QColor> foreground(const ButtonState &) const override { return secondaryTextColor().color(); }
    std::optional<qreal> height() const override { return 32; }
    std::optional<qreal> fixedWidth() const override { return 32; }
};

} // namespace new_review_set_sheet_detail

// The slot puts its views into m_body, so that layout has to exist before the slot. It is made
// without a parent and joins the sheet through addLayout below.
NewReviewSetSheet::NewReviewSetSheet(const ReviewViewContext &context, const std::optional<QString> &initialCategory,
                                     QWidget *parent)
    : QDialog(parent), m_context(context),
      m_state(new NewReviewSetState(context.library, context.generator, initialCategory, this)),
      m_body(new QVBoxLayout),
      m_close(new StyledButton(std::make_unique<new_review_set_sheet_detail::CloseButtonStyle>())),
      m_slot(new ReviewContentSlot(m_body, 0, this))
{
    setObjectName(u"NewReviewSetSheet"_s);
    // The sheet lies on the surface colour; a new content fades in from it as the running value changes.
    m_slot->setFadeGround([] { return themeSurfaceColor().color(); });
    setWindowTitle(bilingualText(u"新建复习集"_s, u"New Review Set"_s));
    // Blocks the parent window while the sheet is open, but not the application's other windows.
    setWindowModality(Qt::WindowModal);
    resize(kIdealWidth, kIdealHeight);
    // In a small window the sheet takes what the window leaves it, and its list of lectures scrolls.
    SheetFit::attachResizable(this, QSize(kMinWidth, kMinHeight));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *titleBar = new QHBoxLayout;
    titleBar->setContentsMargins(20, 18, 20, 10);
    titleBar->addWidget(makeReviewTextLabel(bilingualText(u"新建复习集"_s, u"New Review Set"_s), 19,
                                            FontWeight::semibold, primaryTextColor()));
    titleBar->addStretch(1);
    m_close->setSymbolName(u"xmark"_s);
    m_close->setAccessibleName(bilingualText(u"关闭"_s, u"Close"_s));
    // The close button and Escape (QDialog's own) both only close: nothing of the generation is touched.
    connect(m_close, &StyledButton::clicked, this, &QDialog::reject);
    titleBar->addWidget(m_close);
    column->addLayout(titleBar);
    // The stretch gives the body all the height that the title bar leaves.
    column->addLayout(m_body, 1);

    connect(m_state, &NewReviewSetState::changed, this, &NewReviewSetSheet::refresh);
    connect(m_slot, &ReviewContentSlot::loaderUpChanged, this, &NewReviewSetSheet::refresh);
    if (m_context.generator) {
        connect(m_context.generator, &ReviewGenerator::runningChanged, this, &NewReviewSetSheet::refresh);
        connect(m_context.generator, &ReviewGenerator::errorsChanged, this, &NewReviewSetSheet::refresh);
    }
    // The ready stage depends on the set being in the store, so its arrival there has to cause a
    // refresh too.
    if (m_context.store)
        connect(m_context.store, &ReviewStore::setsChanged, this, &NewReviewSetSheet::refresh);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

NewReviewSetSheet::~NewReviewSetSheet()
{
    // Hiding the sheet on the way out hides the loading view, which must not call back into a sheet that is gone.
    disconnect(m_slot, nullptr, this, nullptr);
}

bool NewReviewSetSheet::loaderUp() const
{
    return m_slot->loaderUp();
}

PelkoLoadingView *NewReviewSetSheet::loadingView() const
{
    return m_slot->loading();
}

QUuid NewReviewSetSheet::setID() const
{
    return m_state->setID();
}

// False without a store, in which case the ready stage is not reached.
bool NewReviewSetSheet::stored() const
{
    return m_context.store && m_context.store->findSet(setID()).has_value();
}

// Gives nothing both without a generator and without an error for this set's id; errors of other
// sets are not looked at.
std::optional<QString> NewReviewSetSheet::failure() const
{
    if (!m_context.generator || !m_context.generator->errors().contains(setID()))
        return std::nullopt;
    return m_context.generator->errors().value(setID());
}

// The generating stage lasts while the job runs or the loading view is still up. After that, ready
// needs a started job, no error and a stored set; anything else, a failure included, means the
// picker.
void NewReviewSetSheet::refresh()
{
    const bool running = m_context.generator && m_context.generator->isGenerating(setID());
    Content content = Content::picker;
    if (running || m_slot->loaderUp())
        content = Content::generating;
    else if (m_state->started() && !failure() && stored())
        content = Content::ready;

    if (content == Content::generating && m_slot->loading()) {
        // Told on each call, as the outcome can change while the same loading view stays up. A
        // stored set does not count as success while there is an error for it.
        m_slot->loading()->setSuccess(stored() && !failure());
        m_slot->loading()->setFinished(!running);
    }
    // Keeps the view within a stage. Otherwise each change of m_state, which the picker works on,
    // would replace the picker in the middle of its use.
    if (content == m_content && m_built)
        return;
    m_content = content;
    m_built = true;
    // The views behind these pointers are about to be replaced; the branch below sets the one that
    // belongs to the new stage.
    m_picker = nullptr;
    m_start = nullptr;

    switch (content) {
    case Content::picker:
        // The picker works on the sheet's own m_state, so one made after a failed job goes on with
        // the same state object.
        m_picker = new ReviewLecturePicker(*m_state, m_context);
        m_slot->show(m_picker);
        break;
    case Content::generating: {
        auto *loading = new PelkoLoadingView(QString(),
                                         bilingualText(u"正在生成，通常要半分钟到一分钟。可以先关掉，做好后会出现在「复习」里。"_s,
                                                       u"Generating — usually 30–60 seconds. You can close this; it’ll "
                                                       u"appear in Review when ready."_s));
        // The new view gets its state here, because the block above reaches just a loading view
        // that was already up.
        loading->setSuccess(stored() && !failure());
        loading->setFinished(!running);
        m_slot->showLoading(loading);
        break;
    }
    case Content::ready: {
        auto *ready = new QWidget;
        auto *layout = new QVBoxLayout(ready);
        layout->setSpacing(14);
        layout->addStretch(1);
        layout->addWidget(new SymbolGlyph(u"checkmark.seal.fill"_s, 50, themeBrandColor()), 0, Qt::AlignHCenter);
        layout->addWidget(makeReviewTextLabel(bilingualText(u"复习集做好了"_s, u"Your review set is ready"_s), 19,
                                              FontWeight::semibold, primaryTextColor()),
                          0, Qt::AlignHCenter);
        m_start = new StyledButton(std::make_unique<ReviewCapsuleStyle>(TextStyle{16, FontWeight::semibold}, 24, 48,
                                                                        themeOnBrandColor(), themeBrandColor()),
                                   bilingualText(u"开始复习"_s, u"Start Reviewing"_s));
        // The set's id is not captured; startReviewing asks for it at the click.
        connect(m_start, &StyledButton::clicked, this, &NewReviewSetSheet::startReviewing);
        layout->addWidget(m_start, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        m_slot->show(ready);
        break;
    }
    }
}

void NewReviewSetSheet::startReviewing()
{
    // The id and the ReviewUI are copied out before accept closes the sheet, so the lines after it
    // read no members.
    const QUuid id = setID();
    ReviewUI *ui = m_context.ui;
    accept();
    // The study view is asked for with a delay instead of at once, as the sheet has only just been
    // told to close.
    if (ui)
        ui->presentLater(kPresentDelayMs, id, false);
}

void NewReviewSetSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Fills the ground with the colour that the slot fades from, read on each paint so that a
    // theme change shows with the next repaint.
    painter.fillRect(rect(), themeSurfaceColor().color());
}

} // namespace pelko
