/*
 * Keeps the code in one place, the text of a hidden line edit, and paints it as separate boxes.
 * Typing, pasting and setCode() all change that text, and its textChanged signal leads to
 * inputChanged(), which cleans, announces and completes. An event filter on the line edit decides
 * which keys reach it and follows its focus; the same filter keeps the line edit and the boxes the
 * size of the entry area. The highlight is a blend between two sets of weights, moved by a single
 * progress value that the boxes read while painting.
 */
#include "ui/account/widgets/code_field.h"

#include "core/bilingual_text.h"
#include "ui/account/widgets/account_button_styles.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

// The painted row of six boxes over the line edit; a click anywhere on it gives the line edit focus.
class CodeFieldBoxes final : public QWidget
{
public:
    // The parent is the field's entry area, so m_entry must exist before the boxes are made.
    explicit CodeFieldBoxes(CodeField *field) : QWidget(field->m_entry), m_field(field) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        m_field->setFocused(true);
        event->accept();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = Appearance::currentColorScheme();
        const QColor fill = primaryTextColor().withOpacity(0.05).resolved(scheme);
        const QColor plainEdge = primaryTextColor().withOpacity(0.10).resolved(scheme);
        const QColor brand = themeBrandColor().resolved(scheme);
        const QColor digitColor = primaryTextColor().resolved(scheme);
        const QFont font = appFont(24, FontWeight::semibold, scheme);
        const QString code = m_field->code();
        const qreal spacing = CodeField::kBoxSpacing;
        // Six boxes share what five gaps leave: an entry 340 wide loses 40 to gaps and gives each
        // box 50.
        const qreal width = (qreal(this->width()) - spacing * (CodeField::kLength - 1)) / CodeField::kLength;
        painter.setFont(font);
        for (int i = 0; i < CodeField::kLength; ++i) {
            const qreal weight = m_field->highlightWeight(i);
            // The edge grows from 1 to 2 as the highlight arrives, in step with its colour.
            const qreal edge = 1 + weight;
            const QRectF box(i * (width + spacing), 0, width, height());
            const QPainterPath shape = continuousRoundedRect(box, CodeField::kBoxRadius);
            painter.fillPath(shape, fill);
            painter.setPen(QPen(mixedColor(plainEdge, brand, weight), edge));
            // A pen paints half its width on either side of the path. Pulling the path in by that
            // half keeps the edge inside the box, and the radius shrinks equally: an edge of 2
            // means an inset of 1 and a radius of 11.
            painter.drawPath(continuousRoundedRect(box.adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2),
                                                   CodeField::kBoxRadius - edge / 2));
            if (i < code.size()) {
                painter.setPen(digitColor);
                painter.drawText(box, Qt::AlignCenter, code.at(i));
            }
        }
    }

private:
    CodeField *m_field;
};

// m_entry is declared before m_input in the class, and members are initialised in that order, so
// the line edit's parent exists in time.
CodeField::CodeField(qreal box, std::function<void()> onComplete, QWidget *parent)
    : QWidget(parent)
    , m_box(box)
    , m_onComplete(std::move(onComplete))
    , m_entry(new QWidget(this))
    , m_input(new QLineEdit(m_entry))
    , m_boxes(nullptr)
    , m_paste(makePillButton(bilingualText(u"粘贴"_s, u"Paste"_s)))
    , m_highlightAnimation(new SpringAnimation(this))
{
    m_entry->setFixedHeight(int(std::ceil(box)));
    // At this minimum the boxes are about square: a height of 48 gives 6 × 48 + 5 × 8 = 328. A
    // wider entry widens the boxes only, as the height is fixed.
    m_entry->setMinimumWidth(int(box) * kLength + kBoxSpacing * (kLength - 1));
    m_entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Present, focusable and reached by input methods, but never seen: its text and caret are clear and the
    // whole field is nearly transparent under the boxes.
    m_input->setAccessibleName(bilingualText(u"6 位验证码"_s, u"6-digit code"_s));
    m_input->setFrame(false);
    // The standard menu offers cut, delete and undo, which would get past acceptsKey().
    m_input->setContextMenuPolicy(Qt::NoContextMenu);
    m_input->setDragEnabled(false);
    m_input->setAcceptDrops(false);
    QPalette clear = m_input->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::Highlight, QPalette::HighlightedText})
        clear.setColor(role, Qt::transparent);
    m_input->setPalette(clear);
    auto *opacity = new QGraphicsOpacityEffect(m_input);
    opacity->setOpacity(kInputOpacity);
    m_input->setGraphicsEffect(opacity);
    m_input->installEventFilter(this);
    // textChanged also fires for setText(), which textEdited does not, so the host's writes and
    // the paste button are cleaned too.
    connect(m_input, &QLineEdit::textChanged, this, &CodeField::inputChanged);
    // Return reports at any length, so the callback cannot count on six digits.
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        if (m_onComplete)
            m_onComplete();
    });

    // Made after the line edit, the boxes stack above it and receive the clicks.
    m_boxes = new CodeFieldBoxes(this);
    // The filter uses m_boxes on a resize, so it is installed only once they exist.
    m_entry->installEventFilter(this);
    m_boxes->setCursor(Qt::IBeamCursor);

    m_paste->setSymbolName(u"doc.on.clipboard"_s);
    connect(m_paste, &QAbstractButton::clicked, this, &CodeField::pasteFromClipboard);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kRowSpacing);
    column->addWidget(m_entry);
    column->addWidget(m_paste, 0, Qt::AlignHCenter);

    m_highlightAnimation->setSpring(settleSpring());
    connect(m_highlightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_highlightProgress = value.toReal();
        m_boxes->update();
    });
    connect(&ThemeStore::shared(), &ThemeStore::currentChanged, m_boxes, qOverload<>(&QWidget::update));
    connect(&Appearance::shared(), &Appearance::colorsChanged, m_boxes, qOverload<>(&QWidget::update));
    // The new line edit has no focus yet, so all weights stay zero and no box starts out
    // highlighted.
    updateHighlight();
    m_fromWeights = m_toWeights;
}

