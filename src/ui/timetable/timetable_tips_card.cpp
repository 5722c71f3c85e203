/*
 * Draws a card of numbered upload tips that opens and closes under its header. The open state
 * lives in the sheet: a click on the header flips it there, and the sheet's `tipsOpenChanged`
 * leads to sync(), which turns the chevron and shows, hides or fades the tips. One animation
 * serves both directions; its value is the opacity of the whole column, and its end hides the
 * column if the sheet says closed by then.
 */
#include "ui/timetable/timetable_tips_card.h"

#include "core/bilingual_text.h"
#include "platform/reduce_motion.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/timetable/timetable_editor_widgets.h"
#include "ui/timetable/timetable_upload_sheet.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace pelko {

namespace timetable_tips_card_detail {

// The chevron, turned by the card's angle.
class Chevron : public QWidget
{
public:
    // The angle is kept by reference, so the chevron reads the card's current value whenever it
    // paints; whoever changes the angle has to ask for a repaint, as sync() does.
    Chevron(const qreal &angle, QWidget *parent) : QWidget(parent), m_angle(angle) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        // The origin has been moved to the centre first, so the symbol turns in place. At -90
        // degrees the downward chevron points right.
        painter.rotate(m_angle);
        paintSymbol(painter, QRectF(-6, -6, 12, 12), u"chevron.down"_s, secondaryTextColor().color());
    }

private:
    const qreal &m_angle;
};

// A tip's number on a faint circle.
class TipNumber : public QWidget
{
public:
    TipNumber(int number, QWidget *parent) : QWidget(parent), m_number(number) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(secondaryTextColor().withOpacity(0.14).color());
        painter.drawEllipse(rect());
        // Text is drawn with the pen, which was switched off for the circle.
        painter.setPen(secondaryTextColor().color());
        painter.setFont(appFont(11, FontWeight::bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

QString tipText(int number)
{
    switch (number) {
    case 1:
        return bilingualText(u"学校系统能导出 .ics 日历文件的，直接上传它，最准确。"_s,
                             u"If your school system can export an .ics calendar file, upload that — it’s the most "
                             u"accurate."_s);
    case 2:
        return bilingualText(u"截图比拍照好；用学校网站或 App 里的原图、PDF 最清楚。"_s,
                             u"Screenshots beat photos; the original from your school’s website or app, or a PDF, "
                             u"is clearest."_s);
    case 3:
        return bilingualText(u"要拍照的话：正对着拍、铺平、光线均匀、不要反光，字要看得清。"_s,
                             u"If you take a photo: shoot straight on, keep it flat, use even light with no glare, "
                             u"and make sure the text is readable."_s);
    case 4:
        return bilingualText(u"把整张表拍全，包括星期那一行和时间 / 节次那一列。"_s,
                             u"Include the whole table, with the weekday row and the time or period column."_s);
    case 5:
        return bilingualText(u"不同教学周的表（比如第 1-3 周一张、之后一张）可以一起上传，会按周分开。"_s,
                             u"Tables for different teaching weeks (e.g. weeks 1–3 and the rest) can be uploaded "
                             u"together; they’re split by week."_s);
    // Tip 6 and any number not handled above; a larger kTipCount would repeat this text until the
    // new number gets a case of its own.
    default:
        return bilingualText(u"识别不准的，在核对页里直接改、删或添加。"_s,
                             u"If anything is off, fix, delete or add it on the review page."_s);
    }
}

} // namespace timetable_tips_card_detail

TimetableTipsCard::TimetableTipsCard(TimetableUploadSheet &sheet, QWidget *parent)
    : QWidget(parent)
    , m_sheet(sheet)
{
    namespace detail = timetable_tips_card_detail;
    setObjectName(u"TimetableTipsCard"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);

    m_header = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this);
    auto *label = new QWidget(m_header);
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new TimetableSymbolView(u"lightbulb"_s, 18, 15, [] { return secondaryTextColor().color(); }, label));
    row->addWidget(makePlainTextLabel(bilingualText(u"怎样上传识别得最准"_s, u"How to get the best results"_s), 14,
                                      FontWeight::semibold, primaryTextColor(), label));
    row->addStretch(1);
    m_chevron = new detail::Chevron(m_angle, label);
    row->addWidget(m_chevron);
    m_header->setContent(label);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setMinimumHeight(22);
    connect(m_header, &QAbstractButton::clicked, this, [this] { m_sheet.setTipsOpen(!m_sheet.tipsOpen()); });
    stack->addWidget(m_header);

