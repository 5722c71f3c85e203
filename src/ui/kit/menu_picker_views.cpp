/*
 * Puts a menu behind a painted label that shows the current choice. The base class owns the menu,
 * opens it by mouse, key or assistive technology, and leaves its entries and the label to the
 * subclasses. A pick is only reported through selectionWritten; the label changes when the owner
 * answers with setSelection, which rebuilds the menu and repaints. The language picker wraps one
 * of two such controls, glass or plain text, and passes its signal on.
 */
#include "ui/kit/menu_picker_views.h"

#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/key_alone.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace menu_picker_views_detail {

constexpr qreal kGlassHeight = 32;
constexpr qreal kGlassPadding = 12;
constexpr qreal kGlassSpacing = 6;
constexpr qreal kChevronSize = 10;
constexpr qreal kBrandTextSize = 15;
const QString kChevron = u"chevron.up.chevron.down"_s;

// The glass form of the language picker: native names on the label, native and English names in the menu.
class TranslationGlassPicker : public GlassMenuPicker
{
public:
    TranslationGlassPicker(const QList<TranslationLanguage> &sorted, qreal width, QWidget *parent)
        : GlassMenuPicker(options(sorted), width, parent), m_sorted(sorted)
    {
        // GlassMenuPicker's constructor has already built a menu, but a virtual call made there
        // reaches its own fillMenu, not the one below. Building again here, once m_sorted is set,
        // brings in the English names.
        rebuildMenu();
    }

    // Static because the constructor calls it for the base class's argument, before this object's
    // own members exist.
    static QList<MenuOption> options(const QList<TranslationLanguage> &sorted)
    {
        QList<MenuOption> out;
        for (const TranslationLanguage language : sorted)
            out.append({language.code(), language.nativeName()});
        return out;
    }

protected:
    void fillMenu(QMenu *menu) override
    {
        for (const TranslationLanguage language : m_sorted) {
            // The English name goes in the menu's second column, and only when it says something new.
            QString text = language.nativeName();
            if (language.englishName() != language.nativeName())
                text += u'\t' + language.englishName();
            addChoice(menu, language.code(), text);
        }
    }

private:
    QList<TranslationLanguage> m_sorted;
};

QList<QPair<QString, QString>> nativePairs(const QList<TranslationLanguage> &sorted)
{
    QList<QPair<QString, QString>> out;
    for (const TranslationLanguage language : sorted)
        out.append({language.code(), language.nativeName()});
    return out;
}

// A picker as assistive technologies see it: a combo box whose name is what it chooses and whose value is the
// choice. Without a name of its own it is named by the choice.
class PickerAccessible final : public QAccessibleWidget
{
public:
    explicit PickerAccessible(MenuPickerBase *picker) : QAccessibleWidget(picker, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return picker()->shownTitle();
        if (kind == QAccessible::Name && picker()->accessibleName().isEmpty())
            return picker()->shownTitle();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Announces that pressing the control opens something rather than changing the value.
        state.hasPopup = true;
        return state;
    }
    // The menu is a window of its own, reached when it opens; the control holds nothing else.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    void doAction(const QString &name) override
    {
        // This path does not pass through Qt's event delivery, which keeps clicks and keys from a
        // disabled widget, so the enabled state has to be checked here.
        if ((name == pressAction() || name == showMenuAction()) && picker()->isEnabled())
            picker()->openMenu();
    }

private:
    // The cast holds because the constructor takes nothing but a MenuPickerBase.
    MenuPickerBase *picker() const { return static_cast<MenuPickerBase *>(widget()); }
};

QAccessibleInterface *pickerFactory(const QString &className, QObject *object)
{
    // Qt asks the factories for an object's own class name first and then for each base class in
    // turn, so matching the base's name serves the subclasses too. Returning null for other names
    // lets Qt go on looking.
    if (className == QLatin1String(MenuPickerBase::staticMetaObject.className()) && object->isWidgetType())
        return new PickerAccessible(static_cast<MenuPickerBase *>(object));
    return nullptr;
}

} // namespace menu_picker_views_detail

// The menu is a child of the picker and goes with it. It starts empty, because a virtual fillMenu
// called from here could not reach a subclass; the subclasses call rebuildMenu in their own
// constructors, once their options are set.
MenuPickerBase::MenuPickerBase(QWidget *parent) : QWidget(parent), m_menu(new QMenu(this))
{
    // A static local is initialised once, so the factory is registered with the first picker and
    // not again for later ones.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(menu_picker_views_detail::pickerFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setCursor(Qt::PointingHandCursor);
    // A choice the keyboard can make too: Tab reaches the control and the keys open its menu.
    setFocusPolicy(Qt::StrongFocus);
    connect(&ThemeStore::shared(), &ThemeStore::currentChanged, this, qOverload<>(&QWidget::update));
    connect(&Appearance::shared(), &Appearance::colorSchemeChanged, this, qOverload<>(&QWidget::update));
}

