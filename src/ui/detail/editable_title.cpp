/*
 * Shows a title as a wrapping label and puts a text field in the same rectangle while it is
 * edited. A left click, a key or an accessible press leads to beginEditing(); Return, Enter or
 * losing the focus ends in commit(), and Escape in cancelEditing(). m_editing decides which of
 * these paths apply, and is cleared before the focus moves so that an edit ends once. commit()
 * doesn't change the shown title: it hands the new one to the save callback, and the label follows
 * when setTitle() is called.
 */
#include "ui/detail/editable_title.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "model/color_theme.h"
#include "ui/kit/app_font.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace editable_title_detail {

// heightForWidth() adds this padding and layoutChildren() takes it off again, so both have to use
// the same constants.
constexpr int kPadH = 6;
constexpr int kPadV = 2;
constexpr qreal kSize = 28;

// The title as assistive technologies see it while it is shown: a button named by the title, whose press renames
// as a click, Return or F2 does. While it is edited, its field takes the focus and is read as the text it is.
class TitleAccessible final : public QAccessibleWidget
{
public:
    explicit TitleAccessible(EditableTitle *title) : QAccessibleWidget(title, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        auto *title = static_cast<EditableTitle *>(widget());
        // Starting again during an edit would overwrite the draft with the old title.
        if (name == pressAction() && title->isEnabled() && !title->isEditing())
            title->beginEditing();
    }
};

// Null leaves an object to the other factories, so only an EditableTitle gets this interface.
QAccessibleInterface *titleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(EditableTitle::staticMetaObject.className()) && object->isWidgetType())
        return new TitleAccessible(static_cast<EditableTitle *>(object));
    return nullptr;
}

} // namespace editable_title_detail

// Looks up the current theme at each call, so a widget that asks while painting has the new tint
// at its next repaint.
QColor detailHoverTint()
{
    return dynamicColor(ThemeStore::shared().current().tinted(0xEFEFEC, 0x2F2F32)).color();
}

