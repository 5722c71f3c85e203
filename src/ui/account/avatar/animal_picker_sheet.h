#pragma once
// The sheet in which the signed-in user picks the account's animal, or goes back to the one derived from the id. A
// pick shows at once everywhere (a local write), then goes to the server through the account store; a failed save
// puts the earlier value back and says so in a red line. One save at a time: taps while one runs are ignored. The
// save outlives the sheet, so closing it cancels nothing.
#include "account/avatars/avatar_animal.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QGraphicsOpacityEffect;

namespace pelko {

class AccountStore;
class AccountText;
class AnimalPickerBadge;
class AnimalPickerCell;
class AnimalPickerName;
class SheetIconButton;
class SpringAnimation;
class StyledButton;

class AnimalPickerSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kSize{420, 520};
    static constexpr int kColumns = 4;
    static constexpr qreal kAvatarSize = 64;

    // `account` saves the pick; none fails every save.
    AnimalPickerSheet(const QString &userID, AccountStore *account, std::function<void()> onClose,
                      QWidget *parent = nullptr);

    // Picks `animal`, or the derived animal for none; ignored while a save runs.
    void select(std::optional<AvatarAnimal> animal);

    bool saving() const { return m_saving; }
    bool failed() const { return m_failed; }
    // The animal whose cell carries the badge.
    AvatarAnimal selected() const;

    const QList<AnimalPickerCell *> &cells() const { return m_cells; }
    StyledButton *useDefaultButton() const { return m_useDefault; }
    AccountText *failureText() const { return m_failure; }
    SheetIconButton *closeButton() const { return m_close; }

    // The failure text in the in-app language.
    static QString failureMessage();

    QSize sizeHint() const override { return kSize; }

private:
    static QCoro::Task<> save(QPointer<AnimalPickerSheet> self, QPointer<AccountStore> account,
                              std::optional<AvatarAnimal> animal, std::optional<QString> previous, QString userID);
    void finishSave(bool ok);
    void refresh();

    QString m_userID;
    QPointer<AccountStore> m_account;
    std::function<void()> m_onClose;
    bool m_saving = false;
    bool m_failed = false;
    QList<AnimalPickerCell *> m_cells;
    StyledButton *m_useDefault;
    AccountText *m_failure;
    QGraphicsOpacityEffect *m_failureOpacity;
    SpringAnimation *m_failureFade;
    SheetIconButton *m_close;
};

// One animal of the grid: its avatar, the check badge while selected and its name.
class AnimalPickerCell : public QWidget
{
    Q_OBJECT
public:
    AnimalPickerCell(AvatarAnimal animal, std::function<void()> tap, QWidget *parent = nullptr);
    AvatarAnimal animal() const { return m_animal; }
    StyledButton *button() const { return m_button; }
    bool isSelected() const { return m_selected; }
    // Shows or hides the badge, with a fade and a scale from 0.4 unless `animated` is false.
    void setSelected(bool selected, bool animated);
    // 0 hidden ... 1 fully shown.
    qreal badgeProgress() const;

private:
    AvatarAnimal m_animal;
    bool m_selected = false;
    StyledButton *m_button;
    AnimalPickerBadge *m_badge;
    AnimalPickerName *m_name;
};

// Shows the picker as a window-modal sheet over `window`; its close button and Escape take it away.
QWidget *presentAnimalPickerSheet(const QString &userID, AccountStore *account, QWidget *window);

} // namespace pelko
