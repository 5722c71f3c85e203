/*
 * Builds the card from one record of symbol, tile colour and texts per permission kind, then turns
 * clicks and keys into calls of the callback it was given. Return and Escape go through the
 * buttons' own click(), so mouse and keyboard take the same path: true for Continue, false for Not
 * Now. The card neither closes itself nor remembers an answer; that is left to its owner. The tile
 * and the background read their colours at each paint, while the explanation's colour sits in a
 * palette that applyColors() has to refresh.
 */
#include "ui/onboarding/permission_primer_card.h"

#include "core/bilingual_text.h"
#include "ui/kit/accessible_dialog.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/onboarding_button_style.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QList>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace permission_primer_card_detail {

// The kind's symbol, white, on its coloured tile.
class IconTile : public QWidget
{
public:
    static constexpr int kSize = 64;

    IconTile(QString symbol, AdaptiveColor color, QWidget *parent)
        : QWidget(parent)
        , m_symbol(std::move(symbol))
        , m_color(std::move(color))
    {
        setFixedSize(kSize, kSize);
        // The colour is resolved in paintEvent(), so a repaint is all a switch of colour scheme
        // needs.
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(rect(), 18), m_color.resolved(Appearance::currentColorScheme()));
        // Centred: (64 - 30) / 2 leaves 17 points on each side of the symbol.
        const qreal glyph = 30;
        paintSymbol(painter, QRectF((kSize - glyph) / 2, (kSize - glyph) / 2, glyph, glyph), m_symbol, Qt::white);
    }

private:
    QString m_symbol;
    AdaptiveColor m_color;
};

// "Not Now": the label alone, 15 pt medium in the secondary colour, with the plain bounce.
class NotNowStyle : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{15, FontWeight::medium}; }
    std::optional<qreal> height() const override { return 40; }
    std::optional<QColor> foreground(const ButtonState &) const override
    {
        return secondaryTextColor().resolved(Appearance::currentColorScheme());
    }
};

// Wrapping makes the label's height depend on its width, which is why the host asks the card's
// layout for a height at a given width. Plain text keeps characters such as < and & literal; a
// caller that wants markup has to change the format itself.
QLabel *makeLabel(const QString &text, qreal size, FontWeight weight, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    applyAppFont(label, size, weight);
    return label;
}

} // namespace permission_primer_card_detail

PermissionPrimerContent permissionPrimerContent(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::microphone:
        return {u"mic.fill"_s, dynamicColor(0xD93025, 0xFF5A4F), bilingualText(u"允许使用麦克风"_s, u"Allow Microphone Access"_s),
                bilingualText(u"Pelko 用麦克风录下课堂或会议的声音，并实时转成文字。录音保存在你的设备上；实时转录时，声音会发送给转录服务处理。"_s,
                              u"Pelko uses the microphone to record your class or meeting and turn it into text as you go. "
                              u"Recordings are saved on your device; during live transcription, audio is sent to the "
                              u"transcription service for processing."_s)};
    case PermissionKind::notifications:
        return {u"bell.badge.fill"_s, systemOrangeColor(), bilingualText(u"打开通知"_s, u"Turn On Notifications"_s),
                bilingualText(u"在作业、考试等截止日期之前提醒你，有新消息（比如反馈的回复）时也会通知你。"_s,
                              u"Get reminders before assignments, exams and other deadlines, and a notice when "
                              u"there\u2019s a new message, such as a reply to your feedback."_s)};
    case PermissionKind::calendar:
        return {u"calendar"_s, themeBrandColor(), bilingualText(u"允许访问日历"_s, u"Allow Calendar Access"_s),
                bilingualText(u"用来把 Events 和课表加到你的日历里，在日历 App 里也能看到。"_s,
                              u"Used to add your Events and timetable to your calendar so you can see them in your "
                              u"calendar app too."_s)};
    case PermissionKind::location:
        // The weather comes from the Norwegian Meteorological Institute, so the card names it.
        return {u"location.fill"_s, themeBrandColor(), bilingualText(u"允许使用位置"_s, u"Allow Location Access"_s),
                bilingualText(u"用来在主页问候旁显示当前天气。只用大概位置（城市级别），只发给挪威气象局，Pelko 不保存。"_s,
                              u"Used to show the current weather next to your greeting on Home. Only your approximate "
                              u"location (city level) is used, and it\u2019s sent only to the Norwegian Meteorological "
                              u"Institute. Pelko doesn\u2019t store it."_s)};
    }
    // Reached only by a value outside the four cases; the card would then have empty texts. With
    // no default label above, compilers can warn when a new kind is left out of the switch.
    return {};
}

