#pragma once
// The pop-up menu the account area shows above itself: the account entry (sign-in when signed out), messages,
// language, bin, appearance, settings, help and the "Learn More" group, in groups between thin dividers. Most rows
// only call the action the area hands in; the bin, settings, About and "Learn More" rows act here. The card is
// made at every opening, so the group always starts collapsed.
#include "core/dialog_model.h"
#include "core/next_turn_call.h"
#include "ui/kit/adaptive_color.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace pelko {

class AccountStore;
class FirstVisitTips;
class InboxStore;
class LibraryStore;
class MenuRow;
class Settings;
class SidebarRouter;
class SpringAnimation;
class StyledButton;
class SubRow;
struct AccountUser;

// What the card reads. A null store is left out: no unread count, an empty bin, no navigation.
struct AccountMenuContext {
    AccountStore *account = nullptr;
    InboxStore *inbox = nullptr;
    LibraryStore *library = nullptr;
    SidebarRouter *router = nullptr;
    Settings *settings = nullptr; // none: the standard settings
    FirstVisitTips *tips = nullptr; // none: the shared tips
};

// What the card's rows ask of the area. Each but `close` closes the card and opens something.
struct AccountMenuActions {
    std::function<void()> close;
    std::function<void()> openAccount;
    std::function<void()> openFeedback;
    std::function<void()> openInbox;
    std::function<void()> openPrivacy;
    std::function<void()> openTerms;
    std::function<void()> openHelp;
    std::function<void()> openLanguage;
    std::function<void()> openAppearance;
    std::function<void()> openLicenses;
    // The about dialog after the card has closed; none: the application's own (showAboutDialog).
    std::function<void()> showAbout;
};

class AccountMenuCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kRadius = 18;
    static constexpr qreal kPadding = 6;
    static constexpr auto kMoreKey = "more";
    // The settings shortcut, shown only; the application binds it.
    static constexpr auto kSettingsShortcut = "Ctrl+,";

    AccountMenuCard(AccountMenuContext context, AccountMenuActions actions, QWidget *parent = nullptr);

    // The e-mail address, or the shown name when there is none or it is a private relay address.
    static QString accountSubtitle(const AccountUser &user);
    // The stored language's own name; a missing or unknown code counts as English.
    static QString languageName(const Settings &settings);
    // A count as plain decimal when above 0, else nothing.
    static std::optional<QString> countText(qint64 count);
    // The application's version and build, in the program's own dialog: aboutDialog() is what showAboutDialog()
    // presents through the shared dialog center.
    static DialogModel aboutDialog();
    static void showAboutDialog();

    std::optional<QString> expanded() const { return m_expanded; }
    // Opens the group of `key`, or closes it when it is the open one. The sub-rows fade in and out while the
    // card's height follows along the standard spring.
    void toggleExpandedGroup(const QString &key);
    // How far the "Learn More" group is revealed now: 0 closed ... 1 open.
    qreal groupShown() const { return m_groupShown; }

    // The rows as they stand, for the area and for checks.
    MenuRow *signInRow() const { return m_signIn; }
    StyledButton *accountHeader() const { return m_header; }
    MenuRow *messagesRow() const { return m_messages; }
    MenuRow *languageRow() const { return m_language; }
    MenuRow *binRow() const { return m_bin; }
    MenuRow *appearanceRow() const { return m_appearance; }
    MenuRow *settingsRow() const { return m_settings; }
    MenuRow *helpRow() const { return m_help; }
    MenuRow *moreRow() const { return m_more; }
    const QList<SubRow *> &subRows() const { return m_subRows; }
    // Every shown row and divider, top to bottom.
    QList<QWidget *> shownItems() const;
    qint64 binCount() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The rows changed what the card needs in height.
    void contentHeightChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Header;
    QWidget *divider();
    void refresh();
    void scheduleRefresh();
    void applyGroupShown(qreal shown);

    AccountMenuContext m_context;
    AccountMenuActions m_actions;
    QVBoxLayout *m_rows;
    std::optional<QString> m_expanded;
    NextTurnCall m_refresh{this, [this] { refresh(); }};
    MenuRow *m_signIn;
    StyledButton *m_header;
    Header *m_headerLabel;
    QWidget *m_firstDivider;
    MenuRow *m_messages;
    QWidget *m_messagesDivider;
    MenuRow *m_language;
    MenuRow *m_bin;
    MenuRow *m_appearance;
    MenuRow *m_settings;
    MenuRow *m_help;
    QList<SubRow *> m_subRows;
    // Holds the sub-rows; its height is the revealed share of theirs, so they are uncovered from the top.
    QWidget *m_group;
    QVBoxLayout *m_groupRows;
    SpringAnimation *m_groupReveal;
    qreal m_groupShown = 0;
    MenuRow *m_more;
};

} // namespace pelko
