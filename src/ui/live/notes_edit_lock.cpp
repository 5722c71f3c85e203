/*
 * Covers a notes editor with blur, dimming and a card while another device holds the editing lock,
 * and uncovers it again. LivePresenceModel drives it: a change of holder runs sync, which builds
 * or updates the card, cuts off or restores the editor's input at once, and starts a fade. Each
 * step of the fade goes through setAmount, the one place that turns a number from 0 to 1 into blur
 * radius, dimming and card opacity and scale. A click on the card's button goes back to the model
 * as a claim, and the card changes when the model reports it.
 */
#include "ui/live/notes_edit_lock.h"

#include "core/bilingual_text.h"
#include "live/notes/live_presence_model.h"
#include "ui/kit/accessibility_hidden.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/shape_effect.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/visibility_fade.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/live/live_device_glyph.h"
#include "ui/onboarding/pelko_loader.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsBlurEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace notes_edit_lock_detail {

constexpr qreal kBadgeSide = 56;
constexpr qreal kBadgeSymbol = 26;
constexpr qreal kBadgeTintOpacity = 0.12;
constexpr qreal kButtonHeight = 42;
constexpr qreal kButtonPadding = 22;
constexpr qreal kLoaderSize = 18;
constexpr qreal kButtonSymbol = 14;

// `text` on at most `lines` lines of `width` in `font`, the last one cut short with "…" when more would follow.
QString fitLines(const QString &text, const QFont &font, qreal width, int lines)
{
    // Without room there is nothing to measure against, so the text goes back uncut.
    if (width <= 0)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList shown;
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last line takes everything from its start to the end of the text, not just what the
        // layout put there, so elidedText adds "…" exactly when the remainder is too wide. With
        // two lines, the first is cut at its wrap point and the second holds the rest.
        if (i + 1 == lines) {
            const QString rest = text.mid(line.textStart());
            shown.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
        } else {
            shown.append(text.mid(line.textStart(), line.textLength()).trimmed());
        }
    }
    // The hard breaks repeat the layout's own wrap points, so the label shows the lines as they
    // were measured here.
    layout.endLayout();
    return shown.join(u'\n');
}

// The device's symbol in the brand fill, on a pale brand circle.
class SymbolBadge : public QWidget
{
public:
    explicit SymbolBadge(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(int(kBadgeSide), int(kBadgeSide));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setSymbol(const QString &symbol)
    {
        m_symbol = symbol;
        update();
    }
    const QString &symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeBrandColor().withOpacity(kBadgeTintOpacity).color());
        painter.drawEllipse(QRectF(rect()));
        // The symbol's box is 26 * 1.2 = 31.2 wide, which leaves 12.4 on either side within the 56
        // circle.
        const qreal side = kBadgeSymbol * 1.2;
        paintBrandSymbol(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_symbol);
    }

private:
    QString m_symbol;
};

// A symbol in the colour of text on the brand fill.
class OnBrandSymbol : public QWidget
{
public:
    OnBrandSymbol(const QString &symbol, qreal size, QWidget *parent) : QWidget(parent), m_symbol(symbol)
    {
        // Rounded up so the drawing is not clipped: a 14 symbol gives 16.8 and so a 17 box, which
        // still fits the 18 slot it shares with the loader.
        setFixedSize(int(std::ceil(size * 1.2)), int(std::ceil(size * 1.2)));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, QRectF(rect()), m_symbol, themeOnBrandColor().color());
    }

private:
    QString m_symbol;
};

// Text in the colour of text on the brand fill, also while its button is disabled for a running claim.
class OnBrandText : public QWidget
{
public:
    OnBrandText(const QString &text, qreal size, QWidget *parent) : QWidget(parent), m_text(text), m_size(size)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&Appearance::shared(), &Appearance::colorsChanged, this, [this] {
            updateGeometry();
            update();
        });
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(appFont(m_size, FontWeight::semibold));
        // A width rounded down could cut the last glyph by a fraction of a pixel.
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(appFont(m_size, FontWeight::semibold));
        painter.setPen(themeOnBrandColor().color());
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, m_text);
    }

private:
    QString m_text;
    qreal m_size;
};

// "Edit Here": the plain bounce on a brand capsule, 42 high, its label padded 22 on either side.
class ClaimButtonStyle : public PlainBounceStyle
{
public:
    qreal horizontalPadding() const override { return kButtonPadding; }
    std::optional<qreal> height() const override { return kButtonHeight; }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.fillPath(capsulePath(rect), themeBrandColor().color());
    }
    QPainterPath contentShape(const QRectF &rect) const override { return capsulePath(rect); }
};

