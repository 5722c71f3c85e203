#pragma once
// The offer, after a new class timetable is saved, to make one course folder per class. It proposes the rows,
// shows its sheet a moment later (through TimetableCategoryOfferHost on the root view), creates the ticked
// folders with Undo on a toast, and once that Undo is out of reach hands each new folder to the AI backfill that
// files existing recordings into it. Main thread only.
#include "core/clock.h"
#include "timetable/timetable_course.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>

namespace pelko {

class CourseCategory;
class LibraryStore;

class TimetableCategoryOffer : public QObject
{
    Q_OBJECT
public:
    struct Row {
        QUuid id;
        QString name;
        QString title;
        // A folder of this name exists already, ignoring case: never ticked and never created.
        bool exists = false;
        bool checked = false;
        // A position in the folder palette.
        qint64 color = 0;
        bool operator==(const Row &) const = default;
    };

    static constexpr Milliseconds kShowDelay{600};
    // Longer than the toast, so the backfill never runs on a creation still open to Undo.
    static constexpr Milliseconds kBackfillDelay{6500};
    static constexpr double kToastSeconds = 6;

    // A palette index drawn at random, below `bound`.
    using RandomIndex = std::function<qint64(qint64 bound)>;
    // Files recordings into a new folder; the real one asks the language model.
    using Backfill = std::function<void(CourseCategory &folder, LibraryStore &context)>;

    static TimetableCategoryOffer &shared();
    explicit TimetableCategoryOffer(QObject *parent = nullptr);
    ~TimetableCategoryOffer() override;

    void setRandomIndex(RandomIndex random) { m_random = std::move(random); }
    void setBackfill(Backfill backfill) { m_backfill = std::move(backfill); }

    const QList<Row> &rows() const { return m_rows; }
    bool isShowing() const { return m_isShowing; }
    // Rows ticked for creation that do not exist yet.
    int selectedCount() const;

    // Proposes the folders of the classes; the sheet follows after kShowDelay unless every folder exists.
    void prepare(const QList<TimetableCourse> &courses, LibraryStore *context);
    // Ticks or unticks every row that does not exist.
    void setAllChecked(bool checked);
    // Flips the row's tick; a row that exists stays as it is.
    void toggle(const QUuid &rowID);
    // Closes the sheet and creates the ticked folders that still have no namesake.
    void create(LibraryStore *context);
    // Hides the sheet and forgets the rows.
    void withdraw();
    // Deletes the folders of one creation and unfiles the recordings that pointed at them; its backfill is off.
    void undoCreate(const QList<QUuid> &ids, LibraryStore *context, const std::shared_ptr<bool> &undone);

Q_SIGNALS:
    void rowsChanged();
    void isShowingChanged(bool showing);

private:
    void setRows(const QList<Row> &rows);
    void setShowing(bool showing);
    static QCoro::Task<> showLater(QPointer<TimetableCategoryOffer> offer);
    static QCoro::Task<> backfillLater(QPointer<TimetableCategoryOffer> offer, QPointer<LibraryStore> context,
                                       QList<QUuid> ids, std::shared_ptr<bool> undone);

    QList<Row> m_rows;
    bool m_isShowing = false;
    RandomIndex m_random;
    Backfill m_backfill;
};

} // namespace pelko
