/*
 * Shows the animals in a grid and applies a pick at once: select() writes it to AnimalAvatarStore,
 * refresh() marks the matching cell, and a detached coroutine then saves it to the account. When
 * saving fails, the earlier choice is put back in the store and a message fades in. Cells don't
 * choose their own selection; refresh() derives it from the store. One save runs at a time per
 * sheet, guarded by m_saving, and a save may outlast the sheet that started it.
 */
#include "ui/account/avatar/animal_picker_sheet.h"

#include "account/account_store.h"
#include "account/avatars/animal_avatar_store.h"
#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "ui/account/account_text.h"
#include "ui/account/avatar/account_avatar.h"
#include "ui/account/widgets/account_button_styles.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/account/legal_sheet.h"
#include "ui/kit/sheet_icon_button.h"
#include "ui/kit/spring.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/settings/sheet_parts.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

// The check badge over a selected animal: the brand disc with a white check on a white backing circle, coming and
// going with a fade and a scale from 0.4 around its centre.
class AnimalPickerBadge : public QWidget
{
public:
    static constexpr int kSide = 20;

    explicit AnimalPickerBadge(QWidget *parent) : QWidget(parent), m_animation(new SpringAnimation(this))
    {
        setFixedSize(kSide, kSide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_animation->setSpring(popSpring());
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_progress = value.toReal();
            update();
        });
        repaintOnColorChange(this);
    }

    qreal progress() const { return m_progress; }
    qreal target() const { return m_target; }

    // Hides QWidget::show(): on a pointer of this type only the form with two arguments can be
    // called.
    void show(bool shown, bool animated)
    {
        const qreal target = shown ? 1.0 : 0.0;
        // An animated call for the target already set leaves a running animation alone. An
        // immediate one still cuts it short: with a target of 1 and progress at 0.5 it jumps to 1.
        if (target == m_target && (animated || m_progress == target))
            return;
        m_target = target;
        if (animated) {
            // Starts from the present progress, so a badge turned back halfway doesn't jump.
            m_animation->animate(m_progress, target);
        } else {
            // Stopped first, or the animation's next value would overwrite the progress set here.
            m_animation->stop();
            m_progress = target;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A spring can pass its target. Opacity is held within 0 to 1, but the scale below may
        // follow the overshoot: a progress of 1.1 gives a scale of 1.06.
        const qreal shown = std::clamp(m_progress, 0.0, 1.0);
        if (shown <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(shown);
        const QPointF centre(kSide / 2.0, kSide / 2.0);
        const qreal scale = 0.4 + 0.6 * std::max(0.0, m_progress);
        // Scaling works from the origin, so the centre is moved there and back; otherwise the
        // badge would grow out of its top left corner.
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(1, 1, kSide - 2, kSide - 2));
        painter.setBrush(themeBrandColor().color());
        // One point smaller across than the white disc, which leaves a white rim of half a point.
        painter.drawEllipse(QRectF(1.5, 1.5, kSide - 3, kSide - 3));
        QPainterPath check;
        check.moveTo(0.29 * kSide, 0.52 * kSide);
        check.lineTo(0.44 * kSide, 0.66 * kSide);
        check.lineTo(0.71 * kSide, 0.37 * kSide);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(check);
    }

private:
    SpringAnimation *m_animation;
    qreal m_progress = 0;
    qreal m_target = 0;
};

// The animal's name under its avatar: one line, shrinking to 80 % of its size before it is cut; semibold in the
// brand colour while selected.
class AnimalPickerName : public QWidget
{
public:
    static constexpr qreal kSize = 12;
    static constexpr qreal kMinimumScale = 0.8;

    AnimalPickerName(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Ignoring the text's width keeps a long name from widening its column; it shrinks or is
        // cut instead.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Measured in the semibold font for both states, so selecting an animal doesn't change the
        // row's height.
        setFixedHeight(int(std::ceil(QFontMetricsF(appFont(kSize, FontWeight::semibold)).height())));
        repaintOnColorChange(this);
    }

    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QFont font = appFont(kSize, m_selected ? FontWeight::semibold : FontWeight::regular);
        const qreal natural = QFontMetricsF(font).horizontalAdvance(m_text);
        // A name 100 wide in a space of 90 is scaled by 0.9 and shown whole. In a space of 60 the
        // factor would be 0.6, is held at 0.8, and the elision below cuts the rest.
        if (natural > width() && natural > 0)
            font.setPointSizeF(font.pointSizeF() * std::max(kMinimumScale, width() / natural));
        painter.setFont(font);
        painter.setPen(m_selected ? themeBrandColor().color() : primaryTextColor().color());
        // Measured again with the font as it now is; a name that fits comes back unchanged.
        const QString shown = QFontMetricsF(font).elidedText(m_text, Qt::ElideRight, width());
        painter.drawText(rect(), Qt::AlignCenter, shown);
    }

private:
    QString m_text;
    bool m_selected = false;
};