EditableTitle::EditableTitle(const QString &title, std::function<void(const QString &)> onSave, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_onSave(std::move(onSave))
    , m_label(new TextLabel(title, this))
    , m_field(new QPlainTextEdit(this))
{
    namespace detail = editable_title_detail;
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(editable_title_detail::titleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(u"EditableTitle"_s);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setToolTip(appLocalized(u"点击修改标题；右键查看更多操作"_s));
    // A stop of its own for the keyboard: Return, Space or F2 renames as a click does, the Menu key opens the
    // title's menu.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    setAccessibleDescription(toolTip());
    m_label->setWordWrap(true);
    // Clicks on the text reach this widget, whose mousePressEvent() starts the edit.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyAppFont(m_label, detail::kSize, FontWeight::semibold);
    applyAppFont(m_field, detail::kSize, FontWeight::semibold);
    m_field->setPlaceholderText(appLocalized(u"标题"_s));
    m_field->setAccessibleName(m_field->placeholderText());
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->viewport()->setAutoFillBackground(false);
    m_field->setStyleSheet(u"background: transparent;"_s);
    // A text document has a margin by default; without it the field's text starts at the edge of
    // its rectangle, as the label's does.
    m_field->document()->setDocumentMargin(0);
    // The filter sees Return and Escape before the field does; otherwise Return would put a line
    // break into the title.
    m_field->installEventFilter(this);
    m_field->hide();
}

EditableTitle::~EditableTitle() = default;

// Gives the title to save, or nothing when the draft is blank or comes out equal to the present
// title. Trimming goes first, so outer line breaks vanish and only inner ones become spaces: "
// Weekly\nsync\n" gives "Weekly sync".
std::optional<QString> EditableTitle::committedTitle(const QString &draft, const QString &title)
{
    QString text = draft.trimmed();
    text.replace(u'\n', u' ');
    if (text.isEmpty() || text == title)
        return std::nullopt;
    return text;
}

// Leaves the field alone, so a draft being typed survives a change from outside; commit() then
// compares it with the new title.
void EditableTitle::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    m_label->setText(title);
    setAccessibleName(title);
    updateGeometry();
}

QString EditableTitle::draft() const
{
    return m_field->toPlainText();
}

void EditableTitle::setDraft(const QString &draft)
{
    m_field->setPlainText(draft);
}

void EditableTitle::beginEditing()
{
    setDraft(m_title);
    m_editing = true;
    m_label->hide();
    m_field->show();
    // Gives the field its place now, without waiting for a resize.
    layoutChildren();
    update();
    // Focus on the next turn, then select everything a moment later, once the field is really there.
    m_focusCall = Clock::shared().callAfter(Milliseconds(0), this, [this] {
        m_field->setFocus(Qt::OtherFocusReason);
        m_selectCall = Clock::shared().callAfter(Milliseconds(50), this, [this] {
            // Within those 50 milliseconds the edit may have ended or the focus moved on, and then
            // nothing must be selected.
            if (m_editing && m_field->hasFocus())
                m_field->selectAll();
        });
    });
}

void EditableTitle::commit()
{
    if (!m_editing)
        return;
    // Cleared before anything else: moving the focus or hiding the field sends a FocusOut, and
    // eventFilter() would otherwise commit a second time.
    m_editing = false;
    const std::optional<QString> saved = committedTitle(draft(), m_title);
    // Must come before hide(), since a hidden field has lost the focus that this call tests for.
    keepFocusOnLeavingField();
    m_field->hide();
    m_label->show();
    update();
    // Called last, when the label is back and the edit is over. An unchanged or blank draft makes
    // no call.
    if (saved && m_onSave)
        m_onSave(*saved);
}

void EditableTitle::cancelEditing()
{
    // Cleared first, as the FocusOut that follows would otherwise save the draft being thrown
    // away.
    m_editing = false;
    setDraft(m_title);
    keepFocusOnLeavingField();
    m_field->hide();
    m_label->show();
    update();
}

// Takes the focus only if the field still has it. When the edit ends because the user went
// elsewhere, the field no longer does, and the focus stays where it was put.
void EditableTitle::keepFocusOnLeavingField()
{
    // Return or Escape in the field leave the keyboard on the title, not on whatever follows the hidden field.
    if (m_field->hasFocus())
        setFocus(Qt::OtherFocusReason);
}

bool EditableTitle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                commit();
                // Returning true keeps the key from the field and from the widgets around it.
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                cancelEditing();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_editing) {
            // Losing the focus, for whatever reason, saves the draft just as Return does.
            commit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

QSize EditableTitle::sizeHint() const
{
    const int width = std::max(200, m_label->sizeHint().width() + 2 * editable_title_detail::kPadH);
    return {width, heightForWidth(width)};
}

// With a line spacing of 34, a label asking for 108 counts as lround(3.18) = 3 lines; two of them
// are 72, and the padding makes 76. An empty title still gets one line, 38 high.
int EditableTitle::heightForWidth(int width) const
{
    namespace detail = editable_title_detail;
    const int inner = std::max(1, width - 2 * detail::kPadH);
    const QFontMetrics metrics(m_label->font());
    const int lineHeight = std::max(1, metrics.lineSpacing());
    // Glyphs the title's font lacks (Chinese) come from a fallback font whose lines are taller: the lines are as
    // tall as the label lays them out, at most two of them.
    const int textHeight = std::max(lineHeight, m_label->heightForWidth(inner));
    const int lines = std::max(1, int(std::lround(double(textHeight) / lineHeight)));
    return textHeight * std::min(lines, 2) / lines + 2 * detail::kPadV;
}

void EditableTitle::mousePressEvent(QMouseEvent *event)
{
    // Other buttons go on to the base class, which leaves them to the parent.
    if (!m_editing && event->button() == Qt::LeftButton) {
        beginEditing();
        return;
    }
    QWidget::mousePressEvent(event);
}

void EditableTitle::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Enter on the number pad carries the keypad modifier, so that one is masked out; with Ctrl,
    // Shift or another modifier the key is passed on. Keys the field leaves unused can arrive here
    // too, hence the test for editing.
    if (!m_editing && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_F2)) {
        beginEditing();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EditableTitle::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QWidget::enterEvent(event);
}

void EditableTitle::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QWidget::leaveEvent(event);
}

void EditableTitle::paintEvent(QPaintEvent *)
{
    if (!m_editing && !m_hovering)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    // The editing tint wins over the hover tint when both apply.
    painter.fillPath(path, m_editing ? themeSoftTint().color() : detailHoverTint());
}

void EditableTitle::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

// Label and field share one rectangle, so the text keeps its place when one is swapped for the
// other.
void EditableTitle::layoutChildren()
{
    namespace detail = editable_title_detail;
    const QRect inner = rect().adjusted(detail::kPadH, detail::kPadV, -detail::kPadH, -detail::kPadV);
    m_label->setGeometry(inner);
    m_field->setGeometry(inner);
}

} // namespace pelko
