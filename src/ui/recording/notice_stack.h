#pragma once
// The notices under the recording page's header, in a fixed order: the recorder's error, a transcription warning,
// the reason of an automatic pause, a live-translation failure, and the result row once the recording ended.
// Rows come and go with the values they show. A closed translation failure stays closed while the stack lives,
// even when a new one arrives; a closed error comes back with the next error.
#include "ui/recording/recording_status_rules.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace pelko {

class FinishedRow;
class MeetingProject;
class NoticeRow;
class ProcessingCoordinator;
class RecordingController;
class TranslationCenter;

class NoticeStack : public QWidget
{
    Q_OBJECT
public:
    NoticeStack(RecordingController *recorder, TranslationCenter *center, ProcessingCoordinator *coordinator,
                QWidget *parent = nullptr);

    // Whether live translation is on for the page; the stack asks again on refresh().
    void setTranslationOn(std::function<bool()> translationOn);
    bool dismissedTranslationError() const { return m_dismissedTranslationError; }

    QList<recording_status::Notice> notices() const { return m_notices; }
    // The row shown for a notice; none when it is not shown (the result has its own).
    NoticeRow *row(recording_status::Notice notice) const;
    FinishedRow *finishedRow() const { return m_finished; }

    void refresh();

Q_SIGNALS:
    void detailRequested(const QUuid &projectID);
    void homeRequested();
    // Rows came or went; the header holding the stack changes height.
    void noticesChanged();

private:
    NoticeRow *makeRow(recording_status::Notice notice);

    QPointer<RecordingController> m_recorder;
    QPointer<TranslationCenter> m_center;
    QPointer<ProcessingCoordinator> m_coordinator;
    std::function<bool()> m_translationOn;
    bool m_dismissedTranslationError = false;
    QList<recording_status::Notice> m_notices;
    QHash<int, NoticeRow *> m_rows;
    FinishedRow *m_finished = nullptr;
    QPointer<MeetingProject> m_finishedProject;
    QVBoxLayout *m_column;
};

} // namespace pelko
