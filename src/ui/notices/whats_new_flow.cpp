/*
 * Shows the new version's notes page by page, then a question about what the app is used for and,
 * when needed, the updated terms. The current page number lives in the shared state, not here: the
 * buttons and keys set it there, and the state's signal brings the change back to refresh(). That
 * compares the page due with the one recorded in m_shown, builds a new one if they differ, and
 * updates the dots, the button title and the layout. While a page slides in, the old one lives on
 * as m_leaving until the transition ends. Clearing m_shown before refresh() forces a rebuild of
 * the same page, which is how texts fixed at build time are renewed.
 */
#include "ui/notices/whats_new_flow.h"

#include "account/account_store.h"
#include "account/terms_update_prompt.h"
#include "core/bilingual_text.h"
#include "core/grapheme_text.h"
#include "core/notification_hub.h"
#include "core/settings.h"
#include "ui/account/terms_update_body.h"
#include "ui/kit/accessible_dialog.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/notices/tutorial_clip_player.h"
#include "ui/notices/whats_new_picture.h"
#include "ui/onboarding/onboarding_back_button.h"
#include "ui/onboarding/onboarding_background.h"
#include "ui/onboarding/onboarding_button_style.h"
#include "ui/onboarding/purpose_picker.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace whats_new_flow_detail {

// A scroll area without a frame or a ground of its own, for content that may be taller than its room.
QScrollArea *bareScrollArea(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so with the horizontal bar off, long text wraps
    // and scrolls downwards.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the content here, which is why callers create it without
    // a parent.
    scroll->setWidget(content);
    // Its text is read through the page; a stop on the bare area itself would leave a keyboard user on nothing
    // that says what it is.
    scroll->setFocusPolicy(Qt::NoFocus);
    // After setWidget, which turns the content's own fill on: the text stands on the flow's gradient.
    content->setAutoFillBackground(false);
    return scroll;
}

void setOpacity(QWidget *widget, std::optional<qreal> opacity)
{
    if (!widget)
        return;
    // No value removes the effect altogether, which differs from an opacity of 1: a page at rest
    // is then painted without any effect in between.
    if (!opacity) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    // Our own effect, not Qt's opacity effect: a page holds buttons that draw through effects of their own, and
    // Qt's draws the page in device coordinates, where a child's effect cannot open its painter.
    ShapeEffect::of(widget)->setOpacity(*opacity);
}

} // namespace whats_new_flow_detail

// MARK: dots

WhatsNewPageDots::WhatsNewPageDots(QWidget *parent) : QWidget(parent), m_animation(new SpringAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    m_animation->setSpring(settleSpring());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    repaintOnColorChange(this);
}

void WhatsNewPageDots::setPosition(int current, int count, bool animated)
{
    // An empty count is taken as one page and the index is forced into range, so widths() and the
    // spoken name have at least one dot to work with.
    count = std::max(count, 1);
    current = std::clamp(current, 0, count - 1);
    const bool moved = current != m_current || count != m_count;
    m_previous = m_current;
    m_current = current;
    m_count = count;
    setAccessibleName(bilingualText(
        u"第 %1 页，共 %2 页"_s.arg(current + 1).arg(count),
        LocalizedText(u"Page %@ of %@"_s, {QString::number(current + 1), QString::number(count)})));
    // Three outcomes: a move that may animate springs from 0; a move that may not, or any call
    // without animation, jumps to the end; an unchanged position with animation allowed leaves a
    // running spring alone.
    if (moved && animated && isVisible()) {
        m_progress = 0;
        m_animation->animate(0.0, 1.0);
    } else if (moved || !animated) {
        m_animation->stop();
        m_progress = 1;
    }
    updateGeometry();
    update();
}

QList<qreal> WhatsNewPageDots::widths() const
{
    QList<qreal> result;
    // The extra width passes from the previous dot to the current one. At a progress of 0.25 the
    // current dot has a quarter of it and the previous one three quarters, so the row keeps its
    // total length during a move.
    const qreal extra = kCurrentWidth - kDot;
    for (int i = 0; i < m_count; ++i) {
        qreal width = kDot;
        if (i == m_current)
            width += extra * m_progress;
        // Without the second test, a dot that is both previous and current would be given both
        // shares.
        if (i == m_previous && m_previous != m_current)
            width += extra * (1 - m_progress);
        result << width;
    }
    return result;
}