// The dimming over locked notes: the surface colour, faded in with the lock; every click ends here.
class DimLayer : public QWidget
{
public:
    explicit DimLayer(QWidget *parent) : QWidget(parent)
    {
        // Together with the accepting handlers below, this keeps a click on the dimming from
        // travelling up to the parent widgets.
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::NoFocus);
        setAccessibilityHidden(this, true);
    }
    void setAmount(qreal amount)
    {
        m_amount = amount;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The two opacities multiply: halfway through the fade the surface colour is drawn at 0.55
        // * 0.5 = 0.275.
        painter.fillRect(rect(), themeSurfaceColor().withOpacity(NotesEditLock::kDimOpacity * m_amount).color());
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void contextMenuEvent(QContextMenuEvent *event) override { event->accept(); }

private:
    qreal m_amount = 0;
};

// Names the events that could change the notes or start an interaction with them. Others, such as
// paint and resize, must pass, or the editor would stop drawing and laying itself out under the
// blur.
bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Drop:
    case QEvent::DragEnter:
    case QEvent::DragMove:
        return true;
    default:
        return false;
    }
}

} // namespace notes_edit_lock_detail

// Builds the card with an empty badge and title, then lets setEditor and setClaiming fill in the
// state, so first display and later updates share one path. Both need the child widgets, so they
// have to run after these are made.
NotesLockCard::NotesLockCard(const LivePresence::Editor &editor, bool claiming, std::function<void()> onClaim,
                             QWidget *parent)
    : LiveGlass(LiveGlassShape::roundedRect(kCornerRadius), parent), m_editor(editor), m_claiming(claiming),
      m_onClaim(std::move(onClaim))
{
    using namespace notes_edit_lock_detail;
    elevationShadow(this, 2, kCornerRadius);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 22);
    column->setSpacing(12);

    auto *badge = new SymbolBadge(this);
    m_badge = badge;
    column->addWidget(badge, 0, Qt::AlignHCenter);

    m_title = makePlainTextLabel({}, 16, FontWeight::semibold, primaryTextColor(), this);
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_title->setWordWrap(true);
    column->addWidget(m_title);

    m_explanation = makePlainTextLabel(bilingualText(u"同一时间只能在一台设备上写，避免丢字。"_s,
                                                     u"Notes are edited on one device at a time, so nothing gets lost."_s),
                                       12.5, FontWeight::regular, secondaryTextColor(), this);
    m_explanation->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    column->addSpacing(4);

    m_button = new StyledButton(std::make_unique<ClaimButtonStyle>(), {}, this);
    m_button->setAccessibleName(bilingualText(u"在这里编辑"_s, u"Edit Here"_s));
    auto *label = new QWidget(m_button);
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    // The loader and the pencil take turns in one slot of a fixed size, so the label keeps its width.
    auto *slot = new QWidget(label);
    slot->setFixedSize(int(kLoaderSize), int(kLoaderSize));
    auto *stack = new QGridLayout(slot);
    stack->setContentsMargins(0, 0, 0, 0);
    m_loader = new PelkoLoader(kLoaderSize, slot);
    m_loader->setFixedSize(int(kLoaderSize), int(kLoaderSize));
    m_loader->setTint(themeOnBrandColor().color());
    stack->addWidget(m_loader, 0, 0, Qt::AlignCenter);
    m_symbol = new OnBrandSymbol(u"square.and.pencil"_s, kButtonSymbol, slot);
    stack->addWidget(m_symbol, 0, 0, Qt::AlignCenter);
    row->addWidget(slot, 0, Qt::AlignVCenter);
    m_buttonText = new OnBrandText(bilingualText(u"在这里编辑"_s, u"Edit Here"_s), 15, label);
    row->addWidget(m_buttonText, 0, Qt::AlignVCenter);
    m_button->setContent(label);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // Disabled while a claim runs, so a second quick click asks nothing.
        if (!m_claiming && m_onClaim)
            m_onClaim();
    });
    column->addWidget(m_button, 0, Qt::AlignHCenter);

    setEditor(editor);
    // setClaiming returns early when nothing changes. Storing the opposite value first forces it
    // through once: for a card that starts unclaimed, m_claiming becomes true, and
    // setClaiming(false) then hides the loader, shows the pencil and enables the button.
    m_claiming = !claiming;
    setClaiming(claiming);
    // The loader was handed a finished colour, so it needs a new one when the theme changes. The
    // pencil, badge and button text look up their colours each time they paint.
    connect(&Appearance::shared(), &Appearance::colorsChanged, this, [this] {
        m_loader->setTint(themeOnBrandColor().color());
        update();
    });
}

QString NotesLockCard::title() const
{
    return bilingualText(m_editor.deviceName + u" 正在编辑"_s, LocalizedText(u"%@ is editing"_s, {m_editor.deviceName}));
}

