#pragma once
// The pop-up menu controls forms choose one value with. Each shows the chosen value and opens a QMenu of the
// choices; the caller owns the value: a choice is reported through `selectionWritten` (even when it is the value
// already chosen) and the control shows whatever selection it is given.
#include "model/translation_language.h"
#include "ui/kit/menu_pickers.h"

#include <QWidget>

class QMenu;

namespace pelko {

// Shared by the controls: the chosen value, the menu that is rebuilt whenever what it lists changes, and the
// click that opens it. Assistive technologies meet a combo box: named by the accessible name its owner gives it
// (the title of the row it stands in), the chosen title as its value, its press opening the menu.
class MenuPickerBase : public QWidget
{
    Q_OBJECT
public:
    QString selection() const { return m_selection; }
    void setSelection(const QString &selection);
    // The menu as it would open now: one action per choice, in order, the chosen one checked.
    QMenu *menu() const { return m_menu; }
    // The chosen choice's title as the control shows it; empty when it shows none.
    virtual QString shownTitle() const { return {}; }
    // The entries made anew from the choices as they are now, opened under the control with the chosen one
    // current, so the arrows and Return go on from there.
    void openMenu();

Q_SIGNALS:
    void selectionWritten(const QString &selection);

protected:
    explicit MenuPickerBase(QWidget *parent);
    // Fills the (emptied) menu with the current choices.
    virtual void fillMenu(QMenu *menu) = 0;
    void rebuildMenu();
    virtual void selectionDidChange() {}
    void addChoice(QMenu *menu, const QString &id, const QString &title);
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Space, Return and the up and down arrows open the menu, as a click does.
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_selection;
    QMenu *m_menu;
};

// A fixed-width glass capsule with the chosen option's title and an up-down chevron.
class GlassMenuPicker : public MenuPickerBase
{
    Q_OBJECT
public:
    GlassMenuPicker(const QList<MenuOption> &options, qreal width, QWidget *parent = nullptr);
    void setOptions(const QList<MenuOption> &options);
    QString labelTitle() const { return selectedTitle(m_options, selection()); }
    QString shownTitle() const override { return labelTitle(); }
    QSize sizeHint() const override;

protected:
    void fillMenu(QMenu *menu) override;
    void paintEvent(QPaintEvent *event) override;


private:
    qreal m_width;
    QList<MenuOption> m_options;
};

// An inline, borderless menu: the chosen title and a chevron in the theme's brand colour.
class MacBrandTextMenu : public MenuPickerBase
{
    Q_OBJECT
public:
    MacBrandTextMenu(const QList<QPair<QString, QString>> &options, bool isEnabled,
                     const std::optional<QString> &accessibilityName = std::nullopt, QWidget *parent = nullptr);
    void setOptions(const QList<QPair<QString, QString>> &options);
    void setBrandEnabled(bool isEnabled);
    void setAccessibilityName(const std::optional<QString> &name);
    QString labelTitle() const { return selectedTitle(m_options, selection()); }
    QString shownTitle() const override { return labelTitle(); }
    // The label's colour: the brand colour while enabled (as given, and in an enabled environment), else secondary.
    QColor labelColor() const;
    QSize sizeHint() const override;

protected:
    void fillMenu(QMenu *menu) override;
    void paintEvent(QPaintEvent *event) override;

    void selectionDidChange() override { updateAccessibleName(); }

private:
    void updateAccessibleName();
    QList<QPair<QString, QString>> m_options;
    bool m_isEnabled;
    std::optional<QString> m_accessibilityName;
};

// The form wrapper: a MacBrandTextMenu whose enabled look follows the widget's own enabled state.
class BrandTextMenuPicker : public MacBrandTextMenu
{
    Q_OBJECT
public:
    explicit BrandTextMenuPicker(const QList<QPair<QString, QString>> &options, QWidget *parent = nullptr)
        : MacBrandTextMenu(options, true, std::nullopt, parent)
    {
    }
};

// Chooses a translation's target language out of the given ones, listed Simplified Chinese, English, then the rest
// by English name. The glass form lists native and English names; the plain form is a brand-text menu of the
// native names.
class TranslationLanguagePicker : public QWidget
{
    Q_OBJECT
public:
    TranslationLanguagePicker(const QList<TranslationLanguage> &options, qreal width, bool plain,
                              QWidget *parent = nullptr);
    QString selection() const { return m_control->selection(); }
    void setSelection(const QString &code);
    QMenu *menu() const { return m_control->menu(); }
    MenuPickerBase *control() const { return m_control; }

    static QString fallbackAccessibilityName() { return QStringLiteral("Translation language"); }

Q_SIGNALS:
    void selectionWritten(const QString &code);

private:
    void updateAccessibleName();
    QList<TranslationLanguage> m_sorted;
    bool m_plain;
    MenuPickerBase *m_control;
};

} // namespace pelko