QSize WhatsNewPageDots::sizeHint() const
{
    // One wide dot, the others plain, and a gap between neighbours: four pages need kCurrentWidth
    // + 3 * kDot + 3 * kSpacing.
    return QSize(int(std::ceil(kCurrentWidth + (m_count - 1) * kDot + (m_count - 1) * kSpacing)), int(kDot));
}

void WhatsNewPageDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Appearance::currentColorScheme();
    const QColor brand = themeBrandColor().resolved(scheme);
    const QColor rest = secondaryTextColor().withOpacity(0.3).resolved(scheme);
    const QList<qreal> all = widths();
    qreal total = (all.size() - 1) * kSpacing;
    for (qreal width : all)
        total += width;
    // Centred by the widths as they are now, so the row stays in the middle of whatever room the
    // widget has.
    qreal x = (width() - total) / 2;
    const qreal y = (height() - kDot) / 2;
    for (int i = 0; i < all.size(); ++i) {
        // The colour follows the width: a dot turning wide turns to the brand colour with it. The width springs
        // past its ends; the colour stops at them.
        const qreal share = std::clamp((all.at(i) - kDot) / (kCurrentWidth - kDot), 0.0, 1.0);
        QColor color;
        // Every channel, alpha included, is mixed in a straight line: share 0 gives the resting
        // colour, 1 the brand colour. The clamped share keeps the results within the range
        // setRgbF() accepts.
        color.setRgbF(rest.redF() + (brand.redF() - rest.redF()) * share,
                      rest.greenF() + (brand.greenF() - rest.greenF()) * share,
                      rest.blueF() + (brand.blueF() - rest.blueF()) * share,
                      rest.alphaF() + (brand.alphaF() - rest.alphaF()) * share);
        painter.fillPath(continuousRoundedRect(QRectF(x, y, all.at(i), kDot), kDot / 2), color);
        x += all.at(i) + kSpacing;
    }
}

// MARK: flow

WhatsNewFlow::WhatsNewFlow(WhatsNewState &state, AccountStore *account, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_account(account)
    , m_purpose(SummaryPurpose::current())
    , m_animation(new SpringAnimation(this))
{
    // Clicks the flow does not handle stop here instead of passing on to its parent.
    setAttribute(Qt::WA_NoMousePropagation);
    // The flow holds the keyboard while it is up (Return its main action, Escape its end), so a screen reader names
    // it as the window it stands for.
    setFocusPolicy(Qt::StrongFocus);
    // Over the whole window and answered before anything behind it: a modal dialog named by its title.
    exposeAsDialog(this,
                   bilingualText(u"Pelko %1 新功能"_s.arg(m_state.version()),
                                 LocalizedText(u"What’s New in Pelko %@"_s, {m_state.version()})),
                   QString());
    m_backdrop = makeBackdrop(this);
    m_back = new OnboardingBackButton(this);
    connect(m_back, &QAbstractButton::clicked, this, &WhatsNewFlow::goBack);
    m_dots = new WhatsNewPageDots(this);
    // Created without a label; the refresh() at the end of the constructor gives it one.
    m_button = new StyledButton(std::make_unique<OnboardingButtonStyle>(true), QString(), this);
    connect(m_button, &QAbstractButton::clicked, this, &WhatsNewFlow::primaryAction);

    m_animation->setSpring(gentleSpring());
    // The spring drives a single number from 0 to 1, and placePages() derives both pages'
    // positions and opacities from it.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_transition = value.toReal();
        placePages();
    });
    connect(m_animation, &QAbstractAnimation::finished, this, &WhatsNewFlow::finishTransition);

    connect(&state, &WhatsNewState::itemsChanged, this, &WhatsNewFlow::refresh);
    connect(&state, &WhatsNewState::pageChanged, this, &WhatsNewFlow::refresh);
    connect(&state, &WhatsNewState::previewingChanged, this, &WhatsNewFlow::refresh);
    connect(&state, &WhatsNewState::versionChanged, this, [this] {
        // The title names the version: the page is built again.
        m_shown.reset();
        refresh();
    });
    connect(&prompt(), &ObservableFlag::changed, this, &WhatsNewFlow::refresh);
    // The terms page is built with or without the marketing question, so a change of the flag
    // rebuilds it if it is the one on screen. Other pages do not depend on the flag and are left
    // standing.
    connect(&prompt().askMarketingFlag(), &ObservableFlag::changed, this, [this] {
        if (currentPage().kind == PageKind::terms)
            m_shown.reset();
        refresh();
    });
    if (account)
        connect(account, &AccountStore::userChanged, this, &WhatsNewFlow::refresh);
    // Labels take their text when they are built, so a new language needs the page built again.
    // The choices made so far survive, as they are kept in the flow and not in the page.
    connect(&NotificationHub::shared(), &NotificationHub::posted, this, [this](const QString &name) {
        if (name == QLatin1StringView(kLanguageChangedNotification)) {
            m_shown.reset();
            refresh();
        }
    });
    // Sets a size before refresh(), whose layout is computed from the flow's width and height.
    resize(900, 700);
    refresh();
}

