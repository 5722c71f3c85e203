#pragma once
// The timetable editor: a window-modal sheet over the editor model with the term (name, first and last day, week
// count), the duplicate notices, the classes (closed ones as summary rows, the open one as its card), Add Class,
// Delete Entire Timetable, Cancel (Escape) and Save Timetable (Return), and a toast host of its own. The sheet
// only reads and writes the model; nothing is stored before Save.
#include "core/clock.h"
#include "ui/timetable/timetable_editor_model.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

namespace pelko {

class ScheduledCall;
class SpringAnimation;
class StyledButton;
class TimetableClassCard;
class TimetableDuplicateNotice;

class TimetableEditorSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 680;
    static constexpr Milliseconds kFocusDelay{150};

    TimetableEditorSheet(const Timetable &original, bool usedAI, bool isNew, std::optional<QUuid> focus,
                         TimetableEditorServices services = {}, QWidget *parent = nullptr);
    ~TimetableEditorSheet() override;

    TimetableEditorModel &model() const { return *m_model; }
    QLabel *titleLabel() const { return m_title; }
    QWidget *aiWarning() const { return m_aiWarning; }
    QLineEdit *nameField() const { return m_name; }
    QDateEdit *firstDay() const { return m_firstDay; }
    QDateEdit *lastDay() const { return m_lastDay; }
    QLabel *weekNote() const { return m_weekNote; }
    QLabel *classesHeader() const { return m_classesHeader; }
    StyledButton *addClassButton() const { return m_addClass; }
    QLabel *emptyText() const { return m_empty; }
    StyledButton *deleteTimetableButton() const { return m_deleteTimetable; }
    StyledButton *cancelButton() const { return m_cancel; }
    StyledButton *saveButton() const { return m_save; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QList<TimetableDuplicateNotice *> notices() const { return m_notices; }
    // The entry of each class in list order: its card or its summary row.
    QList<QWidget *> entries() const { return m_entries; }
    // Whether entries are still coming into or leaving the list.
    bool listMoving() const { return !m_entryMotions.isEmpty(); }
    TimetableClassCard *openCard() const;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void sync();
    void rebuildList();
    // Puts the entries in the model's order, keeping those of classes still listed in the same form (card or
    // row). Seen and with motion allowed, entries that come or go take or give up their place along the standard
    // spring: a new one fades in from under a veil of the sheet's colour, a picture of a gone one fades out, and
    // the rest close up or make room. Entries hold buttons with effects of their own, so neither is an effect.
    void placeEntries(const QList<QWidget *> &entries, const QList<QWidget *> &kept);
    void applyEntryMotion(qreal progress);
    void finishEntryMotion();
    void syncDeleteButton();
    void scrollToFocus();

    std::unique_ptr<TimetableEditorModel> m_model;
    QLabel *m_title;
    QWidget *m_aiWarning = nullptr;
    QLineEdit *m_name;
    QDateEdit *m_firstDay;
    QDateEdit *m_lastDay;
    QLabel *m_weekNote;
    QLabel *m_classesHeader;
    StyledButton *m_addClass;
    QLabel *m_empty;
    QVBoxLayout *m_noticesLayout;
    QVBoxLayout *m_listLayout;
    StyledButton *m_deleteTimetable;
    StyledButton *m_cancel;
    StyledButton *m_save;
    QScrollArea *m_scroll;
    QList<TimetableDuplicateNotice *> m_notices;
    QList<QWidget *> m_entries;
    // An entry coming or going: a spacer holds its share of the list while it is drawn over that place.
    struct EntryMotion {
        QSpacerItem *spacer = nullptr;
        QWidget *entry = nullptr; // coming: the entry itself; going: null
        QWidget *layer = nullptr; // coming: the veil over it; going: its picture
        int height = 0;
        int spacing = 0; // the list spacing the entry brings or takes with it
        int top = 0; // how far below the spacer's top it is drawn
        bool coming = false;
    };
    QList<EntryMotion> m_entryMotions;
    SpringAnimation *m_entryAnimation;
    QString m_shownStructure;
    bool m_focusScrolled = false;
    bool m_closed = false;
    std::unique_ptr<ScheduledCall> m_focusCall;
};

} // namespace pelko