void NotesLockCard::setEditor(const LivePresence::Editor &editor)
{
    m_editor = editor;
    static_cast<notes_edit_lock_detail::SymbolBadge *>(m_badge)->setSymbol(liveDeviceSymbol(editor.platform));
    // Assistive tools get the full title, since the visible one may be cut short.
    m_title->setAccessibleName(title());
    // A label that reports no width yet is fitted to 320 - 48 = 272, the widest card less its 24
    // margins on both sides. fittedSize fits the title again once the real width is known.
    refreshTitle(m_title->width() > 0 ? m_title->width() : int(kMaxWidth - 48));
}

void NotesLockCard::setClaiming(bool claiming)
{
    if (claiming == m_claiming)
        return;
    m_claiming = claiming;
    // Disabling the button is what stops clicks during a claim; the check in the click handler
    // backs it up.
    m_button->setEnabled(!claiming);
    // The loader and the pencil cross-fade in their shared slot along the toggle spring.
    setVisibleFading(m_loader, claiming, standardSpring());
    setVisibleFading(m_symbol, !claiming, standardSpring());
    m_button->updateGeometry();
}

void NotesLockCard::refreshTitle(int width)
{
    // Starts from the full title each time, never from the text on show, so a title cut for a
    // narrow card gets its words back when the card widens.
    m_title->setText(notes_edit_lock_detail::fitLines(title(), m_title->font(), width, kTitleLines));
}

// Limits the width to between 0 and kMaxWidth: 500 gives a card of 320 with 272 for the title, 200
// gives 200 with 152. A negative width becomes 0, and fitLines then leaves the title uncut.
QSize NotesLockCard::fittedSize(int maxWidth)
{
    const int width = std::min(int(kMaxWidth), std::max(maxWidth, 0));
    const QMargins margins = layout()->contentsMargins();
    // The title has to be refitted before the height is asked for, because its line count decides
    // how tall the card is. Activating the layout makes it take in the new text first.
    refreshTitle(width - margins.left() - margins.right());
    layout()->activate();
    return QSize(width, layout()->totalHeightForWidth(width));
}

// The editor sits in a holder of its own, because a graphics effect applies to a widget and all
// its children. The dimming and the card are siblings of the holder, so they stay sharp while the
// editor blurs.
NotesEditLock::NotesEditLock(LivePresenceModel &presence, QWidget *editor, QWidget *parent)
    : QWidget(parent), m_presence(presence), m_editor(editor), m_holder(new QWidget(this)),
      m_dim(new notes_edit_lock_detail::DimLayer(this)), m_fade(new SpringAnimation(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_holder);
    auto *inner = new QVBoxLayout(m_holder);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(editor);
    m_dim->hide();

    m_fade->setTimingCurve(easeInOutCurve(), Milliseconds(kFadeMilliseconds));
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { setAmount(value.toReal()); });
    // Brings an unlock to exactly 0, the value at which setAmount removes the blur, the dimming
    // and the card. If the lock has come back in the meantime, they stay.
    connect(m_fade, &QAbstractAnimation::finished, this, [this] {
        if (!isLocked())
            setAmount(0);
    });
    connect(&presence, &LivePresenceModel::lockedByChanged, this, &NotesEditLock::sync);
    connect(&presence, &LivePresenceModel::claimingChanged, this, [this] {
        if (m_card)
            m_card->setClaiming(m_presence.claiming());
    });
    // Picks up a lock that is already held. The container is not visible yet, so this state
    // appears without a fade.
    sync();
}

// Takes the filters off and restores the focus policies while the member lists still exist; the
// base class deletes the child widgets only afterwards. With the lock on, the editor must still be
// alive here, as it is reached through a plain pointer.
NotesEditLock::~NotesEditLock()
{
    setEditorLocked(false);
}

bool NotesEditLock::isLocked() const
{
    return m_presence.isLocked();
}

QGraphicsBlurEffect *NotesEditLock::blur() const
{
    return m_blur;
}

