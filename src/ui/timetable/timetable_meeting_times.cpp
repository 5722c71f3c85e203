/*
 * Shows a class's meeting times as rows of controls over the editor model, which holds the real
 * values. Clicks and typed times go to the model, and sync() brings the controls back to what the
 * model says: in place while the ids of the meeting times match the shown ones, through rebuild()
 * otherwise. A row's handlers address its meeting time by position, except removal, which uses the
 * id. The model is held by a QPointer, so the handlers first check that it still exists.
 */
#include "ui/timetable/timetable_meeting_times.h"

#include "core/bilingual_text.h"
#include "timetable/timetable.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"
#include "ui/timetable/timetable_editor_model.h"
#include "ui/timetable/timetable_editor_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

TimetableMeetingTimes::TimetableMeetingTimes(TimetableEditorModel &model, const QUuid &classID, QWidget *parent)
    : QWidget(parent)
    , m_model(&model)
    , m_classID(classID)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The rows have a layout of their own, so rebuilt rows stay above the button.
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    layout->addLayout(m_rowsLayout);
    m_another = makeTimetableTextButton(bilingualText(u"另一个时间（某天时间不一样）"_s,
                                                      u"Another Time (a day with a different time)"_s),
                                        12.5, FontWeight::semibold, themeBrandColor(), this);
    m_another->setSymbolName(u"plus.circle.fill"_s);
    m_another->setMinimumHeight(26);
    connect(m_another, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->addSlot(m_classID);
    });
    layout->addWidget(m_another, 0, Qt::AlignLeft);
    rebuild();
}

void TimetableMeetingTimes::sync()
{
    if (!m_model)
        return;
    QList<QUuid> ids;
    for (const TimetableEditorModel::TimeSlot &slot : m_model->slots().value(m_classID))
        ids.append(slot.id);
    // The comparison covers order as well as membership: ids B, A against shown A, B also rebuild,
    // so the position captured by a row's handlers keeps naming the meeting time it shows.
    if (ids != m_shownIDs) {
        rebuild();
        return;
    }
    for (int position = 0; position < m_rows.size(); ++position) {
        const std::optional<TimetableEditorModel::TimeSlot> slot = m_model->slotAt(m_classID, position);
        if (!slot)
            continue;
        const Row &row = m_rows[position];
        // setChecked() doesn't emit `clicked`, the signal the chips are wired to, so this can't
        // toggle a day in the model. Day 1 is at index 0.
        for (int day = 1; day <= 7; ++day)
            row.chips[day - 1]->setChecked(slot->days.contains(day));
        // Without the blockers setTime() would emit `timeChanged`, and writeTime() would write the
        // shown time back to the model. A stored 1500 minutes, shown as 01:00, would turn into 60.
        const QSignalBlocker blockStart(row.start);
        const QSignalBlocker blockEnd(row.end);
        // An equal time isn't set again, which leaves a field that is being typed in undisturbed.
        if (row.start->time() != timetableTimeOfDay(slot->start))
            row.start->setTime(timetableTimeOfDay(slot->start));
        if (row.end->time() != timetableTimeOfDay(slot->end))
            row.end->setTime(timetableTimeOfDay(slot->end));
    }
}

void TimetableMeetingTimes::rebuild()
{
    // The remove button of a row may be the sender of the click that led here.
    for (const Row &row : std::as_const(m_rows)) {
        m_rowsLayout->removeWidget(row.widget);
        row.widget->hide();
        row.widget->deleteLater();
    }
    m_rows.clear();
    m_shownIDs.clear();
    if (!m_model)
        return;
    const QList<TimetableEditorModel::TimeSlot> slots = m_model->slots().value(m_classID);
    for (int position = 0; position < slots.size(); ++position) {
        // The id goes in before makeRow(), which looks it up by position for the remove button.
        m_shownIDs.append(slots[position].id);
        m_rows.append(makeRow(position));
        m_rowsLayout->addWidget(m_rows.last().widget);
        // Shown now, not on the layout's later pass, so the card's height is right at once.
        m_rows.last().widget->show();
    }
    // The ids now match, so this call takes the in-place branch and fills in the days and times;
    // it doesn't come back to rebuild().
    sync();
}