WhatsNewFlow::~WhatsNewFlow() = default;

QWidget *WhatsNewFlow::pageWidget() const
{
    return m_page;
}
QLabel *WhatsNewFlow::titleLabel() const
{
    return m_title;
}
QLabel *WhatsNewFlow::noteLabel() const
{
    return m_note;
}
// Like the other part accessors, this gives null when the current page has no such part: an item
// with a clip has a player and no picture.
WhatsNewPicture *WhatsNewFlow::picture() const
{
    return m_picture;
}
TutorialClipPlayer *WhatsNewFlow::clipPlayer() const
{
    return m_player;
}
PurposePicker *WhatsNewFlow::purposePicker() const
{
    return m_picker;
}
TermsUpdateBody *WhatsNewFlow::termsBody() const
{
    return m_terms;
}

QWidget *WhatsNewFlow::makeBackdrop(QWidget *parent)
{
    return new OnboardingBackground(parent);
}

TermsUpdatePrompt &WhatsNewFlow::prompt() const
{
    return TermsUpdatePrompt::shared();
}

bool WhatsNewFlow::signedIn() const
{
    return m_account && m_account->isSignedIn();
}

// Computed afresh on every call, because the items, the preview mode, the terms flag and the
// sign-in may change while the flow is up. With three items the indices are 0 to 2 for the items,
// 3 for the purpose and 4 for the terms, if they are due.
QList<WhatsNewFlow::Page> WhatsNewFlow::pages() const
{
    QList<Page> list;
    for (int i = 0; i < int(m_state.items().size()); ++i)
        list << Page{PageKind::item, i};
    // Added without a condition, so the list is never empty; the clamp in currentIndex() and the
    // at() in currentPage() rely on that.
    list << Page{PageKind::purpose};
    if (m_state.previewing() || (prompt().needed() && signedIn()))
        list << Page{PageKind::terms};
    return list;
}

int WhatsNewFlow::currentIndex() const
{
    // The list may shrink below the stored page number. If the terms page at index 4 drops out
    // when the user signs out, four pages remain and the index becomes 3.
    return std::clamp(m_state.page(), 0, int(pages().size()) - 1);
}

WhatsNewFlow::Page WhatsNewFlow::currentPage() const
{
    return pages().at(currentIndex());
}

QString WhatsNewFlow::primaryTitle() const
{
    const QList<Page> list = pages();
    const int index = currentIndex();
    // The title follows from the position first and the kind second: the purpose page says
    // "Continue" when the terms come after it and "Go to Pelko" when it is the last.
    if (index + 1 < list.size())
        return bilingualText(u"继续"_s, u"Continue"_s);
    if (list.at(index).kind == PageKind::terms)
        return bilingualText(u"知道了"_s, u"Got It"_s);
    return bilingualText(u"进入 Pelko"_s, u"Go to Pelko"_s);
}

void WhatsNewFlow::primaryAction()
{
    const QList<Page> list = pages();
    const int index = currentIndex();
    const Page page = list.at(index);
    const bool previewing = m_state.previewing();
    // The terms page is last in the list, so acknowledging it also ends the flow. The marketing
    // choice is passed on only if the question was asked; otherwise no value is sent, which
    // differs from a "no". A preview skips this branch and closes below without acknowledging.
    if (page.kind == PageKind::terms && !previewing) {
        if (m_account)
            m_account->acknowledgeTermsUpdate(prompt().askMarketing() ? std::optional(m_marketing) : std::nullopt);
        m_state.close();
        return;
    }
    // The pick is written when the user leaves the page by the main button, not at each change in
    // the picker. A preview leaves the setting as it was.
    if (page.kind == PageKind::purpose && !previewing)
        Settings::standard().setString(QString(SummaryPurpose::kDefaultsKey), m_purpose.toRaw());
    if (index < list.size() - 1)
        withAnimation(gentleSpring(), [this, index] { m_state.setPage(index + 1); });
    else
        m_state.close();
}

