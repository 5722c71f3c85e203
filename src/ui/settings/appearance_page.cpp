/*
 * Builds the sheet's two groups of tiles and keeps their selection in step with state held
 * elsewhere. A click on a mode tile writes the setting, while a click on a theme tile asks the
 * theme store for a change. The three refresh methods read the settings and both stores again and
 * push the answer into the tiles. They run once at the end of construction and afterwards from
 * change signals, so changes made elsewhere show here too.
 */
#include "ui/settings/appearance_page.h"

#include "core/bilingual_text.h"
#include "core/settings.h"
#include "model/app_icon_choice.h"
#include "model/color_theme.h"
#include "ui/kit/app_icon_store.h"
#include "ui/kit/appearance.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/theme_store.h"
#include "ui/settings/appearance_tiles.h"
#include "ui/settings/centered_rows.h"
#include "ui/settings/sheet_parts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace appearance_page_detail {

constexpr TextStyle kSectionStyle{13, FontWeight::semibold};
constexpr qreal kColumnMaxWidth = 580;

// The colour is passed as a function rather than a value, so the label can ask for it again. The
// caller places the label in a layout, which gives it its parent.
SheetText *sectionLabel(const QString &text)
{
    auto *label = new SheetText(kSectionStyle, [] { return secondaryTextColor(); });
    label->setPlainText(text);
    label->setContentsMargins(4, 0, 4, 0);
    return label;
}

} // namespace appearance_page_detail

// The match is exact and case-sensitive: "dark" gives dark, while "Dark" or an empty text falls
// through to light.
AppearanceMode AppearancePage::selectedMode(const QString &stored)
{
    if (stored == u"system")
        return AppearanceMode::system;
    if (stored == u"dark")
        return AppearanceMode::dark;
    return AppearanceMode::light;
}

AppearanceMode AppearancePage::selectedMode() const
{
    // A setting never stored reads as "light", the same answer an unknown text gets.
    return selectedMode(Settings::standard().stringValue(AppearanceMode::kDefaultsKey).value_or(u"light"_s));
}

