/*
 * Builds the card as one column of picture, texts and buttons, and hands it to a surface that may
 * carry the picture behind it. build() runs once from the constructor and again when a picture
 * fails; by then hasImage() is false, so every picture branch is skipped. The surface holds the
 * whole content, and replacing it replaces everything the other pointers refer to.
 */
#include "ui/notices/app_popup_card.h"

#include "ui/kit/plain_text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/notices/app_popup_buttons.h"
#include "ui/notices/app_popup_image.h"
#include "ui/notices/app_popup_surface.h"
#include "ui/notices/app_popup_text_scroll.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

AppPopupCard::AppPopupCard(AppPopupNotice notice, qreal maxWidth, std::function<void()> onClose, QWidget *parent)
    : AppPopupForm(std::move(notice), std::move(onClose), parent), m_maxWidth(maxWidth)
{
    setObjectName(u"AppPopupCard"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMaximumWidth(int(maxWidth));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Has to come after the outer layout is set, because build() ends by adding the surface to
    // layout().
    build();
}

// At most one position matches a notice, so an inline picture and a background picture do not
// occur together.
AppPopupImage *AppPopupCard::image() const
{
    if (m_inlineImage)
        return m_inlineImage;
    return m_surface ? m_surface->backgroundImage() : nullptr;
}

int AppPopupCard::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

void AppPopupCard::build()
{
    // Null on the first build, where this does nothing. On a rebuild the old content goes with the
    // surface, so m_inlineImage is reset and m_body is set again below.
    delete m_surface;
    m_inlineImage = nullptr;
    const bool leading = hasLeadingImage();
    m_surface = new AppPopupSurface(notice(), hasBackgroundImage());
    connect(m_surface, &AppPopupSurface::failed, this, &AppPopupCard::setImageFailed);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    const int padding = int(kPadding);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(14);
    if (hasBackgroundImage())
        column->addSpacing(int(kBackgroundSpace));
    if (hasImageAt(AppPopupNotice::ImagePosition::top)) {
        m_inlineImage = new AppPopupImage(*notice().imageURL, 48, 18);
        m_inlineImage->setFixedHeight(int(kTopImageHeight));
        m_inlineImage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(m_inlineImage);
    }

    // When a leading picture fails, the rebuilt title and body become centred, since leading is
    // then false.
    const Qt::Alignment alignment = leading ? Qt::AlignLeft : Qt::AlignHCenter;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    if (leading) {
        // Reading imageURL is allowed in the picture branches because hasImage() has checked that
        // it is set.
        m_inlineImage = new AppPopupImage(*notice().imageURL, 28, 14);
        m_inlineImage->setFixedSize(int(kLeadingImageSide), int(kLeadingImageSide));
        m_inlineImage->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        header->addWidget(m_inlineImage, 0, Qt::AlignVCenter);
    }
    m_title = makePlainTextLabel(notice().title, 20, FontWeight::bold, primaryTextColor());
    m_title->setWordWrap(true);
    m_title->setAlignment(alignment | Qt::AlignVCenter);
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    header->addWidget(m_title, leading ? 1 : 0);
    texts->addLayout(header);
    m_body = nullptr;
    if (!notice().body.isEmpty()) {
        QLabel *body = makePlainTextLabel(notice().body, 15, FontWeight::regular, secondaryTextColor());
        body->setWordWrap(true);
        body->setAlignment(alignment | Qt::AlignTop);
        m_body = new AppPopupTextScroll(body);
        // The limit applies to the body alone; the title and the buttons stay outside the
        // scrolling part.
        m_body->setMaximumContentHeight(kBodyMaximumHeight);
        texts->addWidget(m_body);
    }
    column->addLayout(texts);
    m_buttons = new AppPopupButtons(notice(), onClose());
    column->addWidget(m_buttons);
    // Covers the top and the leading picture; a background picture reports its failure through the
    // surface connected above.
    if (m_inlineImage)
        connect(m_inlineImage, &AppPopupImage::failed, this, &AppPopupCard::setImageFailed);

    m_surface->setContent(content);
    layout()->addWidget(m_surface);
}

} // namespace pelko