AnimalPickerCell::AnimalPickerCell(AvatarAnimal animal, std::function<void()> tap, QWidget *parent)
    : QWidget(parent)
    , m_animal(animal)
    , m_button(new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_button);
    m_button->setAccessibleName(displayName(animal));
    m_button->setCheckable(true);
    // A checkable button has already flipped its own state when `clicked` arrives. Putting it back
    // first keeps the check right even when the tap changes nothing, as during a running save.
    connect(m_button, &QAbstractButton::clicked, this, [this, tap] {
        m_button->setChecked(m_selected); // the store decides what is selected
        tap();
    });

    auto *label = new QWidget;
    auto *column = new QVBoxLayout(label);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Room above and to the right of the avatar for the badge, which sits 3 points beyond its corner.
    constexpr int room = 4;
    const int avatar = int(AnimalPickerSheet::kAvatarSize);
    auto *holder = new QWidget;
    // Room on both sides keeps the avatar centred; above it is needed only once. For an avatar of
    // 60 the holder is 68 × 64, and the badge's box spans 47 to 67 across and starts 1 below the
    // top.
    holder->setFixedSize(avatar + 2 * room, avatar + room);
    auto *picture = new AnimalAvatar(animal, AnimalPickerSheet::kAvatarSize, holder);
    picture->move(room, room);
    // Created after the picture, as later siblings are stacked on top.
    m_badge = new AnimalPickerBadge(holder);
    m_badge->move(room + avatar - AnimalPickerBadge::kSide + 3, room - 3);
    column->addWidget(holder, 0, Qt::AlignHCenter);
    m_name = new AnimalPickerName(displayName(animal), label);
    column->addWidget(m_name);
    m_button->setContent(label);
    m_button->setMinimumHeight(label->sizeHint().height());
}

void AnimalPickerCell::setSelected(bool selected, bool animated)
{
    m_selected = selected;
    // setChecked() emits `toggled` but not `clicked`, so marking a cell from here doesn't count as
    // a tap and starts no save.
    m_button->setChecked(selected);
    m_badge->show(selected, animated);
    m_name->setSelected(selected);
}

qreal AnimalPickerCell::badgeProgress() const
{
    return m_badge->progress();
}

AnimalPickerSheet::AnimalPickerSheet(const QString &userID, AccountStore *account, std::function<void()> onClose,
                                     QWidget *parent)
    : QWidget(parent)
    , m_userID(userID)
    , m_account(account)
    , m_onClose(std::move(onClose))
{
    setObjectName(u"AnimalPickerSheet"_s);
    setFixedSize(kSize);
    m_close = makeClosableSheetColumn(this, bilingualText(u"选择动物头像"_s, u"Choose an Animal"_s), [this] {
        if (m_onClose)
            m_onClose();
    });
    // Relies on makeClosableSheetColumn having given the sheet a QVBoxLayout; another layout type
    // would make this cast invalid.
    auto *column = static_cast<QVBoxLayout *>(layout());

    auto *scroll = new SheetScrollArea(this);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *content = new QWidget;
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(20, 12, 20, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(18);
    const QStringList &raws = avatarAnimalRawNames();
    for (int index = 0; index < raws.size(); ++index) {
        // Dereferenced without a check: every name in avatarAnimalRawNames() has to convert back
        // to an animal.
        const AvatarAnimal animal = *avatarAnimalFromRaw(raws[index]);
        auto *cell = new AnimalPickerCell(animal, [this, animal] { select(animal); }, content);
        // An explicit minimum takes precedence over the larger one the cell's layout would ask
        // for, so the equal column stretches below decide the widths.
        cell->setMinimumWidth(10);
        m_cells.append(cell);
        // Fills row by row: with four columns, index 5 would land in row 1, column 1.
        grid->addWidget(cell, index / kColumns, index % kColumns);
    }
    for (int c = 0; c < kColumns; ++c)
        grid->setColumnStretch(c, 1);
    body->addLayout(grid);

    m_useDefault = makeTextLinkButton(bilingualText(u"恢复默认"_s, u"Use Default"_s), 14, FontWeight::medium, content);
    m_useDefault->setObjectName(u"useDefault"_s);
    // No animal means dropping the stored choice, through the same path of saving and restoring as
    // a pick.
    connect(m_useDefault, &QAbstractButton::clicked, this, [this] { select(std::nullopt); });
    auto *useDefaultRow = new QHBoxLayout;
    useDefaultRow->setContentsMargins(0, 0, 0, 8);
    useDefaultRow->addWidget(m_useDefault, 0, Qt::AlignHCenter);
    body->addLayout(useDefaultRow);

    m_failure = new AccountText(failureMessage(), {12, FontWeight::regular}, [] { return dangerColor(); }, content);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setContentsMargins(20, 0, 20, 6);
    // A child widget has no opacity of its own, hence the effect. The label owns it once it is
    // set.
    m_failureOpacity = new QGraphicsOpacityEffect(m_failure);
    m_failure->setGraphicsEffect(m_failureOpacity);
    m_failureFade = new SpringAnimation(this);
    m_failureFade->setSpring(settleSpring());
    // Clamped because a spring may run past 1, while the effect's opacity ranges from 0 to 1.
    connect(m_failureFade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_failureOpacity->setOpacity(std::clamp(value.toReal(), 0.0, 1.0)); });
    body->addWidget(m_failure);

    auto *note = new AccountText(bilingualText(u"上传的照片通过审核后会优先显示。动物头像会同步到你登录的所有设备。"_s,
                                               u"An approved photo is shown first. Your animal syncs to all devices "
                                               u"you’re signed in on."_s),
                                 {12, FontWeight::regular}, &accountSecondaryColor, content);
    note->setAlignment(Qt::AlignCenter);
    note->setContentsMargins(24, 0, 24, 20);
    body->addWidget(note);
    body->addStretch(1);
    scroll->setContent(content);
    column->addWidget(scroll, 1);

    connect(&AnimalAvatarStore::shared(), &AnimalAvatarStore::versionChanged, this, &AnimalPickerSheet::refresh);
    refresh();
    // What the sheet opens with shows without motion.
    const AvatarAnimal current = selected();
    for (AnimalPickerCell *cell : std::as_const(m_cells))
        cell->setSelected(cell->animal() == current, false);
}

