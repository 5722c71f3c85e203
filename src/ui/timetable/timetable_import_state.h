#pragma once
// Which timetable sheet a page wants on screen: the upload sheet while `showImport` holds, the timetable editor
// while `draft` holds a timetable, opened at the class of `focus`. A page makes one and hands it to the views
// inside it, so that a button deep in a card only sets a field. Each field notifies only when its value changes.
// Main thread.
#include "core/date.h"
#include "timetable/timetable.h"

#include <QObject>
#include <QUuid>
#include <optional>

namespace pelko {

class TimetableImportState : public QObject
{
    Q_OBJECT
public:
    explicit TimetableImportState(QObject *parent = nullptr) : QObject(parent) {}

    bool showImport() const { return m_showImport; }
    void setShowImport(bool show);
    const std::optional<Timetable> &draft() const { return m_draft; }
    void setDraft(const std::optional<Timetable> &draft);
    const std::optional<QUuid> &focus() const { return m_focus; }
    void setFocus(const std::optional<QUuid> &focus);

    // A new, empty timetable of that term, named in the language of this moment.
    static Timetable newTimetable(Date termStart, Date termEnd);
    // Opens the editor on a new, empty timetable named in the language of this moment, whatever is stored.
    void addClassesManually(Date now = Date::now());

Q_SIGNALS:
    void showImportChanged();
    void draftChanged();
    void focusChanged();

private:
    bool m_showImport = false;
    std::optional<Timetable> m_draft;
    std::optional<QUuid> m_focus;
};

} // namespace pelko