void WhatsNewFlow::goBack()
{
    // Counted from the clamped index. refresh() hides the back button on the first page, so a
    // click on it does not lead below 0.
    const int index = currentIndex();
    withAnimation(gentleSpring(), [this, index] { m_state.setPage(index - 1); });
}

void WhatsNewFlow::closeByEscape()
{
    const QList<Page> list = pages();
    // Outside a preview, Escape cannot skip terms that are due: from an earlier page it jumps to
    // them, and on the terms page itself it does nothing, leaving the main button as the way out.
    // With no terms page, or in a preview, it closes the flow. The purpose pick is not stored on
    // this path.
    if (!m_state.previewing()) {
        for (int index = 0; index < list.size(); ++index) {
            if (list.at(index).kind != PageKind::terms)
                continue;
            if (index != currentIndex())
                withAnimation(gentleSpring(), [this, index] { m_state.setPage(index); });
            return;
        }
    }
    m_state.close();
}

qreal WhatsNewFlow::noteFontSize(const QString &text) const
{
    // Counted in graphemes, so an emoji made of several code points is one character. From
    // kLongNote upwards the note is set at 17; noteIsBold() uses the same limit, so the weight
    // changes together with the size.
    if (graphemeCount(text) >= kLongNote)
        return 17;
    return isCompact() ? 22 : 26;
}

bool WhatsNewFlow::noteIsBold(const QString &text) const
{
    return graphemeCount(text) < kLongNote;
}

void WhatsNewFlow::refresh()
{
    const int index = currentIndex();
    const QList<Page> list = pages();
    const Page page = list.at(index);
    // An empty m_shown equals no page, so resetting it is enough to force a rebuild. Such a
    // rebuild, like the very first page, appears without a slide, because has_value() is false.
    if (m_shown != page)
        showPage(page, m_shown.has_value() && isVisible() && changeSpring());
    m_back->setVisible(index >= 1);
    // Must come before relayout(), which places the dots by a size hint that depends on the page
    // count.
    m_dots->setPosition(index, int(list.size()), isVisible());
    m_button->setText(primaryTitle());
    // Needed after a new page is built, too: its fonts, margins and limits are set in
    // applySizes(), not by the build methods.
    relayout();
}

void WhatsNewFlow::showPage(const Page &page, bool animated)
{
    m_shown = page;
    // A page change during a slide drops the page that was still leaving, so no more than two
    // pages exist at once. m_leaving is a guarded pointer and turns null with the deletion.
    if (m_leaving)
        delete m_leaving.data();
    // Stopped before the pages are exchanged, so the earlier slide does not go on moving the new
    // page.
    m_animation->stop();
    QWidget *old = m_page;
    m_page = buildPage(page);
    // A child added to a parent that is already visible stays hidden until it is shown.
    m_page->show();
    // A new child is stacked above its older siblings, and the leaving page rises towards the top
    // bar; the back button has to stay above both.
    m_back->raise();
    if (animated && old) {
        m_leaving = old;
        // The leaving page is still visible but takes no more clicks.
        m_leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Placed at the start of the slide before the spring runs, so the new page is not seen at
        // its final position first.
        m_transition = 0;
        placePages();
        m_animation->animate(0.0, 1.0);
    } else {
        delete old;
        m_transition = 1;
        placePages();
    }
}

void WhatsNewFlow::finishTransition()
{
    m_animation->stop();
    // Set to exactly 1, so the resting position does not depend on the last value the spring
    // delivered.
    m_transition = 1;
    if (m_leaving)
        delete m_leaving.data();
    whats_new_flow_detail::setOpacity(m_page, std::nullopt);
    placePages();
}

