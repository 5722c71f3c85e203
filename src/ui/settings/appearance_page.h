#pragma once
// The Appearance sheet: the display mode (System, Light, Dark) and the colour theme, which also takes the
// application icon along. The page stores only the mode, under "app.appearance"; the scene applies it. The theme
// goes through the theme store and the icon through the icon store; the page follows all three while it is open.
#include "ui/settings/sheet_parts.h"
#include "model/appearance_mode.h"

#include <QList>
#include <functional>


namespace pelko {

class SheetScrollArea;
class AppIconStore;
class ModeTile;
class SheetHeader;
class SheetText;
class ThemeStore;
class ThemeTile;

class AppearancePage : public SheetPage
{
    Q_OBJECT
public:
    static constexpr QSize kSize{600, 600};
    // The preview side both hosts give.
    static constexpr qreal kHostMaxTile = 75.3;
    static constexpr int kColumns = 4;
    static constexpr qreal kColumnSpacing = 8;
    static constexpr qreal kRowSpacing = 18;

    // Without `onClose` the header has no close button and Escape does nothing.
    AppearancePage(std::function<void()> onClose, AppIconStore &store, ThemeStore &themes, qreal maxTile,
                   QWidget *parent = nullptr);

    // The mode the stored text selects: "system" and "dark" their own, anything else Light.
    static AppearanceMode selectedMode(const QString &stored);
    AppearanceMode selectedMode() const;

    const QList<ModeTile *> &modeTiles() const { return m_modeTiles; }
    const QList<ThemeTile *> &themeTiles() const { return m_themeTiles; }
    SheetHeader *header() const { return m_header; }
    SheetText *note() const { return m_note; }
    SheetScrollArea *scrollArea() const { return m_scroll; }

    void chooseMode(AppearanceMode mode);
    void chooseTheme(const QString &id);

protected:

private:
    void refreshMode();
    void refreshTheme();
    void refreshSwitching();

    AppIconStore &m_store;
    ThemeStore &m_themes;
    SheetHeader *m_header;
    SheetScrollArea *m_scroll;
    SheetText *m_note = nullptr;
    QList<ModeTile *> m_modeTiles;
    QList<ThemeTile *> m_themeTiles;
};

} // namespace pelko