// Brings everything in line with the model and can be run at any time. A card still fading out
// when a new lock arrives is reused, since m_card stays set until the fade reaches 0.
void NotesEditLock::sync()
{
    const std::optional<LivePresence::Editor> &editor = m_presence.lockedBy();
    if (editor) {
        if (m_card) {
            // Another device taking over from a third: the card stays and only says who edits now.
            m_card->setEditor(*editor);
            m_card->setClaiming(m_presence.claiming());
        } else {
            m_card = new NotesLockCard(*editor, m_presence.claiming(), [this] { m_presence.editHere(); }, this);
        }
        // The order of the two raises matters: the dimming goes over the editor, then the card
        // over the dimming, where its button can be clicked.
        m_dim->show();
        m_dim->raise();
        m_card->show();
        m_card->raise();
        placeOverlays();
    }
    // Input follows the lock at once instead of waiting for the fade. After an unlock the keyboard
    // works again immediately, while the dimming goes on taking clicks until it is hidden.
    setEditorLocked(editor.has_value());
    const qreal target = editor ? 1 : 0;
    // The fade starts from the current amount, so a lock released at 0.4 runs back from 0.4
    // without a jump. When unseen or already at the target, the fade is stopped first, so that no
    // later step overwrites the value set here.
    if (isVisible() && m_amount != target) {
        m_fade->animate(m_amount, target);
    } else {
        m_fade->stop();
        setAmount(target);
    }
}

void NotesEditLock::setAmount(qreal amount)
{
    m_amount = amount;
    if (amount > 0) {
        // The effect exists only while there is something to blur, so an unlocked editor is drawn
        // directly. The holder owns it once it is set.
        if (!m_blur) {
            m_blur = new QGraphicsBlurEffect(m_holder);
            m_blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
            m_holder->setGraphicsEffect(m_blur);
        }
        m_blur->setBlurRadius(kBlurRadius * amount);
    } else if (m_blur) {
        // Setting no effect makes Qt delete the old one. m_blur is a QPointer and turns null with
        // it, which is why the next lock creates a new effect.
        m_holder->setGraphicsEffect(nullptr);
    }
    static_cast<notes_edit_lock_detail::DimLayer *>(m_dim)->setAmount(amount);
    if (m_card) {
        ShapeEffect *effect = ShapeEffect::of(m_card);
        effect->setOpacity(amount);
        // The card grows from 0.86 to full size: at amount 0.5 its scale is 0.86 + 0.14 * 0.5 =
        // 0.93.
        effect->setScale(kCardEntryScale + (1 - kCardEntryScale) * amount);
    }
    // The amount alone is not enough to decide this: it is also 0 when a lock begins to fade in,
    // and the card made for that lock must survive. Deleting the card clears m_card, so the next
    // lock builds a fresh one.
    if (amount <= 0 && !isLocked()) {
        m_dim->hide();
        if (m_card)
            delete m_card.data();
    }
}

// Does nothing when the state is unchanged. Otherwise a second lock in a row would save NoFocus
// policies over nothing useful, and a change of holder would repeat the whole walk.
void NotesEditLock::setEditorLocked(bool locked)
{
    if (locked == m_editorLocked)
        return;
    m_editorLocked = locked;
    // findChildren goes through all levels below the editor but leaves out the editor itself, so
    // it is added by hand.
    QList<QWidget *> widgets = m_editor->findChildren<QWidget *>();
    widgets.prepend(m_editor);
    if (locked) {
        // Focus must be dropped explicitly, because changing a widget's policy does not take away
        // focus it already has. Focus elsewhere in the window is left alone.
        QWidget *focused = QApplication::focusWidget();
        if (focused && (focused == m_editor || m_editor->isAncestorOf(focused)))
            focused->clearFocus();
        for (QWidget *widget : std::as_const(widgets)) {
            widget->installEventFilter(this);
            // Only widgets that could take focus are recorded, so unlocking changes no others.
            if (widget->focusPolicy() != Qt::NoFocus) {
                m_policies.append({widget, widget->focusPolicy()});
                widget->setFocusPolicy(Qt::NoFocus);
            }
        }
        return;
    }
    for (QWidget *widget : std::as_const(widgets))
        widget->removeEventFilter(this);
    // A widget deleted during the lock has left a null QPointer here and is skipped.
    for (const auto &[widget, policy] : std::as_const(m_policies))
        if (widget)
            widget->setFocusPolicy(policy);
    // Emptied so that the next lock records the policies in force at that time.
    m_policies.clear();
}

bool NotesEditLock::eventFilter(QObject *watched, QEvent *event)
{
    // Keys, input and clicks never reach locked notes, whatever gets past the dimming.
    if (m_editorLocked && notes_edit_lock_detail::isInputEvent(event->type()))
        return true;
    return QWidget::eventFilter(watched, event);
}

void NotesEditLock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

// The dimming fills the container and the card is centred on it. In a container 500 wide, the card
// may take 500 - 48 = 452, settles for its maximum of 320 and starts at x = 90.
void NotesEditLock::placeOverlays()
{
    m_dim->setGeometry(rect());
    if (!m_card)
        return;
    const int margin = int(kCardMargin);
    const QSize size = m_card->fittedSize(width() - 2 * margin);
    m_card->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

} // namespace pelko