void MenuPickerBase::setSelection(const QString &selection)
{
    // An owner that hands back the value already shown causes no rebuild, no layout pass and no
    // accessibility event.
    if (selection == m_selection)
        return;
    // Stored before the rebuild, since addChoice compares each id with m_selection to place the
    // check.
    m_selection = selection;
    rebuildMenu();
    selectionDidChange();
    updateGeometry();
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, shownTitle());
        QAccessible::updateAccessibility(&event);
    }
}

void MenuPickerBase::rebuildMenu()
{
    // Clearing deletes the actions the menu owns, so a pointer to one must not be kept across a
    // rebuild.
    m_menu->clear();
    fillMenu(m_menu);
}

void MenuPickerBase::addChoice(QMenu *menu, const QString &id, const QString &title)
{
    QAction *action = menu->addAction(title);
    action->setData(id);
    // A symbol takes the menu's text colours, so the check shows on a dark menu too, and under the pointer.
    if (id == m_selection)
        action->setIcon(symbolIcon(u"checkmark"_s));
    action->setCheckable(true);
    // openMenu finds the current choice by this state.
    action->setChecked(id == m_selection);
    // The control shows what its owner hands back; it only reports the choice, the same value included.
    connect(action, &QAction::triggered, this, [this, id] { Q_EMIT selectionWritten(id); });
}

void MenuPickerBase::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go of the button outside the control cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return QWidget::mouseReleaseEvent(event);
    // A disabled widget (or one in a disabled form) gets no clicks, so the menu stays shut there by itself.
    openMenu();
}

void MenuPickerBase::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (pressedAlone(event)) {
            openMenu();
            return;
        }
        break;
    default:
        break;
    }
    // Keys not taken above go to QWidget, which ignores them, so a parent widget can still act on
    // them.
    QWidget::keyPressEvent(event);
}

void MenuPickerBase::openMenu()
{
    // Picking a checkable action flips its check, even when the owner then keeps the old
    // selection. Building the menu anew at each opening puts the check back on what m_selection
    // says.
    rebuildMenu();
    // Unlike exec(), popup() returns at once, so the loop below runs with the menu already open
    // and starts the arrow keys from the current choice.
    m_menu->popup(mapToGlobal(QPoint(0, height())));
    for (QAction *action : m_menu->actions()) {
        if (action->isChecked())
            m_menu->setActiveAction(action);
    }
}

void MenuPickerBase::changeEvent(QEvent *event)
{
    // The enabled state decides the colours the subclasses paint with.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(event);
}

GlassMenuPicker::GlassMenuPicker(const QList<MenuOption> &options, qreal width, QWidget *parent)
    : MenuPickerBase(parent), m_width(width), m_options(options)
{
    // The width is the one given, whatever the titles are, so setOptions repaints without asking
    // for a new layout.
    setFixedSize(sizeHint());
    rebuildMenu();
}

void GlassMenuPicker::setOptions(const QList<MenuOption> &options)
{
    m_options = options;
    rebuildMenu();
    update();
}

QSize GlassMenuPicker::sizeHint() const
{
    return QSize(qRound(m_width), qRound(menu_picker_views_detail::kGlassHeight));
}

void GlassMenuPicker::fillMenu(QMenu *menu)
{
    for (const MenuOption &option : m_options)
        addChoice(menu, option.id, option.title);
}

void GlassMenuPicker::paintEvent(QPaintEvent *)
{
    namespace detail = menu_picker_views_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    painter.fillPath(capsulePath(rect()), themePanelHoverFill().color());

    const QColor text = (isEnabled() ? primaryTextColor() : secondaryTextColor()).color();
    const QFont chevronFont = appFont(detail::kChevronSize, FontWeight::semibold);
    const qreal chevronSide = QFontMetricsF(chevronFont).height();
    const QRectF inner = QRectF(rect()).adjusted(detail::kGlassPadding, 0, -detail::kGlassPadding, 0);
    const QRectF chevron(inner.right() - chevronSide, inner.center().y() - chevronSide / 2, chevronSide, chevronSide);
    QColor secondary = text;
    // Half the title's strength. On a disabled control the painter's opacity halves it again,
    // leaving a quarter of the text colour's alpha.
    secondary.setAlphaF(text.alphaF() * 0.5);
    paintSymbol(painter, chevron, detail::kChevron, secondary);

    // The title gets what the chevron leaves. At a width of 200 with a chevron side of 12, the
    // padding leaves 12 to 188, the chevron starts at 176, and the title runs from 12 to 170.
    const QRectF titleRect(inner.left(), 0, chevron.left() - detail::kGlassSpacing - inner.left(), height());
    const QFont font = appFont(13, FontWeight::medium);
    painter.setFont(font);
    painter.setPen(text);
    PaintedText::drawLine(painter, titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          selectedTitle(m_options, selection()));
}