    m_tips = new QWidget(this);
    auto *tips = new QVBoxLayout(m_tips);
    tips->setContentsMargins(0, 0, 0, 0);
    tips->setSpacing(8);
    for (int number = 1; number <= kTipCount; ++number) {
        auto *tip = new QHBoxLayout;
        tip->setSpacing(8);
        // Aligned to the top, the number stays beside the first line of a text that wraps.
        tip->addWidget(new detail::TipNumber(number, m_tips), 0, Qt::AlignTop);
        QLabel *text = makePlainTextLabel(detail::tipText(number), 12.5, FontWeight::regular, primaryTextColor(), m_tips);
        text->setWordWrap(true);
        tip->addWidget(text, 1);
        tips->addLayout(tip);
        m_tipLabels.append(text);
    }
    // The effect acts on the column and its children together, so a single opacity fades numbers
    // and texts alike.
    m_fade = new QGraphicsOpacityEffect(m_tips);
    m_tips->setGraphicsEffect(m_fade);
    m_tips->setVisible(false);
    stack->addWidget(m_tips);

    m_animation = new QVariantAnimation(this);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_fade->setOpacity(value.toReal());
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // `finished` comes at the natural end of a fade in either direction, so the state is
        // asked: after fading in, the tips stay.
        if (!m_sheet.tipsOpen())
            m_tips->setVisible(false);
    });
    connect(&sheet, &TimetableUploadSheet::tipsOpenChanged, this, &TimetableTipsCard::sync);
}

void TimetableTipsCard::sync()
{
    const bool open = m_sheet.tipsOpen();
    m_angle = open ? 0 : -90;
    m_chevron->update();
    // A fade still running is ended before its values change; the opacity stays where it had got
    // to.
    m_animation->stop();
    // With reduce motion, or off screen, the tips come and go at once.
    if (ReduceMotion::shared().isOn() || !isVisible()) {
        // A fade cut short may have left the opacity anywhere between 0 and 1, and tips shown at
        // once must be fully drawn.
        m_fade->setOpacity(1);
        m_tips->setVisible(open);
        return;
    }
    if (open) {
        // The card opens first; the tips fade in after it.
        m_fade->setOpacity(0);
        // Made visible while still clear, so that the layout gives the tips their room before they
        // fade in.
        m_tips->setVisible(true);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        // The duration includes the wait, during which the curve below holds the opacity at 0.
        m_animation->setDuration(kFadeInDelayMs + kFadeInMs);
        QEasingCurve curve;
        // setCustomType() takes a plain function pointer, so the lambda can't capture anything.
        curve.setCustomType([](qreal t) {
            // `delay` is the share of the run spent waiting; the rest is stretched to 0..1 and
            // eased out. With a wait of 100 ms and a fade of 300 ms, say, `delay` is 0.25, and t =
            // 0.625 gives u = 0.5 and an opacity of 1 - 0.25 = 0.75.
            const qreal delay = qreal(kFadeInDelayMs) / (kFadeInDelayMs + kFadeInMs);
            if (t <= delay)
                return 0.0;
            const qreal u = (t - delay) / (1 - delay);
            return 1 - (1 - u) * (1 - u);
        });
        m_animation->setEasingCurve(curve);
    } else {
        // The tips keep their place while they fade; they give it up once they can no longer be seen.
        m_animation->setStartValue(m_fade->opacity());
        // The start is the present opacity, so closing partway through the fade-in goes down from
        // there without a jump to full.
        m_animation->setEndValue(0.0);
        m_animation->setDuration(kFadeOutMs);
        m_animation->setEasingCurve(QEasingCurve::InQuad);
    }
    m_animation->start();
}

// The fill colour is read at each paint, so a repaint picks up a changed look. The corners outside
// the rounded shape are left unpainted.
void TimetableTipsCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 18, 18);
    painter.fillPath(shape, themePanelFill().color());
}

} // namespace pelko
