#pragma once
// Live notes are edited on one device at a time. NotesEditLock goes around any notes editor and shows the lock of
// a LivePresenceModel: while another device holds it the editor is blurred, gives up the keyboard and takes no
// keys, a dimming layer over it swallows every click, and a card says who edits, with "Edit Here" to move the lock
// to this device. Everything follows the model; the container keeps no state of its own besides its motion.
// Device names come from other devices and are shown as plain text.
#include "live/wire/live_wire.h"
#include "ui/live/live_glass.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QGraphicsBlurEffect;
class QLabel;

namespace pelko {

class LivePresenceModel;
class PelkoLoader;
class SpringAnimation;
class StyledButton;

// The card over locked notes: the editing device's symbol, "<name> is editing", why, and "Edit Here".
class NotesLockCard : public LiveGlass
{
    Q_OBJECT
public:
    static constexpr qreal kMaxWidth = 320;
    static constexpr qreal kCornerRadius = 28;
    static constexpr int kTitleLines = 2;

    NotesLockCard(const LivePresence::Editor &editor, bool claiming, std::function<void()> onClaim,
                  QWidget *parent = nullptr);

    const LivePresence::Editor &editor() const { return m_editor; }
    void setEditor(const LivePresence::Editor &editor);
    bool claiming() const { return m_claiming; }
    // While a claim runs the loader takes the pencil's place, the two cross-fading along the toggle spring (at
    // once with reduce motion on or unseen), and the button takes no clicks.
    void setClaiming(bool claiming);

    // The title in full, and as shown (at most two lines, the second cut short with "…").
    QString title() const;
    QLabel *titleLabel() const { return m_title; }
    StyledButton *editHereButton() const { return m_button; }
    PelkoLoader *loader() const { return m_loader; }
    // The pencil the loader takes the place of while a claim runs.
    QWidget *penSymbol() const { return m_symbol; }

    // Sets the card up for a width of at most `maxWidth` and says the size it then takes.
    QSize fittedSize(int maxWidth);

private:
    void refreshTitle(int width);

    LivePresence::Editor m_editor;
    bool m_claiming;
    std::function<void()> m_onClaim;
    QWidget *m_badge;
    QLabel *m_title;
    QLabel *m_explanation;
    StyledButton *m_button;
    QWidget *m_symbol;
    PelkoLoader *m_loader;
    QWidget *m_buttonText;
};

class NotesEditLock : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kBlurRadius = 6;
    static constexpr int kFadeMilliseconds = 350;
    static constexpr qreal kDimOpacity = 0.55;
    static constexpr qreal kCardMargin = 24;
    static constexpr qreal kCardEntryScale = 0.86;

    // Takes `editor` into the container.
    NotesEditLock(LivePresenceModel &presence, QWidget *editor, QWidget *parent = nullptr);
    ~NotesEditLock() override;

    QWidget *editor() const { return m_editor; }
    bool isLocked() const;
    // 0 unlocked ... 1 locked: the blur, dimming and card follow it.
    qreal lockAmount() const { return m_amount; }
    // The card while one is shown (also while it leaves).
    NotesLockCard *card() const { return m_card; }
    QWidget *dimmingLayer() const { return m_dim; }
    QGraphicsBlurEffect *blur() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    void setAmount(qreal amount);
    void placeOverlays();
    void setEditorLocked(bool locked);

    LivePresenceModel &m_presence;
    QWidget *m_editor;
    QWidget *m_holder;
    QWidget *m_dim;
    QPointer<NotesLockCard> m_card;
    SpringAnimation *m_fade;
    qreal m_amount = 0;
    bool m_editorLocked = false;
    // The focus policies the editor's widgets had before the lock took the keyboard from them.
    QList<QPair<QPointer<QWidget>, Qt::FocusPolicy>> m_policies;
    QPointer<QGraphicsBlurEffect> m_blur;
};

} // namespace pelko