QWidget *WhatsNewFlow::buildPage(const Page &page)
{
    // These pointers lead into the page being replaced, which may still be sliding out. Clearing
    // them all first means that they refer to the new page alone, and that applySizes() can tell
    // by null which parts it has.
    m_title = nullptr;
    m_note = nullptr;
    m_noteBox = nullptr;
    m_picture = nullptr;
    m_player = nullptr;
    m_picker = nullptr;
    m_purposeTitle = nullptr;
    m_terms = nullptr;
    m_pageMargins = nullptr;
    switch (page.kind) {
    case PageKind::item:
        return buildItemPage(m_state.items().at(page.index));
    case PageKind::purpose:
        return buildPurposePage();
    case PageKind::terms:
        return buildTermsPage();
    }
    // Reached by no listed kind; it gives the function a result on every path.
    return buildPurposePage();
}

QWidget *WhatsNewFlow::buildItemPage(const WhatsNewState::Item &item)
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    m_title = new TextLabel(page);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setText(bilingualText(u"Pelko %1 新功能"_s.arg(m_state.version()),
                                   LocalizedText(u"What’s New in Pelko %@"_s, {m_state.version()})));
    new AppFontModifier(m_title, 13, FontWeight::semibold);
    const auto colourTitle = [title = m_title.data()] {
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, themeBrandColor().resolved(Appearance::currentColorScheme()));
        title->setPalette(palette);
    };
    colourTitle();
    // The label is the connection's context, so the connection ends when the page is deleted and
    // the captured pointer is not used after that.
    connect(&Appearance::shared(), &Appearance::colorsChanged, m_title, colourTitle);
    column->addWidget(m_title);

    auto *noteContent = new QWidget;
    auto *noteColumn = new QVBoxLayout(noteContent);
    noteColumn->setContentsMargins(0, 0, 0, 0);
    noteColumn->setSpacing(4);
    m_note = new TextLabel(item.text, noteContent);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    noteColumn->addWidget(m_note);
    // Takes up spare height below the label, so a short note stays at the top.
    noteColumn->addStretch(1);
    m_noteBox = whats_new_flow_detail::bareScrollArea(noteContent, page);
    // No stretch here: applySizes() fixes the size of the note's box, and the clip or the picture
    // below takes the remaining height.
    column->addWidget(m_noteBox, 0, Qt::AlignHCenter);

    if (item.clip) {
        m_player = new TutorialClipPlayer(*item.clip, page);
        column->addWidget(m_player, 1);
    } else {
        m_picture = new WhatsNewPicture(item, 120, 120, m_state, page);
        column->addWidget(m_picture, 1);
    }
    return page;
}

QWidget *WhatsNewFlow::buildPurposePage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    // The page's outer layout is remembered so that applySizes() can change its side margins with
    // the window.
    m_pageMargins = column;
    column->addStretch(1);
    m_purposeTitle = new TextLabel(bilingualText(u"你主要用 Pelko 来…"_s, u"I’ll mostly use Pelko for…"_s), page);
    m_purposeTitle->setTextFormat(Qt::PlainText);
    m_purposeTitle->setWordWrap(true);
    m_purposeTitle->setAlignment(Qt::AlignCenter);
    column->addWidget(m_purposeTitle);
    // Starts from the pick kept in the flow, so going back, or a rebuild after a change of
    // language, shows the same choice again.
    m_picker = new PurposePicker(m_purpose, page);
    m_picker->setMaximumWidth(int(kPickerMaxWidth));
    connect(m_picker, &PurposePicker::purposeChanged, this, [this](SummaryPurpose purpose) { m_purpose = purpose; });
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // With 1000 shares against 1 on either side, the picker takes nearly the whole row until it
    // reaches its maximum width; the stretches then split the rest and centre it.
    row->addWidget(m_picker, 1000);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    return page;
}

QWidget *WhatsNewFlow::buildTermsPage()
{
    // A preview shows the question whatever the prompt says, so the full page can be seen.
    const bool askMarketing = m_state.previewing() || prompt().askMarketing();
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    m_pageMargins = row;
    row->addStretch(1);
    m_terms = new TermsUpdateBody(m_marketing, askMarketing, content);
    m_terms->setMaximumWidth(int(kTermsMaxWidth));
    connect(m_terms, &TermsUpdateBody::marketingChanged, this, [this](bool marketing) { m_marketing = marketing; });
    row->addWidget(m_terms, 1000, Qt::AlignVCenter);
    row->addStretch(1);
    // The scroll area itself is the page, so terms taller than the window can be scrolled.
    return whats_new_flow_detail::bareScrollArea(content, this);
}

