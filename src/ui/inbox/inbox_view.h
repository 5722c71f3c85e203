#pragma once
// The inbox sheet: the maker's messages of the signed-in account in an unread and a read tab, a message opened in
// place of the list (which marks it read), read marks and deletions one by one, for all, or for a selection, with
// the store's undo toast shown inside the sheet. Each time the sheet comes on screen the list is loaded again;
// closing it sends the deletions still waiting for their undo window at once. The sheet's state starts afresh with
// every presentation: the unread tab, no message open, nothing selected.
#include "notices/inbox_message.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace pelko {

class InboxStore;
class PelkoLoadingView;
class SheetDialog;
class SheetIconButton;
class SnackbarCenter;
class SnackbarHost;
class SpringAnimation;
class StyledButton;

class InboxView : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kSize{640, 620};

    // `onClose` closes whatever presents the sheet. The store and toast centre are the shared ones unless a test
    // hands in its own.
    explicit InboxView(std::function<void()> onClose, InboxStore *store = nullptr, SnackbarCenter *toasts = nullptr,
                       QWidget *parent = nullptr);
    ~InboxView() override;

    // The sheet over `window`, closed by its Close button.
    static SheetDialog *present(QWidget *window);

    // The store's messages whose read flag matches the shown tab, in the store's order.
    QList<InboxMessage> visibleMessages() const;
    const QSet<qint64> &selection() const { return m_selection; }
    bool showsRead() const { return m_showRead; }
    bool isSelecting() const { return m_selecting; }
    const std::optional<InboxMessage> &opened() const { return m_opened; }

    // What the controls do.
    // Close: the pending deletions go out now (not awaited) and the sheet closes.
    void closeInbox();
    void back();
    void done();
    void showTab(bool read);
    // A card's click: toggles the selection in selecting mode, else marks the message read and opens it.
    void tapMessage(qint64 id);
    void startSelecting();
    void markSelectionRead();
    void deleteSelection();

    // The "…" menu's rules.
    bool canMarkAllRead() const;
    bool canDeleteRead() const;
    bool canSelect() const;
    // The selection bar's rules.
    bool canMarkSelectionRead() const;
    bool canDeleteSelection() const;

    // The "…" menu and a card's context menu as they would open (owned by the caller).
    QMenu *makeMoreMenu(QWidget *parent);
    QMenu *makeCardMenu(qint64 id, QWidget *parent);

    // Controls, for tests and the hosting sheet.
    SheetIconButton *closeButton() const { return m_close; }
    SheetIconButton *backButton() const { return m_back; }
    StyledButton *doneButton() const { return m_done; }
    StyledButton *moreButton() const { return m_more; }
    StyledButton *markSelectionReadButton() const { return m_markSelected; }
    StyledButton *deleteSelectionButton() const { return m_deleteSelected; }
    QWidget *selectionBar() const { return m_bar; }
    PelkoLoadingView *loadingView() const { return m_loading; }
    QWidget *emptyState() const { return m_empty; }
    QLabel *emptyText() const { return m_emptyText; }
    QLabel *errorText() const { return m_errorText; }
    QScrollArea *listArea() const { return m_list; }
    QScrollArea *detailArea() const { return m_detail; }
    SnackbarHost *snackbarHost() const { return m_snackbar; }
    // The cards shown, in order.
    QList<StyledButton *> cards() const { return m_cards; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeTabs();
    QWidget *makeEmptyState();
    QWidget *makeSelectionBar();
    StyledButton *makeCard(const InboxMessage &message);
    // Brings every part in step with the state and the store.
    void sync();
    void syncList();
    void syncDetail();
    void animateSelectionBar(bool shown);
    void fadeInDetail();

    std::function<void()> m_onClose;
    InboxStore &m_store;
    SnackbarCenter &m_toasts;

    QSet<qint64> m_selection;
    bool m_showRead = false;
    bool m_selecting = false;
    std::optional<InboxMessage> m_opened;

    QLabel *m_title = nullptr;
    SheetIconButton *m_close = nullptr;
    SheetIconButton *m_back = nullptr;
    StyledButton *m_done = nullptr;
    StyledButton *m_more = nullptr;
    QWidget *m_separator = nullptr;
    QWidget *m_tabs = nullptr;
    StyledButton *m_unreadTab = nullptr;
    StyledButton *m_readTab = nullptr;
    QScrollArea *m_list = nullptr;
    QWidget *m_listContent = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QList<StyledButton *> m_cards;
    QWidget *m_empty = nullptr;
    QWidget *m_tray = nullptr;
    QLabel *m_emptyText = nullptr;
    QLabel *m_errorText = nullptr;
    PelkoLoadingView *m_loading = nullptr;
    QWidget *m_bar = nullptr;
    StyledButton *m_markSelected = nullptr;
    StyledButton *m_deleteSelected = nullptr;
    QScrollArea *m_detail = nullptr;
    std::optional<qint64> m_detailShown;
    SnackbarHost *m_snackbar = nullptr;
    SpringAnimation *m_barAnimation = nullptr;
    SpringAnimation *m_detailAnimation = nullptr;
};

} // namespace pelko
