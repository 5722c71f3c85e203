#include "ui/sidebar/support/inline_name_field.h"

#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/click_regions.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace pelko {

// The line edit that remembers whether an input method is composing in it.
class InlineNameField::Edit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    bool composing = false;
    std::function<void()> onFocusLost;

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        // The window going to the back, or the edit's own context menu, leaves the edit focused where it was.
        if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason
            && onFocusLost)
            onFocusLost();
    }

    void inputMethodEvent(QInputMethodEvent *event) override
    {
        composing = !event->preeditString().isEmpty();
        QLineEdit::inputMethodEvent(event);
    }
};

InlineNameField::InlineNameField(const QString &text, const QString &placeholder, std::function<void()> onCommit,
                                 std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent)
    , m_onCommit(std::move(onCommit))
    , m_onCancel(std::move(onCancel))
    , m_edit(new Edit(text, this))
{
    setFixedHeight(kHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(10);
    // The folder symbol is painted; its slot keeps the edit clear of it.
    layout->addSpacing(20);
    m_edit->setFrame(false);
    m_edit->setPlaceholderText(placeholder);
    // The placeholder goes once something is typed; the field keeps its name.
    m_edit->setAccessibleName(placeholder);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setStyleSheet(QStringLiteral("background: transparent;"));
    applyAppFont(m_edit, 14, FontWeight::regular);
    layout->addWidget(m_edit, 1);
    m_edit->onFocusLost = [this] { queue(&InlineNameField::commit); };
    connect(m_edit, &QLineEdit::textEdited, this, &InlineNameField::textEdited);
    // Return the edit itself sees (the filter lets it through only while it is not the focus widget).
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (!m_edit->composing)
            queue(&InlineNameField::commit);
    });
    repaintOnColorChange(this);
}

InlineNameField::~InlineNameField()
{
    m_done = true;
    m_edit->onFocusLost = nullptr;
    removeMonitor();
}

QLineEdit *InlineNameField::lineEdit() const
{
    return m_edit;
}

QString InlineNameField::text() const
{
    return m_edit->text();
}

bool InlineNameField::isComposing() const
{
    return m_edit->composing;
}

void InlineNameField::commit()
{
    end(m_onCommit);
}

void InlineNameField::cancel()
{
    end(m_onCancel);
}

void InlineNameField::end(const std::function<void()> &callback)
{
    if (m_done)
        return;
    m_done = true;
    removeMonitor();
    if (callback)
        callback();
}

void InlineNameField::queue(void (InlineNameField::*step)())
{
    // Never inside event delivery: the caller's reaction may well delete this field.
    QMetaObject::invokeMethod(this, step, Qt::QueuedConnection);
}

void InlineNameField::installMonitor()
{
    removeMonitor();
    qApp->installEventFilter(this);
    m_monitoring = true;
}

void InlineNameField::removeMonitor()
{
    if (!m_monitoring)
        return;
    qApp->removeEventFilter(this);
    m_monitoring = false;
}

void InlineNameField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_done = false;
    QTimer::singleShot(0, m_edit, [edit = m_edit] { edit->setFocus(Qt::OtherFocusReason); });
    installMonitor();
}

void InlineNameField::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        removeMonitor();
}

bool InlineNameField::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_monitoring || m_done)
        return false;
    if (event->type() == QEvent::KeyPress) {
        // Only keys meant for this field, and none while an input method composes.
        if (watched != m_edit || QApplication::focusWidget() != m_edit || m_edit->composing)
            return false;
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            queue(&InlineNameField::commit);
            return true;
        case Qt::Key_Escape:
            queue(&InlineNameField::cancel);
            return true;
        default:
            return false;
        }
    }
    if (const std::optional<WindowPress> press = windowPress(watched, event)) {
        if (!pressIsInside(*press, this, kPressSlack))
            queue(&InlineNameField::commit);
    }
    return false;
}

void InlineNameField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kRadius), themePanelFill().color());
    const QRectF symbol(10, (height() - 16) / 2.0, 20, 16);
    paintSymbol(painter, symbol.adjusted(2, 0, -2, 0), QStringLiteral("folder"), secondaryTextColor().color());
}

} // namespace pelko
