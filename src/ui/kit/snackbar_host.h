#pragma once
// Draws SnackbarCenter's toast at the bottom of the widget it is given: a glass card with a check mark (a warning
// mark for a refusal), the message
// (two lines at most) and an optional Undo button, which Ctrl+Z presses while the toast is on screen. Every new
// toast is a new card, so a replaced toast leaves while the new one rises in.
#include "ui/kit/styled_button.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class QShortcut;

namespace pelko {

class SnackbarCenter;

// The Undo button's look: on-brand text on a capsule of the brand colour, with the plain press bounce.
class SnackbarUndoStyle : public ButtonStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{14, FontWeight::semibold}; }
    qreal horizontalPadding() const override { return 14; }
    std::optional<qreal> height() const override { return 34; }
    std::optional<QColor> foreground(const ButtonState &state) const override;
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &state) const override;
    QPainterPath contentShape(const QRectF &rect) const override;
};

// One toast card. Its size follows the room it is given: it hugs a short message and wraps a long one.
class SnackbarToast : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kMaxWidth = 560;
    static constexpr qreal kSideMargin = 16;
    static constexpr qreal kBottomMargin = 22;
    static constexpr qreal kMinHeight = 50;
    static constexpr qreal kLeadingPadding = 18;
    static constexpr qreal kTrailingPadding = 20;
    static constexpr qreal kTrailingPaddingWithUndo = 8;
    static constexpr qreal kSpacing = 12;
    static constexpr qreal kCornerRadius = 25;

    SnackbarToast(const QString &message, bool hasUndo, QWidget *parent, bool refusal = false);

    // The card's size when the window leaves it `available` points across.
    QSize sizeFor(qreal available) const;
    // The message's lines at `width`: at most two, the second cut with an ellipsis when more would follow.
    QStringList messageLines(qreal width) const;
    StyledButton *undoButton() const { return m_undo; }
    QString message() const { return m_message; }
    // The mark drawn before the message: "checkmark.circle.fill", or "exclamationmark.circle.fill" for a refusal.
    QString symbolName() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    qreal fixedWidth() const;
    qreal iconSide() const;
    QRectF messageRect() const;

    QString m_message;
    StyledButton *m_undo = nullptr;
    bool m_refusal = false;
};

// A toast is shown once: by the newest host whose window is on screen. A sheet with a host of its own covers
// the hosts made before it (the main window's, a sheet's below), which stay empty until the sheet goes.
class SnackbarHost : public QWidget
{
    Q_OBJECT
public:
    // Puts toasts at the bottom of `parent`. With `hideWhileInboxPresented` it stays empty while the inbox sheet
    // is open (the inbox's own host shows the toast then).
    SnackbarHost(bool hideWhileInboxPresented, QWidget *parent, SnackbarCenter *center = nullptr);
    ~SnackbarHost() override;

    // The card of the shown toast, null when none is shown here.
    SnackbarToast *toast() const { return m_toast; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // `entering`: the toast rises in; without it (a toast already current when the host was made) it stands in
    // place from the host's first frame on.
    void sync(bool entering = true);
    // A host of the same centre made after this one shows its window, which is not this host's.
    bool covered() const;
    static void syncAll();
    QRect toastGeometry(const SnackbarToast *toast) const;
    void animate(SnackbarToast *toast, bool entering, bool bouncy);

    bool m_hideWhileInboxPresented;
    SnackbarCenter *m_center;
    QPointer<SnackbarToast> m_toast;
    QUuid m_shownId;
    QShortcut *m_undoShortcut;
};

} // namespace pelko
