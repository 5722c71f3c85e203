/*
 * Draws a capsule chip with the title of one language option and gives it a pop-up menu of the
 * options the current recordings offer. The chip keeps its own copy of the chosen source;
 * current() matches that copy against options(), and both the menu's check mark and the chip's
 * title come from its answer. New recordings or a chosen item rebuild the menu first, then
 * followCurrent() springs the width if the title differs.
 */
#include "ui/review/review_language_menu.h"

#include "core/bilingual_text.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/spring.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_language_menu_detail {

constexpr qreal kGlobeSide = 12;
constexpr qreal kChevronSide = 9;

QFont titleFont()
{
    return appFont(ReviewLanguageMenu::kTitleSize, FontWeight::semibold);
}

// Padding, globe, gap, text, gap, chevron, padding: 11 + 12 + 4 + text + 4 + 9 + 11, so a title 60
// wide gives 111. paintEvent() places the same parts, so the two have to change together or the
// title gets clipped.
qreal chipWidth(const QString &title)
{
    const qreal text = QFontMetricsF(titleFont()).horizontalAdvance(title);
    return ReviewLanguageMenu::kPadding * 2 + kGlobeSide + ReviewLanguageMenu::kSpacing + text
         + ReviewLanguageMenu::kSpacing + kChevronSide;
}

} // namespace review_language_menu_detail

ReviewLanguageMenu::ReviewLanguageMenu(const QList<MeetingProject *> &projects, QWidget *parent)
    : QToolButton(parent), m_projects(projects), m_saved(ReviewLanguage::saved()), m_menu(new QMenu(this)),
      m_width(new SpringAnimation(this))
{
    setPopupMode(QToolButton::InstantPopup);
    setMenu(m_menu);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(bilingualText(u"复习的语言"_s, u"Review language"_s));
    m_width->setSpring(standardSpring());
    connect(m_width, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_drawnWidth = value.toReal();
        updateGeometry();
        update();
    });
    // The options follow the recordings and the interface language of the moment the menu opens.
    connect(m_menu, &QMenu::aboutToShow, this, &ReviewLanguageMenu::rebuildMenu);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    rebuildMenu();
    m_shownTitle = current().title;
    // Set directly rather than through the spring, so the first title appears at its full width.
    m_drawnWidth = review_language_menu_detail::chipWidth(m_shownTitle);
    setAccessibleDescription(m_shownTitle);
}

void ReviewLanguageMenu::setProjects(const QList<MeetingProject *> &projects)
{
    m_projects = projects;
    rebuildMenu();
    followCurrent();
}

QList<ReviewLanguage::Option> ReviewLanguageMenu::options() const
{
    return ReviewLanguage::options(m_projects);
}

ReviewLanguage::Option ReviewLanguageMenu::current() const
{
    const QList<ReviewLanguage::Option> offered = options();
    for (const ReviewLanguage::Option &option : offered)
        if (option.source == m_saved)
            return option;
    // A saved source that these recordings do not offer falls back to the first option, and
    // m_saved stays as it was. options() has to return at least one entry, as first() needs one.
    return offered.first();
}

void ReviewLanguageMenu::choose(const ReviewLanguage::Option &option)
{
    ReviewLanguage::setSaved(option.source);
    // Comes before the two calls below, since both ask current(), which reads m_saved.
    m_saved = option.source;
    rebuildMenu();
    followCurrent();
}

void ReviewLanguageMenu::followCurrent()
{
    const QString title = current().title;
    setAccessibleDescription(title);
    if (title == m_shownTitle)
        return;
    m_shownTitle = title;
    // Starts from the width drawn at this moment, so a title that changes in mid-spring carries on
    // without a jump.
    m_width->stop();
    m_width->animate(m_drawnWidth, review_language_menu_detail::chipWidth(title));
    update();
}

void ReviewLanguageMenu::rebuildMenu()
{
    m_menu->clear();
    const ReviewLanguage::Option chosen = current();
    for (const ReviewLanguage::Option &option : options()) {
        QAction *action = m_menu->addAction(option.title);
        action->setData(option.source.toRaw());
        // The menu draws the check mark of the current item.
        action->setCheckable(true);
        action->setChecked(option == chosen);
        // The option is captured by value: the list it belongs to is gone once the loop ends.
        connect(action, &QAction::triggered, this, [this, option] { choose(option); });
    }
}

QSize ReviewLanguageMenu::sizeHint() const
{
    // m_shownTitle is already the new title while the spring runs. Growing from 111 to 140, the
    // hint is at least 140 from the start, so the longer title has room; shrinking from 140 to
    // 111, it follows the spring down and stops at 111.
    const qreal width = std::max(m_drawnWidth, review_language_menu_detail::chipWidth(m_shownTitle));
    return QSize(int(std::ceil(width)), int(kHeight));
}

void ReviewLanguageMenu::paintEvent(QPaintEvent *)
{
    using namespace review_language_menu_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, primaryTextColor().withOpacity(isDown() ? 0.12 : 0.06).color());
    const QColor ink = secondaryTextColor().color();
    qreal x = kPadding;
    const qreal mid = bounds.height() / 2;
    paintSymbol(painter, QRectF(x, mid - kGlobeSide / 2, kGlobeSide, kGlobeSide), u"globe"_s, ink);
    x += kGlobeSide + kSpacing;
    const qreal chevronX = bounds.width() - kPadding - kChevronSide;
    painter.setFont(titleFont());
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, std::max<qreal>(0, chevronX - kSpacing - x), bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_shownTitle);
    paintSymbol(painter, QRectF(chevronX, mid - kChevronSide / 2, kChevronSide, kChevronSide),
                u"chevron.up.chevron.down"_s, ink);
}

} // namespace pelko
