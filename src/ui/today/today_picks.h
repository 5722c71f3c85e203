#pragma once
// The ask-scope picker's rows and the chips of what is picked: small views the Today page builds afresh whenever
// the pick lists change.
#include "ui/today/today_view.h"

#include <QAbstractButton>
#include <QUuid>

class QScrollArea;

namespace pelko {

class LiveSegmented;
class SpringAnimation;

// A picker row: a circle or a check, a title and a second line, on a rounded face tinted while picked. Dimmed and
// inactive when covered (60 %) or at the limit (45 %).
class PickerRow : public QAbstractButton
{
    Q_OBJECT
public:
    PickerRow(const QUuid &id, const QString &title, const QString &subtitle, PickState state,
              QWidget *parent = nullptr);

    const QUuid &id() const { return m_id; }
    PickState state() const { return m_state; }
    QString title() const { return m_title; }
    qreal rowOpacity() const;
    bool checked() const { return m_state == PickState::picked || m_state == PickState::covered; }
    // The scale the face is drawn at: it shrinks to kPressedScale about its centre while pressed and back on
    // release, along the press spring (at once with reduce motion on).
    qreal pressScale() const { return m_pressScale; }
    static constexpr qreal kPressedScale = 0.98;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void pressTo(qreal scale);

    QUuid m_id;
    QString m_title;
    QString m_subtitle;
    PickState m_state;
    bool m_hovering = false;
    qreal m_pressScale = 1;
    SpringAnimation *m_press;
};

// The whole-folder button of a folder block: "Select All" / "Deselect All" on a small capsule, 40 % at the limit.
class FolderPickButton : public QAbstractButton
{
    Q_OBJECT
public:
    FolderPickButton(bool selected, bool atLimit, QWidget *parent = nullptr);
    bool selected() const { return m_selected; }
    bool atLimit() const { return m_atLimit; }
    qreal buttonOpacity() const { return m_atLimit ? 0.4 : 1.0; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
    bool m_atLimit;
};

// The popover's content: the title, the Recordings / Review switch while review sets are offered, and the list.
class TodayPickerContent : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kMaxListHeight = 420;

    explicit TodayPickerContent(TodayView &page, QWidget *parent = nullptr);

    QString title() const;
    // Null while no review sets are offered.
    LiveSegmented *tabSwitch() const { return m_switch; }
    QScrollArea *list() const { return m_scroll; }
    // The recording or review-set rows shown now, every block included.
    QList<PickerRow *> rows() const;
    QList<PickerRow *> rowsOf(const QUuid &id) const;
    QList<FolderPickButton *> folderButtons() const;
    FolderPickButton *folderButton(const QUuid &folder) const;
    void rebuild();

private:
    TodayView &m_page;
    class QLabel *m_title;
    class QHBoxLayout *m_header;
    LiveSegmented *m_switch = nullptr;
    QScrollArea *m_scroll;
};

// The chips of the picked folders, recordings and review sets, in that order.
class PickedItemsRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFolderLongest = 20;
    static constexpr int kItemLongest = 18;

    explicit PickedItemsRow(TodayView &page, QWidget *parent = nullptr);

    // `label` when it has at most `longest` user-perceived characters, else its first longest − 1 and "…".
    static QString shortenedLabel(const QString &label, int longest);
    static qsizetype characterCount(const QString &text);
    static QString folderLabel(const QString &name);

    struct Chip {
        QWidget *view;
        QString shown;
        QString label;
        QAbstractButton *remove;
    };
    const QList<Chip> &chips() const { return m_chips; }

private:
    void addChip(const QString &label, int longest, const QString &symbol, const AdaptiveColor &tint,
                 const QString &removeTip, std::function<void()> remove);

    QList<Chip> m_chips;
};

} // namespace pelko
