/*
 * Lays out a popup notice as one horizontal row and lets it be closed by its close mark or an
 * upward drag. build() makes the whole row from the notice, and can run again because it first
 * deletes the old row with everything in it. A drag is followed from press to release through the
 * press position and the dragging flag, and whether it closes the banner is decided only on
 * release. The glass background is painted by the banner itself, behind the row.
 */
#include "ui/notices/app_popup_banner.h"

#include "core/bilingual_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/theme_colors.h"
#include "ui/notices/app_popup_buttons.h"
#include "ui/notices/app_popup_colors.h"
#include "ui/notices/app_popup_image.h"
#include "ui/notices/popup_glass_background.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace app_popup_banner_detail {

// The 8-point dot in the notice's accent, where the banner has no picture.
class AccentDot final : public QWidget
{
public:
    explicit AccentDot(AppPopupNotice notice, QWidget *parent = nullptr) : QWidget(parent), m_notice(std::move(notice))
    {
        setFixedSize(8, 8);
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(popupAccentColor(m_notice).color());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    AppPopupNotice m_notice;
};

// The banner's close mark: "xmark" at 12 points bold in the secondary colour, in a 28 × 32 hit area.
class CloseMarkStyle final : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{12, FontWeight::bold}; }
    std::optional<qreal> height() const override { return 32; }
    std::optional<qreal> fixedWidth() const override { return 28; }
    std::optional<QColor> foreground(const ButtonState &) const override { return secondaryTextColor().color(); }
};

} // namespace app_popup_banner_detail

AppPopupBanner::AppPopupBanner(AppPopupNotice notice, std::function<void()> onClose, QWidget *parent)
    : AppPopupForm(std::move(notice), std::move(onClose), parent)
{
    setObjectName(u"AppPopupBanner"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setMaximumWidth(int(kMaximumWidth));
    // The outer layout must exist before build() runs, since build() adds its row to it.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    repaintOnColorChange(this);
    build();
}

int AppPopupBanner::trailingPadding() const
{
    return notice().dismissible ? 8 : 12;
}

int AppPopupBanner::heightForWidth(int width) const
{
    // The row's own margins are part of the layout's answer, so this is the height of the whole
    // banner.
    return layout()->totalHeightForWidth(width);
}

void AppPopupBanner::build()
{
    using namespace app_popup_banner_detail;
    // Deleting the row also deletes the widgets inside it and takes it out of the outer layout.
    // The pointers to those widgets are cleared next, so none is left dangling.
    delete m_row;
    m_buttons.clear();
    m_thumbnail = nullptr;
    m_dot = nullptr;
    m_close = nullptr;

    m_row = new QWidget;
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(14, 10, trailingPadding(), 10);
    row->setSpacing(10);
    // The banner keeps its thumbnail wherever the notice places its picture.
    if (hasImage()) {
        m_thumbnail = new AppPopupImage(*notice().imageURL, 24, 12);
        m_thumbnail->setFixedSize(44, 44);
        m_thumbnail->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(m_thumbnail, &AppPopupImage::failed, this, &AppPopupBanner::setImageFailed);
        row->addWidget(m_thumbnail, 0, Qt::AlignVCenter);
    } else {
        m_dot = new AccentDot(notice());
        row->addWidget(m_dot, 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new FittedText(TextStyle{15, FontWeight::semibold}, primaryTextColor(), 2);
    m_title->setText(notice().title);
    texts->addWidget(m_title);
    // Stays null for a notice without body text, so the title stands alone in its column.
    m_body = nullptr;
    if (!notice().body.isEmpty()) {
        m_body = new FittedText(TextStyle{13, FontWeight::regular}, secondaryTextColor(), 2);
        m_body->setText(notice().body);
        texts->addWidget(m_body);
    }
    // The stretch of 1 gives the texts the spare width, which keeps the buttons and the close mark
    // at the trailing edge.
    row->addLayout(texts, 1);
    row->addSpacing(4);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (const AppPopupNotice::ButtonItem &item : notice().orderedButtons()) {
        auto *button = new AppPopupButton(notice(), item, true, onClose());
        // Neither Tab nor a click moves the keyboard focus to the banner's buttons; the close mark
        // is set the same way.
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
        m_buttons << button;
    }
    row->addLayout(buttons);
    // Without this branch m_close stays null, so code using it has to allow for a notice that
    // cannot be dismissed.
    if (notice().dismissible) {
        m_close = new StyledButton(std::make_unique<CloseMarkStyle>());
        m_close->setSymbolName(u"xmark"_s);
        m_close->setAccessibleName(bilingualText(u"关闭"_s, u"Close"_s));
        m_close->setFocusPolicy(Qt::NoFocus);
        connect(m_close, &QAbstractButton::clicked, this, &AppPopupBanner::close);
        row->addWidget(m_close, 0, Qt::AlignVCenter);
    }
    // The row was made without a parent; adding it here hands it to the banner, which then owns
    // it.
    layout()->addWidget(m_row);
}

void AppPopupBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPopupGlassBackground(painter, rect(), kCornerRadius);
}

void AppPopupBanner::mousePressEvent(QMouseEvent *event)
{
    // A stored position marks a press under way; moves and releases without one are accepted but
    // change nothing.
    m_pressAt = event->position();
    m_dragging = false;
    event->accept();
}

void AppPopupBanner::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt)
        return;
    const QPointF travel = event->position() - *m_pressAt;
    // The distance counts in every direction: a travel of (3, 4) is 5 long. Once set, the flag
    // holds until release, even if the pointer comes back to where it started.
    if (!m_dragging && std::hypot(travel.x(), travel.y()) >= kDragMinimum)
        m_dragging = true;
    event->accept();
}

void AppPopupBanner::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressAt) {
        const QPointF travel = event->position() - *m_pressAt;
        // A release without moves still counts its travel as a drag when it went far enough.
        const bool dragged = m_dragging || std::hypot(travel.x(), travel.y()) >= kDragMinimum;
        m_pressAt.reset();
        m_dragging = false;
        // Upward travel is negative, as y grows downwards. Only the end point counts, so dragging
        // up and back down again leaves the banner open, as does a travel of exactly kCloseDrag or
        // a purely sideways one.
        if (dragged && travel.y() < -kCloseDrag && notice().dismissible)
            close();
    }
    event->accept();
}

} // namespace pelko
