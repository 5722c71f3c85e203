#pragma once
// The sheet in which a list of exams is checked before the exams become events: one editable card per exam (name,
// day, an optional time from a start to an end, place, notes), Add Exam, delete with an Undo toast, Cancel
// (Escape) and Add to Events (Return). The list lives only in the sheet until Add to Events, which turns each named
// exam into an event of the user's own with an alert a day before, skipping an exam already there on that day.
#include "timetable/import/timetable_importer.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTimeEdit;
class QVBoxLayout;

namespace pelko {

class ElasticSwitch;
class StyledButton;
class TimetableImportCenter;

class ExamReviewSheet : public QDialog
{
    Q_OBJECT
public:
    using Kind = TimetableImporter::Kind;
    using ExamItem = TimetableImporter::ExamItem;

    static constexpr int kWidth = 560;
    static constexpr int kHeight = 660;
    static constexpr double kToastSeconds = 6;
    // The time an exam gets when its Time switch is turned on: 9:00 to 11:00.
    static constexpr int kDefaultStart = 540;
    static constexpr int kDefaultEnd = 660;

    // The widgets of one exam's card.
    struct Card {
        QUuid id;
        QWidget *widget = nullptr;
        QLineEdit *name = nullptr;
        StyledButton *remove = nullptr;
        QDateEdit *day = nullptr;
        ElasticSwitch *timeSwitch = nullptr;
        QWidget *timeRow = nullptr;
        QTimeEdit *start = nullptr;
        QTimeEdit *end = nullptr;
        QLineEdit *location = nullptr;
        QLineEdit *notes = nullptr;
    };

    // `center` adds the events (the shared one when none is given).
    ExamReviewSheet(Kind kind, bool usedAI, const QList<ExamItem> &items, TimetableImportCenter *center = nullptr,
                    QWidget *parent = nullptr);
    ~ExamReviewSheet() override;

    Kind kind() const { return m_kind; }
    bool usedAI() const { return m_usedAI; }
    const QList<ExamItem> &items() const { return m_items; }
    // The id of the toast of the last deletion.
    const std::optional<QUuid> &undoSnack() const { return m_undoSnack; }

    void addExam();
    void deleteExam(const QUuid &id);
    // Turns the named exams into events, closes the sheet and tells how many were added, with Undo.
    void addToEvents();

    QLabel *titleLabel() const { return m_title; }
    QWidget *aiNotice() const { return m_aiNotice; }
    QLabel *countLabel() const { return m_count; }
    StyledButton *addExamButton() const { return m_addExam; }
    StyledButton *cancelButton() const { return m_cancel; }
    StyledButton *addToEventsButton() const { return m_addToEvents; }
    const QList<Card> &cards() const { return m_cards; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ExamItem *item(const QUuid &id);
    void rebuildCards();
    Card makeCard(const ExamItem &exam);
    void syncCard(const Card &card);
    void setTimed(const QUuid &id, bool timed);

    Kind m_kind;
    bool m_usedAI;
    QList<ExamItem> m_items;
    std::optional<QUuid> m_undoSnack;
    QPointer<TimetableImportCenter> m_center;
    QLabel *m_title;
    QWidget *m_aiNotice = nullptr;
    QLabel *m_count;
    StyledButton *m_addExam;
    StyledButton *m_cancel;
    StyledButton *m_addToEvents;
    QScrollArea *m_scroll;
    QVBoxLayout *m_cardsLayout;
    QList<Card> m_cards;
    bool m_closed = false;
};

// The title of an import kind: "Class Schedule", "Exam Schedule", "Final Exams".
QString timetableImportKindTitle(TimetableImporter::Kind kind);

} // namespace pelko