PermissionPrimerCard::PermissionPrimerCard(PermissionKind kind, std::function<void(bool)> answer, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_answer(std::move(answer))
{
    using namespace permission_primer_card_detail;
    const PermissionPrimerContent content = permissionPrimerContent(kind);
    exposeAsDialog(this, content.title, content.explanation);
    // The card itself can hold the focus, so Return and Escape work as soon as the host focuses
    // it, before either button has been tabbed to.
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(qRound(kWidth));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(16);
    column->addWidget(new IconTile(content.symbol, content.tileColor, this), 0, Qt::AlignHCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto *title = makeLabel(content.title, 20, FontWeight::bold, this);
    title->setObjectName(u"title"_s);
    texts->addWidget(title);
    // Two extra points between the explanation's lines: rich text, so the text is escaped first.
    m_explanation = makeLabel({}, 15, FontWeight::regular, this);
    m_explanation->setObjectName(u"explanation"_s);
    // makeLabel() chose plain text, which would show the div tags as written.
    m_explanation->setTextFormat(Qt::RichText);
    // In whole pixels once rounded: a line spacing of 17.6 becomes 19.6 and is written as 20px.
    const qreal lineHeight = QFontMetricsF(m_explanation->font()).lineSpacing() + 2;
    // The explanation goes in with the second arg() call, so a percent sign followed by a digit in
    // it is not taken for a placeholder.
    m_explanation->setText(u"<div align=\"center\" style=\"line-height:%1px\">%2</div>"_s.arg(qRound(lineHeight))
                               .arg(content.explanation.toHtmlEscaped()));
    texts->addWidget(m_explanation);
    column->addLayout(texts);

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(8);
    // With the column's spacing of 16 this makes a gap of 20 above the buttons.
    buttons->setContentsMargins(0, 4, 0, 0);
    m_continue = new StyledButton(std::make_unique<OnboardingButtonStyle>(true),
                                  bilingualText(u"继续"_s, u"Continue"_s), this);
    m_continue->setFixedHeight(46);
    m_continue->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_notNow = new StyledButton(std::make_unique<NotNowStyle>(), bilingualText(u"以后再说"_s, u"Not Now"_s), this);
    m_notNow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The callback must hold a target, since calling an empty std::function throws. A disabled
    // button ignores click(), so once the host disables a leaving card, neither the mouse nor a
    // key can answer through it again.
    connect(m_continue, &QAbstractButton::clicked, this, [this] { m_answer(true); });
    connect(m_notNow, &QAbstractButton::clicked, this, [this] { m_answer(false); });
    buttons->addWidget(m_continue);
    buttons->addWidget(m_notNow);
    column->addLayout(buttons);

    elevationShadow(this, 2, kCornerRadius);
    // Called once by hand, because the signal below reports only later changes. It needs
    // m_explanation to exist already.
    applyColors();
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, &PermissionPrimerCard::applyColors);
}

void PermissionPrimerCard::applyColors()
{
    // Starts from the label's own palette so that only the text colour changes and the other roles
    // stay as they were.
    QPalette palette = m_explanation->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColor().color());
    m_explanation->setPalette(palette);
    update();
}

void PermissionPrimerCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The corners outside the rounded path stay unpainted, so the dimmed page shows through them.
    painter.fillPath(continuousRoundedRect(rect(), kCornerRadius), themeWindowBackground().color());
}

// Qt passes Tab from a focused child up through its parents, so this also runs when a button has
// the focus. Returning true on each path tells Qt the key is dealt with and stops the search for a
// next widget outside the card.
bool PermissionPrimerCard::focusNextPrevChild(bool next)
{
    QList<QWidget *> stops;
    // Listed in Tab order. isVisibleTo() looks only at hiding within the card, and the focus
    // policy leaves out a button that does not accept Tab.
    for (QWidget *button : {static_cast<QWidget *>(m_continue), static_cast<QWidget *>(m_notNow)})
        if (button->isVisibleTo(this) && button->isEnabled() && (button->focusPolicy() & Qt::TabFocus))
            stops.append(button);
    if (stops.isEmpty())
        return true;
    // Gives -1 when neither button has the focus, for instance when the card itself does.
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype count = stops.size();
    // From -1, Tab goes to the first stop and Shift+Tab to the last. Otherwise the index wraps:
    // with two stops, Tab from 1 gives (1 + 1) % 2 = 0. Going back adds count - 1 instead of
    // subtracting 1, because % of a negative number stays negative in C++.
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void PermissionPrimerCard::keyPressEvent(QKeyEvent *event)
{
    // Return is the default action and Escape the cancel action; the buttons pass both up to here.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_continue->click();
        return;
    case Qt::Key_Escape:
        m_notNow->click();
        return;
    default:
        // The base class ignores the event, which lets other keys travel on to the parent.
        QWidget::keyPressEvent(event);
    }
}

} // namespace pelko
