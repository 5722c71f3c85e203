#include "ui/inbox/inbox_row.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/date_formatters.h"
#include "platform/network_policy.h"
#include "platform/pending_reply.h"
#include "ui/inbox/inbox_message_body.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace inbox_row_detail {

// The small brand-coloured dot before an unread title.
class UnreadDot : public QWidget
{
public:
    explicit UnreadDot(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(6, 6);
        setAccessibleName(bilingualPlainText(u"未读"_s, u"Unread"_s));
        // The overload without arguments has to be picked by hand, as update() has several.
        connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeBrandColor().color());
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace inbox_row_detail

QString inboxKindLabel(const InboxMessage &message)
{
    if (message.kind == u"review"_s)
        return bilingualPlainText(u"资料审核"_s, u"Profile review"_s);
    if (message.kind == u"feedback"_s)
        return bilingualPlainText(u"反馈回复"_s, u"Feedback"_s);
    if (message.kind == u"custom"_s)
        return message.categoryLabel ? *message.categoryLabel : bilingualPlainText(u"自定义"_s, u"Custom"_s);
    return bilingualPlainText(u"通知"_s, u"Notice"_s);
}

QString inboxDateText(const InboxMessage &message, Date now, const Calendar &calendar)
{
    // The day is tested before the year, since a message of today would pass both tests. The year
    // is the calendar's: on 2 January a message of 30 December already gets the form with the
    // year.
    if (calendar.isDate(message.createdAt, now))
        return skeletonDateText(message.createdAt, u"jmm"_s, calendar);
    // In a date skeleton "j" leaves the choice between a 12-hour and a 24-hour clock to the
    // locale.
    if (calendar.year(message.createdAt) == calendar.year(now))
        return skeletonDateText(message.createdAt, u"MMMdjmm"_s, calendar);
    return skeletonDateText(message.createdAt, u"yMMMd"_s, calendar);
}

QString inboxDateText(const InboxMessage &message)
{
    // The text is fixed at the moment of the call; a label showing it does not change by itself at
    // midnight.
    return inboxDateText(message, Clock::shared().now(), Calendar::current());
}

QString inboxSenderName(const InboxMessage &message)
{
    if (message.senderType == u"ai"_s)
        return u"AI"_s;
    return bilingualPlainText(u"管理员"_s, u"Administrator"_s);
}

QString inboxPreviewText(const QString &body)
{
    QStringList words;
    QString word;
    for (const QChar c : body) {
        // A space ends the current word, and further spaces find it empty and add nothing: " Hi
        // \n\n there" becomes "Hi there". Surrogate halves are not spaces, so characters made of
        // two units stay whole.
        if (c.isSpace()) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no space after it to end it, so it is added here.
    if (!word.isEmpty())
        words.append(word);
    return words.join(u' ');
}

QString inboxKindAndDate(const InboxMessage &message)
{
    return inboxKindLabel(message) + u" · "_s + inboxDateText(message);
}

InboxHairLine::InboxHairLine(qreal opacity, QWidget *parent) : QWidget(parent), m_opacity(opacity)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
}

void InboxHairLine::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), primaryTextColor().withOpacity(m_opacity).color());
}

// MARK: - Avatar cache

InboxAvatarCache &InboxAvatarCache::shared()
{
    // Created on first use and never deleted, so no destructor runs at exit while widgets or
    // replies may still refer to it.
    static InboxAvatarCache *cache = new InboxAvatarCache;
    return *cache;
}