// Both stores are kept by reference and must outlive the page. `onClose` has already been moved
// into the base when the header is built, hence closeAction() there.
AppearancePage::AppearancePage(std::function<void()> onClose, AppIconStore &store, ThemeStore &themes,
                               qreal maxTile, QWidget *parent)
    : SheetPage(std::move(onClose), [] { return themeWindowBackground(); }, parent)
    , m_store(store)
    , m_themes(themes)
    , m_header(new SheetHeader(bilingualText(u"外观"_s, u"Appearance"_s), TextStyle{20, FontWeight::bold}, false,
                               QMargins(20, 18, 20, 4), closeAction(), this))
    , m_scroll(new SheetScrollArea(this))
{
    namespace d = appearance_page_detail;
    setObjectName(u"AppearancePage"_s);
    setFixedSize(kSize);

    stackHeaderAndScroll(m_header, m_scroll);

    auto *holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto *centring = new QHBoxLayout(holder);
    centring->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget;
    // The layout centres the column once the holder is wider than this cap. At 580, side margins
    // of 20 leave the panels at most 540.
    column->setMaximumWidth(int(d::kColumnMaxWidth));
    centring->addWidget(column);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(20, 16, 20, 16);
    stack->setSpacing(10);

    stack->addWidget(d::sectionLabel(bilingualText(u"显示模式"_s, u"Mode"_s)));
    auto *modes = new SheetPanel(12, [] { return themeControlBackground(); });
    modes->setOutline([] { return primaryTextColor().withOpacity(0.06); }, 0.5);
    auto *modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(18, 16, 18, 16);
    modeRow->setSpacing(0);
    for (const AppearanceMode &mode : AppearanceMode::allCases()) {
        auto *tile = new ModeTile(mode);
        connect(tile, &QAbstractButton::clicked, this, [this, mode] { chooseMode(mode); });
        // Equal stretch factors share the row's spare width evenly among the modes.
        modeRow->addWidget(tile, 1);
        m_modeTiles.append(tile);
    }
    stack->addWidget(modes);

    stack->addSpacing(12);
    stack->addWidget(d::sectionLabel(bilingualText(u"主题"_s, u"Theme"_s)));
    auto *themesPanel = new SheetPanel(20, [] { return themeControlBackground(); });
    auto *panelLayout = new QVBoxLayout(themesPanel);
    panelLayout->setContentsMargins(10, 18, 10, 18);
    // A panel 540 wide has 520 inside its margins; three gaps of 8 leave 496, or 124 for each of
    // four columns.
    auto *rows = new CenteredRows(kColumns, kColumnSpacing, kRowSpacing);
    for (const AppIconChoice &choice : AppIconChoice::all()) {
        auto *tile = new ThemeTile(choice.id, choice.name, maxTile);
        const QString id = choice.id;
        connect(tile, &QAbstractButton::clicked, this, [this, id] { chooseTheme(id); });
        rows->addWidget(tile);
        m_themeTiles.append(tile);
    }
    panelLayout->addLayout(rows);
    stack->addWidget(themesPanel);

    m_note = new SheetText(TextStyle{12, FontWeight::regular}, [] { return secondaryTextColor(); });
    m_note->setContentsMargins(4, 0, 4, 0);
    m_note->setPlainText(bilingualText(
        u"主题会同时换掉 App 的配色和图标，深色模式下用的是主题的深色版本。桌面上的窗口图标只在 Pelko 打开时跟着变。"_s,
        u"A theme changes both the app’s colors and its icon, and Dark mode uses the theme’s dark version. The "
        u"window icon on your desktop changes only while Pelko is open."_s));
    stack->addWidget(m_note);
    stack->addStretch(1);
    m_scroll->setContent(holder);

    // The tiles must exist before these calls, which give them their first state without waiting
    // for a signal.
    refreshMode();
    refreshTheme();
    refreshSwitching();
    // The signal reports changes to other settings too, so the key is checked first.
    connect(&Settings::standard(), &Settings::valueChanged, this, [this](const QString &key) {
        if (key == AppearanceMode::kDefaultsKey)
            refreshMode();
    });
    connect(&m_themes, &ThemeStore::currentChanged, this, &AppearancePage::refreshTheme);
    connect(&m_store, &AppIconStore::switchingChanged, this, &AppearancePage::refreshSwitching);
}

void AppearancePage::chooseMode(AppearanceMode mode)
{
    Settings::standard().setString(AppearanceMode::kDefaultsKey, mode.toRaw());
    // Refreshing here moves the selection at once, whether or not the write raised a change
    // signal; a second refresh does no harm.
    refreshMode();
}

void AppearancePage::chooseTheme(const QString &id)
{
    // Disabled tiles already block clicks during a switch, but this method is public and can be
    // called directly.
    if (m_store.switching())
        return;
    // The selection is not touched here: it moves when the theme store reports its new current
    // theme.
    m_themes.choose(ColorTheme::theme(QStringView(id)), true);
}

void AppearancePage::refreshMode()
{
    const AppearanceMode selected = selectedMode();
    for (ModeTile *tile : std::as_const(m_modeTiles))
        tile->setSelected(tile->mode() == selected);
}

void AppearancePage::refreshTheme()
{
    // Selection follows the store's theme, not the last click; if no tile has that id, none is
    // selected.
    for (ThemeTile *tile : std::as_const(m_themeTiles))
        tile->setSelected(tile->id() == m_themes.current().id);
}

void AppearancePage::refreshSwitching()
{
    // Only the theme tiles are locked during an icon switch; the mode can still be changed.
    for (ThemeTile *tile : std::as_const(m_themeTiles))
        tile->setEnabled(!m_store.switching());
}

} // namespace pelko