QString CodeField::code() const
{
    return m_input->text();
}

void CodeField::setCode(const QString &code)
{
    // The line edit signals only a real change, so writing the code it already holds neither
    // announces nor completes again.
    m_input->setText(code);
}

bool CodeField::isFocused() const
{
    return m_input->hasFocus();
}

void CodeField::setFocused(bool focused)
{
    if (focused)
        m_input->setFocus(Qt::MouseFocusReason);
    else
        m_input->clearFocus();
}

std::optional<int> CodeField::highlightedIndex() const
{
    if (!isFocused())
        return std::nullopt;
    // Three digits highlight index 3, the fourth box; six would give 6, past the end, and are held
    // at 5.
    return std::min(int(code().size()), kLength - 1);
}

QString CodeField::cleaned(QStringView text)
{
    QString digits;
    // Stops at the sixth digit and ignores the rest: "12-34 5678" gives "123456".
    for (qsizetype i = 0; i < text.size() && digits.size() < kLength; ++i) {
        char32_t point = text.at(i).unicode();
        // Some digits lie outside the basic plane and take two QChars. They are joined before the
        // category test, and the second half is skipped. A lone half is no decimal digit and drops
        // out.
        if (QChar::isHighSurrogate(point) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            point = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        // Decimal digits of every script, as the ASCII digit the rest of the account code expects; numerals
        // that are not plain digits ("½", "Ⅳ") cannot be typed as a code and are dropped.
        if (QChar::category(point) == QChar::Number_DecimalDigit) {
            const int value = QChar::digitValue(point);
            if (value >= 0 && value <= 9)
                digits.append(QChar(u'0' + value));
        }
    }
    return digits;
}

std::optional<QString> CodeField::pastedCode(QStringView text)
{
    // cleaned() never returns more than six, so a different size means too few: "123 456" is
    // taken, while "12345" yields nothing and leaves the entry as it was.
    QString digits = cleaned(text);
    if (digits.size() != kLength)
        return std::nullopt;
    return digits;
}

void CodeField::pasteFromClipboard()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (const std::optional<QString> pasted = pastedCode(clipboard ? clipboard->text() : QString()))
        setCode(*pasted);
}

void CodeField::inputChanged(const QString &raw)
{
    const QString result = cleaned(raw);
    // Typing "a" after "12" gives the raw text "12a"; setText("12") re-enters here and the nested
    // call announces "12". Cleaning clean text changes nothing, so the nesting goes one level
    // deep.
    if (result != raw)
        m_input->setText(result); // runs this again for the cleaned value, which then reports and announces
    else
        Q_EMIT codeChanged(result);
    updateHighlight();
    // Comes after the announcement, so a listener to codeChanged has the full code before
    // completion runs.
    if (result.size() == kLength && m_onComplete)
        m_onComplete();
}

void CodeField::updateHighlight()
{
    std::array<qreal, kLength> target{};
    if (const std::optional<int> index = highlightedIndex())
        target.at(std::size_t(*index)) = 1.0;
    // An unchanged target must not restart the animation. The sixth digit is such a case, since
    // five and six digits both highlight the last box.
    if (target == m_toWeights)
        return;
    // Starts from the weights now on screen, so a change in mid-animation does not jump: boxes at
    // 0.6 and 0.4 go on from there. This must come before the target and progress are overwritten,
    // because highlightWeight() reads both.
    for (int i = 0; i < kLength; ++i)
        m_fromWeights.at(std::size_t(i)) = highlightWeight(i);
    m_toWeights = target;
    m_highlightProgress = 0.0;
    m_highlightAnimation->stop();
    m_highlightAnimation->animate(0.0, 1.0);
    m_boxes->update();
}

qreal CodeField::highlightWeight(int index) const
{
    const auto at = std::size_t(index);
    const qreal from = m_fromWeights.at(at);
    // A box fading from 1 to 0 stands at 0.75 when progress is 0.25. The clamp keeps the edge
    // width and colour mix in range if progress leaves 0...1.
    return std::clamp(from + (m_toWeights.at(at) - from) * m_highlightProgress, 0.0, 1.0);
}

bool CodeField::acceptsKey(const QKeyEvent &event) const
{
    // What can change the code: digits (and other text, which the cleaning drops), Backspace and paste; Return
    // completes, Tab and Escape travel on. Caret moves, selection, deletion ahead, cut and undo would edit the
    // hidden text behind the boxes' back.
    if (event.matches(QKeySequence::Paste))
        return true;
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return true;
    default:
        break;
    }
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier;
    const QString text = event.text();
    // Arrow keys carry no text and Delete no printable one, so both are refused here; Shift and
    // the keypad do not count as command modifiers.
    return !(event.modifiers() & commands) && !text.isEmpty() && text.at(0).isPrint();
}

bool CodeField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_entry && event->type() == QEvent::Resize) {
        // The line edit lies under the boxes, both filling the entry area.
        m_input->setGeometry(m_entry->rect());
        m_boxes->setGeometry(m_entry->rect());
    }
    if (watched == m_input) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Returning true ends the event here, so the line edit never sees a refused key.
            if (!acceptsKey(*static_cast<QKeyEvent *>(event)))
                return true;
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backspace)
                m_input->end(false); // the caret always stands after the last digit
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // Qt moves the focus before it sends these events, so highlightedIndex() already sees
            // the new state.
            updateHighlight();
            Q_EMIT focusedChanged(event->type() == QEvent::FocusIn);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pelko
