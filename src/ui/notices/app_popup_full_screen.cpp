/*
 * Lays a notice over the whole page in layers: an optional picture with its fade, a content column
 * and an optional close button. The layers are plain children without a common layout, so
 * applySizes() gives them their geometry after each build and each resize. build() throws the
 * layers away and makes them again, which is how the page loses a picture that failed. The title
 * and body scroll together while the buttons stay below them.
 */
#include "ui/notices/app_popup_full_screen.h"

#include "core/bilingual_text.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/notices/app_popup_buttons.h"
#include "ui/notices/app_popup_image.h"
#include "ui/notices/app_popup_surface.h"
#include "ui/notices/app_popup_text_scroll.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace app_popup_full_screen_detail {

// The round close button: "xmark" at 15 points bold on the themed glass, 40 × 40, taking clicks in its circle.
class RoundCloseStyle final : public CircleBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{15, FontWeight::bold}; }
    std::optional<qreal> height() const override { return 40; }
    // Equal width and height make the ellipse drawn below a circle.
    std::optional<qreal> fixedWidth() const override { return 40; }
    std::optional<QColor> foreground(const ButtonState &) const override { return primaryTextColor().color(); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the painter's current pen would add an outline to the disc.
        painter.setPen(Qt::NoPen);
        painter.setBrush(themePanelFill().color());
        painter.drawEllipse(rect);
    }
};

inline constexpr int kClosePadding = 16;

} // namespace app_popup_full_screen_detail

AppPopupFullScreen::AppPopupFullScreen(AppPopupNotice notice, std::function<void()> onClose, QWidget *parent)
    : AppPopupForm(std::move(notice), std::move(onClose), parent)
{
    setObjectName(u"AppPopupFullScreen"_s);
    setFocusPolicy(Qt::StrongFocus);
    repaintOnColorChange(this);
    build();
}

void AppPopupFullScreen::build()
{
    using namespace app_popup_full_screen_detail;
    // All of these are null on the first build. The title, the scroll area and the buttons live
    // inside m_content, go with it and are assigned again further down.
    delete m_background;
    delete m_fade;
    delete m_content;
    delete m_close;
    // These three are plain pointers that this build may leave unassigned, for instance when the
    // picture failed, so they must not keep the deleted objects' addresses.
    m_fade = nullptr;
    m_topImage = nullptr;
    m_close = nullptr;

    if (hasBackgroundImage()) {
        m_background = new AppPopupImage(*notice().imageURL, 64, 0, this);
        connect(m_background, &AppPopupImage::failed, this, &AppPopupFullScreen::setImageFailed);
        m_fade = makePopupReadableFade(0, this);
    }

    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A leading picture has no side to sit on here: it goes to the top as well.
    if (hasImage() && !hasBackgroundImage()) {
        auto *imageRow = new QHBoxLayout;
        imageRow->setContentsMargins(20, 12, 20, 0);
        m_topImage = new AppPopupImage(*notice().imageURL, 64, 28);
        m_topImage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(m_topImage, &AppPopupImage::failed, this, &AppPopupFullScreen::setImageFailed);
        imageRow->addWidget(m_topImage);
        column->addLayout(imageRow);
    }
    // The spacer prefers 16 points and may grow, so height that the texts may not take can go
    // above them.
    column->addSpacerItem(new QSpacerItem(0, 16, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *texts = new QWidget;
    auto *textRow = new QHBoxLayout(texts);
    textRow->setContentsMargins(24, 0, 24, 0);
    auto *block = new QWidget;
    // Keeps lines readable in a wide window: at 1000 points across the text block still stops at
    // 520.
    block->setMaximumWidth(int(kTextMaximumWidth));
    auto *blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(12);
    m_title = makePlainTextLabel(notice().title, 28, FontWeight::bold, primaryTextColor());
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    blockColumn->addWidget(m_title);
    if (!notice().body.isEmpty()) {
        QLabel *body = makePlainTextLabel(notice().body, 17, FontWeight::regular, secondaryTextColor());
        body->setWordWrap(true);
        body->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        blockColumn->addWidget(body);
    }
    // Short texts sit at the top of their area, not spread over it.
    blockColumn->addStretch(1);
    textRow->addWidget(block);
    // The title is part of the scrolled widget here, so a long title cannot push the buttons off
    // the page.
    m_scroll = new AppPopupTextScroll(texts);
    column->addWidget(m_scroll, 1);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(24, 12, 24, 20);
    m_buttons = new AppPopupButtons(notice(), onClose());
    m_buttons->setMaximumWidth(int(kButtonsMaximumWidth));
    buttonRow->addWidget(m_buttons);
    column->addLayout(buttonRow);

    if (notice().dismissible) {
        // A child of the page and not of m_content, because it floats over the column instead of
        // taking a place in it.
        m_close = new StyledButton(std::make_unique<RoundCloseStyle>(), {}, this);
        m_close->setSymbolName(u"xmark"_s);
        // The button shows a symbol and no words, so it needs a name for assistive technology.
        m_close->setAccessibleName(bilingualText(u"关闭"_s, u"Close"_s));
        m_close->setFocusPolicy(Qt::NoFocus);
        connect(m_close, &QAbstractButton::clicked, this, &AppPopupFullScreen::close);
    }
    // A rebuild does not change the page's size, so no resize event would come to place the new
    // children.
    applySizes();
    // The raising order is the stacking order, from the picture at the back to the close button in
    // front. Children added to a page that is already visible stay hidden until shown, which
    // matters after a rebuild. The fade, the picture and the button may each be null.
    for (QWidget *child : {static_cast<QWidget *>(m_background.data()), m_fade, m_content.data(),
                           static_cast<QWidget *>(m_close)}) {
        if (child) {
            child->raise();
            child->show();
        }
    }
}

// Every pointer is checked because the set of layers depends on the notice. At a height of 900 the
// top picture gets 414 points, and the texts over a background picture get at most 360.
void AppPopupFullScreen::applySizes()
{
    const QRect whole = rect();
    if (m_background)
        m_background->setGeometry(whole);
    if (m_fade)
        m_fade->setGeometry(whole);
    if (m_topImage)
        m_topImage->setFixedHeight(std::max(1, int(std::lround(height() * kImageHeightShare))));
    // No value means no limit of this kind; without a background picture the texts may use the
    // height the column gives them.
    if (m_scroll)
        m_scroll->setMaximumContentHeight(hasBackgroundImage() ? std::optional<qreal>(height() * kTextHeightShare)
                                                               : std::nullopt);
    // Limits the scroll area itself as well as its content. A rebuild creates a new scroll area,
    // so this maximum does not outlive the background picture.
    if (m_scroll && hasBackgroundImage())
        m_scroll->setMaximumHeight(std::max(0, int(std::floor(height() * kTextHeightShare))));
    if (m_content)
        m_content->setGeometry(whole);
    if (m_close) {
        const QSize side = m_close->sizeHint();
        const int padding = app_popup_full_screen_detail::kClosePadding;
        // With a page 1000 wide and a button of 40, the button starts at x 944 and y 16.
        m_close->setGeometry(width() - padding - side.width(), padding, side.width(), side.height());
    }
}

void AppPopupFullScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applySizes();
}

void AppPopupFullScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeWindowBackground().color());
}

} // namespace pelko
