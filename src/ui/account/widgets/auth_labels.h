#pragma once
// The labels of the account views' buttons: a symbol or the Google "G" beside a title (and an optional note), and
// the content of a busy action button, a white loader before its title. They hold no account state and take no
// clicks: they are placed into a StyledButton with setContent().
#include "ui/account/account_text.h"

#include <QWidget>
#include <optional>

namespace pelko {

class StyledButton;

// The Google "G": the letter in the bold application font, filled with Google's four colours along a gradient
// from the top-leading to the bottom-trailing corner. Decoration only, so assistive technologies skip it.
class GoogleGlyph : public QWidget
{
    Q_OBJECT
public:
    explicit GoogleGlyph(qreal size, QWidget *parent = nullptr);

    qreal glyphSize() const { return m_size; }
    // The gradient's stops, in order, as sRGB colours at full opacity.
    static QList<QColor> gradientColors();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
};

// One row, centred, 7 apart, 22 in from either side: the symbol, the title and, when given, a smaller note at
// 70 % opacity. The text colour is the button's label colour, asked for afresh with the look.
class AuthLabel : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kSpacing = 7;
    static constexpr qreal kInset = 22;
    static constexpr qreal kTitleSize = 17;
    static constexpr qreal kNoteSize = 13;

    AuthLabel(const QString &icon, const QString &title, const std::optional<QString> &note,
              AccountText::ColorSource color, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    QString title() const;
    // The note's text when one is shown.
    std::optional<QString> note() const;

protected:
    // The row, with a leading view (the symbol or the glyph) built by the caller.
    AuthLabel(QWidget *leading, const QString &title, const std::optional<QString> &note,
              AccountText::ColorSource color, QWidget *parent);

private:
    void build(QWidget *leading, const QString &title, const std::optional<QString> &note,
               const AccountText::ColorSource &color);

    QString m_icon;
    AccountText *m_title = nullptr;
    AccountText *m_note = nullptr;
};

// The AuthLabel row with a GoogleGlyph of 17 in place of the symbol, and no note.
class GoogleAuthLabel : public AuthLabel
{
    Q_OBJECT
public:
    static constexpr qreal kGlyphSize = 17;

    GoogleAuthLabel(const QString &title, AccountText::ColorSource color, QWidget *parent = nullptr);
};

// The content of a filled action button: while `busy` a white loader of 18 before the title, 8 apart, else the
// title alone; the row takes the button's whole width and centres what it holds. Made anew when `busy` changes.
QWidget *busyButtonLabel(bool busy, const QString &title, QWidget *parent = nullptr);
// Gives `button` the title and a busyButtonLabel for it; nothing when neither the title nor `busy` changed.
void setBusyButtonTitle(StyledButton *button, bool busy, const QString &title);

} // namespace pelko