QString AnimalPickerSheet::failureMessage()
{
    return bilingualText(u"没能保存，请检查网络后再试。"_s, u"Couldn’t save. Check your connection and try again."_s);
}

AvatarAnimal AnimalPickerSheet::selected() const
{
    return AnimalAvatarStore::shared().animal(m_userID);
}

void AnimalPickerSheet::select(std::optional<AvatarAnimal> animal)
{
    // A pick made during a save is dropped. Otherwise its `previous` would be a choice not yet
    // saved, and a failure could restore the wrong animal.
    if (m_saving)
        return;
    AnimalAvatarStore &store = AnimalAvatarStore::shared();
    // Has to be read before setLocal() replaces it. No value means that nothing was stored, which
    // a failed save restores as well.
    const std::optional<QString> previous = store.storedRaw(m_userID);
    store.setLocal(animal, m_userID); // the badges follow the store's change on the pop spring
    m_failed = false;
    // Set before save() is called: a QCoro task runs at once up to its first suspension, so
    // without an account finishSave() is reached inside that call. Setting the flag afterwards
    // would leave the sheet locked.
    m_saving = true;
    refresh();
    runDetached(save(QPointer<AnimalPickerSheet>(this), m_account, animal, previous, m_userID));
}

// Parameters are taken by value so that they live in the coroutine's frame. The two QPointers turn
// null when the sheet or the account store is destroyed during the wait.
QCoro::Task<> AnimalPickerSheet::save(QPointer<AnimalPickerSheet> self, QPointer<AccountStore> account,
                                      std::optional<AvatarAnimal> animal, std::optional<QString> previous,
                                      QString userID)
{
    // Stays false without an account, so that case is handled as a failed save.
    bool ok = false;
    if (account) {
        const AccountDone done = co_await account->saveAvatarAnimal(animal);
        ok = done.has_value();
    }
    if (!ok) {
        // Works on the shared store with the copied user id and not through the sheet, so the
        // choice is put back even after the sheet has closed. An earlier name that no longer
        // converts to an animal is cleared.
        const std::optional<AvatarAnimal> restored = previous ? avatarAnimalFromRaw(*previous) : std::nullopt;
        AnimalAvatarStore::shared().setLocal(restored, userID);
    }
    if (self)
        self->finishSave(ok);
}

void AnimalPickerSheet::finishSave(bool ok)
{
    if (!ok) {
        m_failed = true;
        // Made transparent before refresh() shows the label, which would otherwise flash at its
        // former opacity ahead of the fade.
        m_failureOpacity->setOpacity(0);
        m_failureFade->animate(0.0, 1.0);
    }
    // Cleared before refresh(), which enables the Use Default button according to it. m_failed
    // stays set until the next pick, so the message remains readable.
    m_saving = false;
    refresh();
}

void AnimalPickerSheet::refresh()
{
    const AvatarAnimal current = selected();
    // Badges move only while the sheet can be seen; the call from the constructor sets them
    // without motion.
    for (AnimalPickerCell *cell : std::as_const(m_cells))
        cell->setSelected(cell->animal() == current, isVisible());
    // Offered only while a choice is stored, as there is nothing to drop otherwise.
    m_useDefault->setVisible(AnimalAvatarStore::shared().hasStored(m_userID));
    m_useDefault->setEnabled(!m_saving);
    m_failure->setVisible(m_failed);
}

QWidget *presentAnimalPickerSheet(const QString &userID, AccountStore *account, QWidget *window)
{
    // The dialog's close function becomes the sheet's onClose, so the sheet's close button ends
    // the dialog without knowing about it.
    return presentClosableSheet([&](std::function<void()> close) { return new AnimalPickerSheet(userID, account, close); },
                                u"AnimalPickerSheetDialog"_s, window);
}

} // namespace pelko