MacBrandTextMenu::MacBrandTextMenu(const QList<QPair<QString, QString>> &options, bool isEnabled,
                                   const std::optional<QString> &accessibilityName, QWidget *parent)
    : MenuPickerBase(parent), m_options(options), m_isEnabled(isEnabled), m_accessibilityName(accessibilityName)
{
    // With a fixed policy the layout follows sizeHint exactly, and that depends on the title
    // shown, so new options or a new selection must call updateGeometry.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuildMenu();
    updateAccessibleName();
}

void MacBrandTextMenu::setOptions(const QList<QPair<QString, QString>> &options)
{
    m_options = options;
    rebuildMenu();
    updateAccessibleName();
    updateGeometry();
    update();
}

void MacBrandTextMenu::setBrandEnabled(bool isEnabled)
{
    // Separate from QWidget's enabled state: this flag changes the label's colour, and nothing
    // that opens the menu looks at it.
    m_isEnabled = isEnabled;
    update();
}

void MacBrandTextMenu::setAccessibilityName(const std::optional<QString> &name)
{
    m_accessibilityName = name;
    updateAccessibleName();
}

void MacBrandTextMenu::updateAccessibleName()
{
    // Without a name of its own the element is named by the choice it shows; a name its owner gave the widget
    // (the row's title) is kept, and the choice is the element's value.
    if (m_accessibilityName)
        setAccessibleName(*m_accessibilityName);
}

QColor MacBrandTextMenu::labelColor() const
{
    // The brand colour needs both the flag and the widget itself to be enabled.
    return (m_isEnabled && isEnabled() ? themeBrandColor() : secondaryTextColor()).color();
}

QSize MacBrandTextMenu::sizeHint() const
{
    const QFontMetricsF metrics(appFont(menu_picker_views_detail::kBrandTextSize, FontWeight::regular));
    // The 0.7 and the trailing space must match paintEvent, or the chevron no longer fits the room
    // reserved here. With a line height of 18 and a text advance of 60, the chevron is 12.6 and
    // the width is 72.6, rounded up to 73, plus 1.
    const qreal chevron = metrics.height() * 0.7;
    const qreal width = metrics.horizontalAdvance(labelTitle() + u' ') + chevron;
    return QSize(int(std::ceil(width)) + 1, int(std::ceil(metrics.height())));
}

void MacBrandTextMenu::fillMenu(QMenu *menu)
{
    for (const auto &[id, title] : m_options)
        addChoice(menu, id, title);
}

void MacBrandTextMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = appFont(menu_picker_views_detail::kBrandTextSize, FontWeight::regular);
    const QFontMetricsF metrics(font);
    const QColor color = labelColor();
    painter.setFont(font);
    painter.setPen(color);
    const QString text = labelTitle() + u' ';
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    const qreal chevron = metrics.height() * 0.7;
    // The chevron follows the text, but stays inside a widget narrower than its hint: at a width
    // of 60 with a text advance of 60 and a chevron of 12.6, it moves back to 47.4, over the end
    // of the text.
    const qreal x = std::min(metrics.horizontalAdvance(text), width() - chevron);
    paintSymbol(painter, QRectF(x, (height() - chevron) / 2, chevron, chevron), menu_picker_views_detail::kChevron,
                color);
}

TranslationLanguagePicker::TranslationLanguagePicker(const QList<TranslationLanguage> &options, qreal width,
                                                     bool plain, QWidget *parent)
    : QWidget(parent), m_sorted(sortedTranslationLanguages(options)), m_plain(plain)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The given width counts for the glass form alone; the plain form is as wide as its label.
    if (plain)
        m_control = new BrandTextMenuPicker(menu_picker_views_detail::nativePairs(m_sorted), this);
    else
        m_control = new menu_picker_views_detail::TranslationGlassPicker(m_sorted, width, this);
    layout->addWidget(m_control);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The pick goes straight on to the owner, who has to call setSelection for it to show.
    connect(m_control, &MenuPickerBase::selectionWritten, this, &TranslationLanguagePicker::selectionWritten);
    updateAccessibleName();
}

void TranslationLanguagePicker::setSelection(const QString &code)
{
    m_control->setSelection(code);
    // The name is worked out from the selection, so it is refreshed after the control has the new
    // code.
    updateAccessibleName();
}

void TranslationLanguagePicker::updateAccessibleName()
{
    // Empty when no language in the list has the selected code; the fallback name is used then.
    const std::optional<TranslationLanguage> language = selectedLanguage(m_sorted, selection());
    if (m_plain) {
        // The cast relies on m_plain being the flag that chose the control in the constructor. The
        // name goes through setAccessibilityName so that the control keeps it and sets it again
        // when its options change.
        static_cast<MacBrandTextMenu *>(m_control)
            ->setAccessibilityName(language ? language->nativeName() : fallbackAccessibilityName());
    } else {
        m_control->setAccessibleName(language ? accessibilityText(*language) : fallbackAccessibilityName());
    }
    // The wrapper carries the same name as the control inside it.
    setAccessibleName(m_control->accessibleName());
}

} // namespace pelko