void WhatsNewFlow::applySizes()
{
    const qreal w = width();
    const qreal h = height();
    if (m_note && m_noteBox) {
        const QString text = m_note->text();
        applyAppFont(m_note, noteFontSize(text), noteIsBold(text) ? FontWeight::bold : FontWeight::semibold);
        const int boxWidth = int(std::min(kNoteMaxWidth, w - 2 * sideMargin()));
        // A fifth of the flow's height, up to kNoteMaxHeight: 700 points give 140 unless that cap
        // is lower.
        const int limit = int(std::min(0.2 * h, kNoteMaxHeight));
        // Measured after the font is applied and at the width the box will get, since both decide
        // where the lines break.
        const int needed = m_note->heightForWidth(boxWidth);
        // The box is as tall as its text up to the limit, and beyond that it scrolls. The lower
        // bound of 0 keeps a very narrow window from producing a negative size.
        m_noteBox->setFixedSize(std::max(boxWidth, 0), std::max(std::min(needed, limit), 0));
    }
    if (m_picture)
        m_picture->setLimits(std::max(0.5 * h, 120.0), std::max(w - 84, 120.0));
    if (m_purposeTitle)
        applyAppFont(m_purposeTitle, isCompact() ? 26 : 32, FontWeight::bold);
    if (m_player) {
        // The player spans the full page width, so the side margins are set inside it.
        const int side = int(sideMargin());
        m_player->setContentsMargins(side, 0, side, 0);
    }
    if (m_pageMargins) {
        const int side = int(sideMargin());
        m_pageMargins->setContentsMargins(side, 0, side, 0);
    }
}

void WhatsNewFlow::relayout()
{
    m_backdrop->setGeometry(rect());
    // Kept at the bottom of the stack, behind the pages and the controls.
    m_backdrop->lower();
    const qreal side = sideMargin();
    const qreal columnWidth = std::max<qreal>(0, width() - 2 * side);
    const int backSize = int(OnboardingBackButton::kSize);
    m_back->setGeometry(int(side), int(kTopMargin + (kTopBarHeight - backSize) / 2), backSize, backSize);

    const qreal buttonWidth = std::min(kButtonMaxWidth, columnWidth);
    // The lower controls are worked out upwards from the bottom edge: first the button, then the
    // dots above it. placePages() gives the page the room that is left below the top bar.
    const qreal buttonTop = height() - bottomMargin() - buttonHeight();
    m_button->setGeometry(QRectF((width() - buttonWidth) / 2, buttonTop, buttonWidth, buttonHeight()).toRect());
    const QSize dots = m_dots->sizeHint();
    const qreal dotsTop = buttonTop - kDotsGap - dots.height();
    m_dots->setGeometry(QRectF((width() - dots.width()) / 2, dotsTop, dots.width(), dots.height()).toRect());
    // Done before the page is placed, so that its geometry is set with the new fonts, margins and
    // limits already in force.
    applySizes();
    placePages();
}

void WhatsNewFlow::placePages()
{
    // Pages take the full width and keep the side margins inside, so a picture's shadow may reach into them.
    const qreal top = kTopMargin + kTopBarHeight;
    // Has to agree with relayout(): margin, button, gap and dots, then a second gap that separates
    // the dots from the page.
    const qreal bottom = height() - bottomMargin() - buttonHeight() - 2 * kDotsGap - m_dots->sizeHint().height();
    const QRectF area(0, top, width(), std::max<qreal>(0, bottom - top));
    const bool moving = m_transition < 1;
    if (m_page) {
        // At a transition of 0.25 the new page lies three quarters of kRiseIn below its place at
        // an opacity of 0.25, while the leaving one has risen a quarter of kRiseOut and is at
        // 0.75.
        m_page->setGeometry(area.translated(0, kRiseIn * (1 - m_transition)).toRect());
        whats_new_flow_detail::setOpacity(m_page, moving ? std::optional(m_transition) : std::nullopt);
    }
    if (m_leaving) {
        m_leaving->setGeometry(area.translated(0, -kRiseOut * m_transition).toRect());
        whats_new_flow_detail::setOpacity(m_leaving, 1 - m_transition);
    }
}

void WhatsNewFlow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void WhatsNewFlow::keyPressEvent(QKeyEvent *event)
{
    // The main button is the default action.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Goes through the button's own click, so the key and the mouse take the same path into
        // primaryAction().
        m_button->click();
        return;
    }
    // Escape together with a modifier is not taken as closing and goes on to the base class with
    // the other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeByEscape();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pelko