std::optional<QImage> InboxAvatarCache::image(const QUrl &url)
{
    if (const auto found = m_images.constFind(url); found != m_images.constEnd())
        return *found;
    // The address is still loading or has failed. It is not taken out of this set after a failure,
    // which is what prevents a second request.
    if (m_requested.contains(url))
        return std::nullopt;
    m_requested.insert(url);
    QNetworkRequest request(url);
    // The timeout is in milliseconds and counts time without any data moving, not the length of
    // the whole transfer.
    request.setTransferTimeout(20'000);
    QNetworkReply *reply = NetworkPolicy::session().get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Counts the bytes that really arrive, so it also works when the server announces no
        // length. The limit is 5,242,880 bytes; a picture of exactly that size passes.
        if (received > kMaxBytes)
            abortReply(reply);
    });
    // An aborted or timed-out load ends here as well, with an error set, and is recorded as
    // failed.
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QImage image;
        // Only a plain 200 is decoded; any other status leaves the image null.
        if (reply->error() == QNetworkReply::NoError && status == 200)
            image.loadFromData(reply->read(kMaxBytes));
        // Turning away empty sizes here lets the avatar divide by the picture's width and height.
        if (image.isNull() || image.width() <= 0 || image.height() <= 0)
            m_failed.insert(url);
        else
            m_images.insert(url, image);
        // Sent after success and failure alike, and only once the tables are filled, so a receiver
        // that calls image() from its slot gets the final answer.
        Q_EMIT finished(url);
    });
    // The call that starts a load returns nothing; the caller learns of the end through
    // finished().
    return std::nullopt;
}

void InboxAvatarCache::resetForTesting()
{
    // Loads that are still running are not stopped and will record their result in the emptied
    // tables.
    m_images.clear();
    m_requested.clear();
    m_failed.clear();
}

// MARK: - Avatar

InboxSenderAvatar::InboxSenderAvatar(const InboxMessage &message, qreal size, QWidget *parent)
    : QWidget(parent), m_url(message.resolvedAvatarURL()), m_size(size)
{
    const int side = int(std::lround(size));
    setFixedSize(side, side);
    setAccessibleName(inboxSenderName(message));
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, qOverload<>(&QWidget::update));
    // Connected before the first refresh() starts the load, so its end cannot be missed. The
    // signal goes to all avatars for every address, hence the comparison; avatars with the same
    // address share one load.
    if (m_url) {
        connect(&InboxAvatarCache::shared(), &InboxAvatarCache::finished, this, [this](const QUrl &url) {
            if (m_url == url)
                refresh();
        });
    }
    refresh();
}

void InboxSenderAvatar::refresh()
{
    // Runs once at construction and again when the load ends. After a failure the image stays
    // empty and the repaint draws the logo.
    if (m_url)
        m_image = InboxAvatarCache::shared().image(*m_url);
    update();
}

void InboxSenderAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, m_size, m_size);
    QPainterPath circle;
    circle.addEllipse(square);
    // The clip stays in force for everything below, so both the picture and the faint background
    // come out round.
    painter.setClipPath(circle);
    if (m_image) {
        // Aspect fill: the shorter side fills the circle, the overflow is cut.
        const QSizeF source = m_image->size();
        // The larger factor is taken: a picture of 88 by 44 in a circle of 44 gets max(0.5, 1) =
        // 1, is drawn 88 wide from x = -22 and loses 22 on each side.
        const qreal scale = std::max(m_size / source.width(), m_size / source.height());
        const QSizeF drawn = source * scale;
        painter.drawImage(QRectF(QPointF((m_size - drawn.width()) / 2, (m_size - drawn.height()) / 2), drawn),
                          *m_image);
        return;
    }
    const QColor brand = themeBrandColor().color();
    QColor faint = brand;
    // Multiplied with the colour's own alpha, so a translucent brand colour becomes fainter still.
    faint.setAlphaF(brand.alphaF() * 0.08);
    painter.fillRect(square, faint);
    // The logo: the "L" of the mark, fitted inside the circle less 8 % of the side all round.
    const qreal inset = m_size * 0.08;
    const QRectF logo = square.adjusted(inset, inset, -inset, -inset);
    // The fixed false asks for the same font in the light and the dark look.
    QFont font = makeAppFont(false, logo.height() * 0.62, FontWeight::heavy);
    painter.setFont(font);
    painter.setPen(brand);
    painter.drawText(logo, Qt::AlignCenter, u"L"_s);
}

