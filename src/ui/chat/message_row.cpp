/*
 * Lays out a question as a bubble with a copy button below, all by hand without a Qt layout.
 * geometryFor computes every rectangle for a given width and moves nothing; relayout applies the
 * result at the current width, and heightForWidth reads only its height. The disclosure, its
 * chevron, the animation and the passage exist only for a quoting question, so a null m_disclosure
 * marks the plain form throughout. Folding changes m_expanded first, since the texts and the
 * geometry both depend on it.
 */
#include "ui/chat/message_row.h"

#include "core/bilingual_text.h"
#include "ui/chat/chat_fill.h"
#include "ui/chat/chat_language.h"
#include "ui/chat/chat_symbol.h"
#include "ui/chat/chat_text_view.h"
#include "ui/chat/copy_button.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"

#include <QLabel>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace message_row_detail {

// The quoted passage: its label and text beside a thin bar along the leading edge.
class Passage : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsulePath(QRectF(0, 0, 2, height())), primaryTextColor().withOpacity(0.15).color());
    }
};

constexpr qreal kPaddingH = 16;
constexpr qreal kPlainPaddingV = 11;
constexpr qreal kQuotedPaddingV = 12;
constexpr qreal kQuotedSpacing = 10;
constexpr qreal kDisclosureSide = 22;
constexpr qreal kPassageIndent = 10;
constexpr qreal kPassageSpacing = 4;

QFont passageLabelFont()
{
    return appFont(12, FontWeight::semibold);
}

} // namespace message_row_detail

MessageRow::MessageRow(const ChatTurn &turn, QWidget *parent)
    : QWidget(parent)
    , m_turn(turn)
    , m_copy(new CopyButton(copyText(turn), u"复制问题"_s, this))
{
    namespace d = message_row_detail;
    setObjectName(u"MessageRow"_s);
    const bool quoting = isQuoting(turn);
    m_bubble = new ChatFill(quoting ? &themePanelFill : &themePanelHoverFill, kCornerRadius, this);
    m_bubble->setObjectName(u"bubble"_s);
    m_question = new ChatTextView(turn.content, TextStyle{15, quoting ? FontWeight::medium : FontWeight::regular},
                                  primaryTextColor(), 0, true, m_bubble);
    if (quoting) {
        m_chevron = new ChatSymbol(u"chevron.down"_s, 11, QSizeF(d::kDisclosureSide, d::kDisclosureSide),
                                   secondaryTextColor());
        m_disclosure = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), m_bubble);
        m_disclosure->setObjectName(u"disclosure"_s);
        m_disclosure->setFocusPolicy(Qt::NoFocus);
        m_disclosure->setContent(m_chevron);
        m_disclosure->setFixedSize(int(d::kDisclosureSide), int(d::kDisclosureSide));
        connect(m_disclosure, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
        m_turn180 = new SpringAnimation(this);
        m_turn180->setSpring(standardSpring());
        // The animation only supplies angles; the chevron is the context object, so the connection
        // ends with it.
        connect(m_turn180, &QVariantAnimation::valueChanged, m_chevron,
                [this](const QVariant &value) { m_chevron->setRotation(value.toReal()); });

        m_passage = new d::Passage(m_bubble);
        m_passage->setObjectName(u"passage"_s);
        auto *label = new TextLabel(m_passage);
        label->setObjectName(u"passageLabel"_s);
        label->setFont(d::passageLabelFont());
        label->move(int(d::kPassageIndent), 0);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, secondaryTextColor().color());
        label->setPalette(palette);
        m_passageText = new ChatTextView(*turn.quote, TextStyle{13.5, FontWeight::regular}, secondaryTextColor(), 3,
                                         true, m_passage);
        m_passageText->setItalic(true);
        // Hidden explicitly, so showing the row doesn't bring the folded passage up with it.
        m_passage->hide();
    }
    retranslateOn(this, [this] { retranslate(); });
    relayout();
}

bool MessageRow::isQuoting(const ChatTurn &turn)
{
    return turn.quote && !turn.quote->isEmpty();
}

QString MessageRow::copyText(const ChatTurn &turn)
{
    if (!isQuoting(turn))
        return turn.content;
    return turn.content + u"\n\n> "_s + *turn.quote;
}

void MessageRow::setExpanded(bool expanded)
{
    // A plain question has nothing to unfold. An unchanged state returns here too, without
    // restarting the animation.
    if (!m_disclosure || expanded == m_expanded)
        return;
    m_expanded = expanded;
    // Starts from the angle on screen, not from 0 or 180, so a click during the turn reverses it
    // without a jump.
    m_turn180->animate(m_chevron->rotation(), expanded ? 180.0 : 0.0);
    m_passage->setVisible(expanded);
    retranslate();
    relayout();
    // The parent layout has to ask for the height again, because folding changes it at the same
    // width.
    updateGeometry();
}

