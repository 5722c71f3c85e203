/*
 * Builds the rows placed inside the account buttons and paints the gradient letter that some of
 * them carry. Both AuthLabel constructors only prepare the leading widget; build() then lays out
 * the row and parents everything to it. Colours travel as callable sources rather than values, so
 * text and symbols can ask again when the look changes. The rows ignore the mouse, so a click on
 * them reaches the button underneath. For busy buttons the row is replaced as a whole, never
 * altered in place.
 */
#include "ui/account/widgets/auth_labels.h"

#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/styled_button.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/shell/symbol_glyph.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace auth_labels_detail {

// The glyph as assistive technologies see it: present in the tree but invisible, so it is never announced.
class HiddenAccessible final : public QAccessibleWidget
{
public:
    explicit HiddenAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Only this flag is added; the rest of the state stays what the base class reports for the
        // widget.
        state.invisible = true;
        return state;
    }
};

// Qt offers each factory the object under its class name and then under its base class names.
// Returning null for other names leaves them to the other factories. The widget check comes first
// because the cast below is static.
QAccessibleInterface *glyphAccessible(const QString &className, QObject *object)
{
    if (object && object->isWidgetType() && className == QLatin1StringView(GoogleGlyph::staticMetaObject.className()))
        return new HiddenAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

void installGlyphAccessible()
{
    // The static initialiser runs once per process, however many glyphs are made. The glyph's
    // constructor calls this, so the factory is in place before any glyph can be asked for its
    // interface.
    static const bool installed = [] {
        QAccessible::installFactory(&glyphAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

// The result owns its copy of the source and calls it on every request, so a faded colour follows
// a change of look just as the full one does.
AccountText::ColorSource withOpacity(AccountText::ColorSource color, qreal opacity)
{
    return [color = std::move(color), opacity] { return color().withOpacity(opacity); };
}

} // namespace auth_labels_detail

GoogleGlyph::GoogleGlyph(qreal size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    auth_labels_detail::installGlyphAccessible();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QList<QColor> GoogleGlyph::gradientColors()
{
    return {QColor::fromRgbF(0.26f, 0.52f, 0.96f), QColor::fromRgbF(0.92f, 0.26f, 0.21f),
            QColor::fromRgbF(0.98f, 0.74f, 0.02f), QColor::fromRgbF(0.20f, 0.66f, 0.33f)};
}

QSize GoogleGlyph::sizeHint() const
{
    // The hint is the letter's advance by the full line height, not its tight outline, so the
    // glyph takes the room a typed letter would.
    const QFontMetricsF metrics(appFont(m_size, FontWeight::bold));
    return QSizeF(metrics.horizontalAdvance(u'G'), metrics.height()).toSize();
}

void GoogleGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = appFont(m_size, FontWeight::bold);
    QPainterPath letter;
    letter.addText(0, 0, font, u"G"_s);
    const QRectF box = letter.boundingRect();
    // addText puts the baseline at the origin, which leaves the letter mostly above the widget.
    // Moving the outline's centre to the widget's centre ignores the font's side bearings and
    // descent.
    letter.translate(QRectF(rect()).center() - box.center());
    // Measured again after the move, since the gradient's end points must lie on the letter where
    // it is now.
    const QRectF bounds = letter.boundingRect();
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
    const QList<QColor> colors = gradientColors();
    // Spreads the stops evenly from 0 to 1: four colours land at 0, 1/3, 2/3 and 1. The division
    // needs at least two colours.
    for (qsizetype i = 0; i < colors.size(); ++i)
        gradient.setColorAt(qreal(i) / qreal(colors.size() - 1), colors.at(i));
    painter.fillPath(letter, gradient);
}

AuthLabel::AuthLabel(const QString &icon, const QString &title, const std::optional<QString> &note,
                     AccountText::ColorSource color, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
{
    auto *symbol = new SymbolGlyph(icon, kTitleSize, color());
    // The symbol holds a colour value, not the source, so it must be given a new one on each
    // change. As the connection's context object it also ends the connection when it is destroyed.
    connect(&Appearance::shared(), &Appearance::colorsChanged, symbol, [symbol, color] { symbol->setColor(color()); });
    build(symbol, title, note, color);
}

AuthLabel::AuthLabel(QWidget *leading, const QString &title, const std::optional<QString> &note,
                     AccountText::ColorSource color, QWidget *parent)
    : QWidget(parent)
{
    // m_icon stays empty on this path, so icon() returns an empty string for a row with its own
    // leading widget.
    build(leading, title, note, color);
}

void AuthLabel::build(QWidget *leading, const QString &title, const std::optional<QString> &note,
                      const AccountText::ColorSource &color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(int(kInset), 0, int(kInset), 0);
    row->setSpacing(int(kSpacing));
    // This stretch and the equal one at the end share the spare width, which keeps the group
    // centred.
    row->addStretch(1);
    row->addWidget(leading, 0, Qt::AlignVCenter);
    m_title = new AccountText(title, {kTitleSize, FontWeight::semibold}, color);
    m_title->setWordWrap(false);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    // An empty string still counts as a note and gets its label; only nullopt leaves m_note null,
    // which note() reports as no note.
    if (note) {
        m_note = new AccountText(*note, {kNoteSize, FontWeight::medium}, auth_labels_detail::withOpacity(color, 0.7));
        m_note->setWordWrap(false);
        row->addWidget(m_note, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
}

QString AuthLabel::title() const
{
    return m_title->text();
}

std::optional<QString> AuthLabel::note() const
{
    if (!m_note)
        return std::nullopt;
    return m_note->text();
}

GoogleAuthLabel::GoogleAuthLabel(const QString &title, AccountText::ColorSource color, QWidget *parent)
    : AuthLabel(new GoogleGlyph(kGlyphSize), title, std::nullopt, std::move(color), parent)
{
}

QWidget *busyButtonLabel(bool busy, const QString &title, QWidget *parent)
{
    auto *content = new QWidget(parent);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    if (busy) {
        auto *loader = new PelkoLoader(18);
        loader->setTint(QColor(Qt::white));
        loader->setObjectName(u"busyLoader"_s);
        row->addWidget(loader, 0, Qt::AlignVCenter);
    }
    // The white is fixed, unlike the sourced colours of AuthLabel, so this label looks the same in
    // light and dark.
    auto *text = new AccountText(title, {17, FontWeight::semibold}, [] { return AdaptiveColor::fixed(Qt::white); });
    text->setWordWrap(false);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return content;
}

void setBusyButtonTitle(StyledButton *button, bool busy, const QString &title)
{
    // A button that was never set up has no "busy" property, which reads as false. The content
    // check therefore makes the first call build a label even if the title already matches.
    if (button->text() == title && button->property("busy").toBool() == busy && button->content())
        return;
    button->setText(title);
    button->setProperty("busy", busy);
    // The button deletes its old label later; until then it must not show beside the new one.
    if (QWidget *shown = button->content())
        shown->hide();
    button->setContent(busyButtonLabel(busy, title));
}

} // namespace pelko