// Builds the controls and their connections but sets no day or time; the sync() at the end of
// rebuild() does that. The model must exist, which rebuild() has checked before calling.
TimetableMeetingTimes::Row TimetableMeetingTimes::makeRow(int position)
{
    Row row;
    row.widget = new TimetablePanel([] { return secondaryTextColor().withOpacity(0.07).color(); }, 12, this);
    auto *layout = new QVBoxLayout(row.widget);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    auto *days = new QHBoxLayout;
    days->setSpacing(5);
    for (int day = 1; day <= 7; ++day) {
        auto *chip = new TimetableDayChip(weekdayName(day, true), row.widget);
        // The chip's own toggle is undone by the state it reads back.
        connect(chip, &QAbstractButton::clicked, this, [this, position, day] {
            if (m_model)
                m_model->toggleDay(m_classID, position, day);
        });
        days->addWidget(chip);
        row.chips.append(chip);
    }
    layout->addLayout(days);

    auto *times = new QHBoxLayout;
    times->setSpacing(8);
    row.start = makeTimetableTimeEdit(row.widget);
    row.start->setObjectName(u"StartTime"_s);
    row.end = makeTimetableTimeEdit(row.widget);
    row.end->setObjectName(u"EndTime"_s);
    row.start->setAccessibleName(bilingualText(u"开始时间"_s, u"Start time"_s));
    row.end->setAccessibleName(bilingualText(u"结束时间"_s, u"End time"_s));
    connect(row.start, &QTimeEdit::timeChanged, this,
            [this, position](const QTime &time) { writeTime(position, true, time); });
    connect(row.end, &QTimeEdit::timeChanged, this,
            [this, position](const QTime &time) { writeTime(position, false, time); });
    auto *dash = new TextLabel(u"–"_s, row.widget);
    dash->setFont(appFont(13.5, FontWeight::regular));
    QPalette palette = dash->palette();
    palette.setColor(QPalette::WindowText, secondaryTextColor().color());
    dash->setPalette(palette);
    times->addWidget(row.start);
    times->addWidget(dash);
    times->addWidget(row.end);
    times->addStretch();
    // A lone meeting time gets no remove button. Adding or removing one changes the ids, so the
    // rows are rebuilt and this is decided anew.
    if (m_model->slots().value(m_classID).size() >= 2) {
        row.remove = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), row.widget);
        row.remove->setSymbolName(u"minus.circle.fill"_s);
        row.remove->setFixedSize(28, 28);
        row.remove->setFont(appFont(17, FontWeight::regular));
        QPalette removePalette = row.remove->palette();
        removePalette.setColor(QPalette::ButtonText, secondaryTextColor().color());
        row.remove->setPalette(removePalette);
        row.remove->setAccessibleName(bilingualText(u"删除这个时间"_s, u"Remove This Time"_s));
        const QUuid slotID = m_shownIDs.value(position);
        connect(row.remove, &QAbstractButton::clicked, this, [this, slotID] {
            if (m_model)
                m_model->removeSlot(m_classID, slotID);
        });
        times->addWidget(row.remove);
    }
    auto *line = new QWidget(row.widget);
    // Setting the layout makes `line` the parent of the controls and lets them share one minimum
    // height.
    line->setLayout(times);
    line->setMinimumHeight(30);
    times->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(line);
    return row;
}

// Copies the stored meeting time, replaces one end and writes the whole back, so the days and the
// other end are kept. A start of 13:45 is stored as 13 * 60 + 45 = 825. Nothing is written if the
// position no longer has a meeting time.
void TimetableMeetingTimes::writeTime(int position, bool start, const QTime &time)
{
    if (!m_model)
        return;
    std::optional<TimetableEditorModel::TimeSlot> slot = m_model->slotAt(m_classID, position);
    if (!slot)
        return;
    const qint64 minutes = time.hour() * 60 + time.minute();
    (start ? slot->start : slot->end) = minutes;
    m_model->writeSlot(m_classID, position, *slot);
}

} // namespace pelko