// MARK: - Row

InboxRow::InboxRow(const InboxMessage &message, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(6);

    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(7);
    // A read message gets no dot widget at all, so its title starts at the left edge and m_dot
    // stays null.
    if (!message.read) {
        m_dot = new inbox_row_detail::UnreadDot(this);
        titleLine->addWidget(m_dot, 0, Qt::AlignVCenter);
    }
    auto *title = new FittedText(TextStyle{17, message.read ? FontWeight::semibold : FontWeight::bold},
                                 primaryTextColor(), kTitleLines, 1, this);
    title->setText(message.title);
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    titleLine->addWidget(title, 1, Qt::AlignVCenter);
    column->addLayout(titleLine);

    // Stored so that kindAndDateText() returns the very text on screen instead of computing the
    // date anew.
    m_kindAndDate = inboxKindAndDate(message);
    auto *kindAndDate = new FittedText(TextStyle{12.5, FontWeight::regular}, secondaryTextColor(), 1, 1, this);
    kindAndDate->setTabularDigits(true);
    kindAndDate->setText(m_kindAndDate);
    column->addWidget(kindAndDate);

    if (!message.body.isEmpty()) {
        // The body is flattened to one line first, so the preview wraps by width alone. Its inline
        // Markdown is still read by the text widget.
        m_preview = new InboxInlineText(inboxPreviewText(message.body), false, 15, 4, 0, this);
        // Cuts by height: the widget holds the whole body but asks for no more than three lines.
        m_preview->setLineLimit(kPreviewLines);
        m_preview->setTextColor(secondaryTextColor());
        // The row is a button: the preview takes no clicks and no selection of its own.
        m_preview->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_preview->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_preview->setFocusPolicy(Qt::NoFocus);
        column->addSpacing(2);
        column->addWidget(m_preview);
    }
    // Covers the row and its children, so clicks go to the widget behind the row, which has to
    // handle them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// MARK: - Detail

InboxDetailContent::InboxDetailContent(const InboxMessage &message, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Created empty because this constructor would parse its text as Markdown. As a heading it is
    // drawn at 25 in the light look and 24 in the dark.
    auto *title = new InboxInlineText(QString(), true, 23, 4, 0.25, this);
    // The title is plain text, not Markdown.
    StyledText plainTitle;
    // The run itself is not marked bold; the heading flag makes it so.
    plainTitle.append(TextRun{message.title});
    title->setStyledText(plainTitle);
    column->addWidget(title);
    column->addWidget(new InboxHairLine(0.10, this));

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    m_avatar = new InboxSenderAvatar(message, 44, this);
    header->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(3);
    QLabel *sender = makePlainTextLabel(inboxSenderName(message), 18, FontWeight::semibold, primaryTextColor(), this);
    // A label hands out its font read-only, so a copy is changed and set back.
    QFont senderFont = sender->font();
    senderFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
    sender->setFont(senderFont);
    names->addWidget(sender);
    names->addWidget(makePlainTextLabel(inboxKindLabel(message), 13.5, FontWeight::regular, secondaryTextColor(), this));
    header->addLayout(names);
    header->addSpacing(8);
    // The stretch takes the spare width and pushes the date to the right edge.
    header->addStretch(1);
    QLabel *date = makePlainTextLabel(inboxDateText(message), 13.5, FontWeight::regular, secondaryTextColor(), this);
    date->setTextInteractionFlags(Qt::TextSelectableByMouse);
    header->addWidget(date, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Added for an empty body too, which yields no blocks and so an empty column. The numbers are
    // font size, line spacing, gap between blocks and tracking.
    column->addWidget(new InboxMessageBody(message.body, 17, 7, 12, 0.3, this));
}

} // namespace pelko
