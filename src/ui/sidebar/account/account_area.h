#pragma once
// The account button at the foot of the sidebar. Signed out it prompts to sign in and opens the account sheet;
// signed in it shows the avatar (with the unread dot) and the name and opens the account menu card above itself.
// Two corner controls share its top-trailing corner: the sync status (signed in, pointer away, menu closed) and
// the menu chevron (otherwise); the hidden one lets clicks through. It owns every sheet the menu opens.
#include "core/app_language.h"
#include "core/clock.h"
#include "ui/account/account_sheet.h"
#include "ui/kit/click_regions.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QLabel;

namespace pelko {

class AccountAvatar;
class AccountMenuCard;
class AccountStore;
class FadeTransition;
class FirstVisitTips;
class InboxStore;
class LibraryStore;
class RecordingController;
class Settings;
class SidebarRouter;
class SpringAnimation;
class StyledButton;
class SyncEngine;
class SyncStatusButton;

struct AccountAreaEnvironment {
    AccountStore *account = nullptr;
    InboxStore *inbox = nullptr; // none: the shared inbox
    LibraryStore *library = nullptr;
    SidebarRouter *router = nullptr;
    RecordingController *recorder = nullptr;
    SyncEngine *sync = nullptr; // none: the shared engine
    Settings *settings = nullptr; // none: the standard settings
    Clock *clock = nullptr; // none: the shared clock
    FirstVisitTips *tips = nullptr;
    // The about dialog; none: the application's own.
    std::function<void()> showAbout;
    // The application's normal quit path, for the language relaunch; none: QCoreApplication::quit.
    std::function<void()> requestQuit;
    // Starts the new instance of the language relaunch; none: QProcess::startDetached.
    ProcessStarter startProcess;
};

class AccountArea : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kRadius = 18;
    static constexpr qreal kCornerSize = 26;
    static constexpr qreal kCornerTrailing = 12;
    static constexpr qreal kCornerTopSignedIn = 18;
    static constexpr qreal kCornerTopSignedOut = 14;
    static constexpr qreal kCardGap = 8;
    static constexpr qreal kInitialHeight = 60;
    static constexpr qreal kAvatarSize = 40;
    static constexpr Milliseconds kFeedbackDelay{350};
    // The unread dot's size, as a share of its own, when it is gone.
    static constexpr qreal kDotHiddenScale = 0.00001;

    enum class Sheet : quint8 { account, feedback, inbox, privacy, terms, help, language, appearance, licenses };

    explicit AccountArea(AccountAreaEnvironment environment, QWidget *parent = nullptr);
    ~AccountArea() override;

    bool isOpen() const { return m_open; }
    bool isHovering() const { return m_hovering; }
    void setHovering(bool hovering);
    void toggleMenu();
    void closeMenu();

    // The sheet of `sheet` while it is shown.
    QDialog *sheet(Sheet sheet) const;
    void showSheet(Sheet sheet);

    // The last measured height, kInitialHeight before the first measurement.
    qreal cardHeight() const { return m_cardHeight; }
    // Where the open card stands, in the card host's parent (the window).
    QRect cardGeometry() const;
    AccountMenuCard *card() const;

    StyledButton *mainButton() const { return m_button; }
    StyledButton *chevron() const { return m_chevron; }
    // The chevron's turn in degrees: half a turn, pointing down, while the menu is open.
    qreal chevronRotation() const { return m_open ? 180 : 0; }
    QWidget *chevronSurface() const { return m_chevronSurface; }
    SyncStatusButton *syncButton() const { return m_sync; }
    // What the corner swap fades and scales: the sync button's holder and the chevron's glass circle.
    QWidget *syncSurface() const { return m_syncSurface; }
    AccountAvatar *avatar() const { return m_avatar; }
    QWidget *unreadDot() const { return m_dot; }
    FadeTransition *unreadDotFade() const { return m_dotFade; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *signedOutLabel() const { return m_signedOut; }
    QLabel *signInPill() const { return m_pill; }
    // Which corner control takes clicks now.
    bool chevronTakesClicks() const;
    bool syncTakesClicks() const;

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class ButtonStyle;
    void setOpen(bool open);
    void refresh();
    void refreshCorner(bool animated);
    void applyCorner(qreal chevronShown);
    void placeCorner();
    void placeCard();
    void dismissSheet(Sheet sheet);
    void openHelpFeedback();
    void setCardShown(qreal shown, bool opening);
    AccountMenuCard *makeCard();

    AccountAreaEnvironment m_env;
    bool m_open = false;
    bool m_hovering = false;
    qreal m_cardHeight = kInitialHeight;
    StyledButton *m_button;
    QWidget *m_label;
    AccountAvatar *m_avatar;
    QWidget *m_dot;
    FadeTransition *m_dotFade;
    QLabel *m_name;
    QLabel *m_signedOut;
    QLabel *m_pill;
    QWidget *m_syncSurface;
    SyncStatusButton *m_sync;
    QWidget *m_chevronSurface;
    StyledButton *m_chevron;
    SpringAnimation *m_cornerAnimation;
    qreal m_chevronShown = 0;
    QPointer<AccountMenuCard> m_card;
    // The card of the last closing, while it animates away.
    QPointer<AccountMenuCard> m_closingCard;
    // What had the focus when the menu opened (the chevron or the account button that opened it): the menu gives
    // the focus back there when it closes, so a sheet its row opened hands the keyboard back there too.
    QPointer<QWidget> m_menuOpener;
    SpringAnimation *m_cardAnimation;
    DismissOnOutsideClick *m_dismiss = nullptr;
    QHash<int, QPointer<QDialog>> m_sheets;
    std::unique_ptr<ScheduledCall> m_feedbackCall;
};

} // namespace pelko