// All rectangles are in the row's coordinates except question, disclosure and passage, which are
// relative to the bubble, their parent.
MessageRow::Geometry MessageRow::geometryFor(qreal width) const
{
    namespace d = message_row_detail;
    Geometry g;
    const qreal maxBubble = std::max<qreal>(0, width - kLeadingGap);
    if (!m_disclosure) {
        // The bubble hugs a short question. At width 400 the limit is 360 - 32 = 328: a natural
        // width of 100.3 gives 102, a bubble 134 wide starting at 266. A long question gets 328,
        // and its bubble starts at 40.
        const qreal inner = std::min(std::ceil(m_question->naturalWidth()) + 1, maxBubble - 2 * d::kPaddingH);
        // In a very narrow row inner can be negative, so the height is asked for at no less than 1
        // and the rectangles below use no less than 0.
        const qreal textHeight = m_question->heightForWidth(int(std::max<qreal>(1, inner)));
        const qreal bubbleWidth = std::max<qreal>(0, inner) + 2 * d::kPaddingH;
        g.bubble = QRectF(width - bubbleWidth, 0, bubbleWidth, textHeight + 2 * d::kPlainPaddingV);
        g.question = QRectF(d::kPaddingH, d::kPlainPaddingV, std::max<qreal>(0, inner), textHeight);
    } else {
        // The spacer of the header row lets the bubble of a quoting question span the row.
        const qreal inner = std::max<qreal>(0, maxBubble - 2 * d::kPaddingH);
        // At width 400 inner is 328, which leaves 328 - 10 - 22 = 296 for the question beside the
        // disclosure button.
        const qreal textWidth = std::max<qreal>(1, inner - d::kQuotedSpacing - d::kDisclosureSide);
        const qreal textHeight = m_question->heightForWidth(int(textWidth));
        const qreal firstLine = QFontMetricsF(m_question->font()).height();
        g.question = QRectF(d::kPaddingH, d::kQuotedPaddingV, textWidth, textHeight);
        // Lined up with the first line of the question.
        g.disclosure = QRectF(d::kPaddingH + inner - d::kDisclosureSide,
                              d::kQuotedPaddingV + (firstLine - d::kDisclosureSide) / 2, d::kDisclosureSide,
                              d::kDisclosureSide);
        // The taller of question and button sets the bottom. With a one-line question 18 high, the
        // button sits at 12 + (18 - 22) / 2 = 10 and ends at 32, below the text's 30, so the
        // folded bubble is 32 + 12 = 44 high.
        qreal bottom = d::kQuotedPaddingV + std::max(textHeight, g.disclosure.bottom() - d::kQuotedPaddingV);
        if (m_expanded) {
            // Whole pixels, as the label is laid out: the passage's text gets all the height it asks for.
            const qreal labelHeight = std::ceil(QFontMetricsF(d::passageLabelFont()).height());
            const qreal passageTextHeight =
                m_passageText->heightForWidth(int(std::max<qreal>(1, inner - d::kPassageIndent)));
            g.passage = QRectF(d::kPaddingH, bottom + d::kQuotedSpacing, inner,
                               labelHeight + d::kPassageSpacing + passageTextHeight);
            bottom = g.passage.bottom();
        }
        g.bubble = QRectF(kLeadingGap, 0, maxBubble, bottom + d::kQuotedPaddingV);
    }
    // Right-aligned 4 below the bubble, and the last thing in the row: a bubble 44 high makes a
    // row of 44 + 4 + 24 = 72.
    g.copy = QRectF(width - 26, g.bubble.bottom() + 4, 26, 24);
    g.height = g.copy.bottom();
    return g;
}

void MessageRow::relayout()
{
    namespace d = message_row_detail;
    const Geometry g = geometryFor(width());
    // toAlignedRect rounds outwards, so a fractional rectangle never loses part of its content.
    m_bubble->setGeometry(g.bubble.toAlignedRect());
    m_question->setGeometry(g.question.toAlignedRect());
    m_copy->setGeometry(g.copy.toAlignedRect());
    if (m_disclosure)
        m_disclosure->setGeometry(g.disclosure.toAlignedRect());
    // While folded, g.passage is an empty rectangle, and the hidden passage keeps its old geometry
    // until it is unfolded.
    if (m_passage && m_expanded) {
        const QRect passage = g.passage.toAlignedRect();
        m_passage->setGeometry(passage);
        // Must be the same rounded label height as in geometryFor. With a label of 15 and a text
        // of 54 the passage is 15 + 4 + 54 = 73 high, and subtracting 15 and 4 again returns the
        // 54 the text asked for.
        const int labelHeight = int(std::ceil(QFontMetricsF(d::passageLabelFont()).height()));
        auto *label = m_passage->findChild<QLabel *>();
        label->resize(int(g.passage.width() - d::kPassageIndent), labelHeight);
        m_passageText->setGeometry(int(d::kPassageIndent), labelHeight + int(d::kPassageSpacing),
                                   int(g.passage.width() - d::kPassageIndent),
                                   passage.height() - labelHeight - int(d::kPassageSpacing));
    }
}

void MessageRow::retranslate()
{
    if (!m_disclosure)
        return;
    // The tip names what a click will do, so it depends on the fold state as well as the language;
    // setExpanded calls this for that reason.
    const QString tip = appLocalized(m_expanded ? u"收起选中的文字"_s : u"展开选中的文字"_s);
    m_disclosure->setToolTip(tip);
    m_disclosure->setAccessibleName(tip);
    if (auto *label = m_passage->findChild<QLabel *>())
        label->setText(appLocalized(u"选中的文字"_s));
}

int MessageRow::heightForWidth(int width) const
{
    // Rounded up, so that a fractional height doesn't cut off the copy button.
    return int(std::ceil(geometryFor(width).height));
}

QSize MessageRow::sizeHint() const
{
    // A row narrower than 320 still reports the height it would have at 320; the height for its
    // real width comes from heightForWidth.
    const int width = std::max(this->width(), 320);
    return QSize(width, heightForWidth(width));
}

void MessageRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

} // namespace pelko
