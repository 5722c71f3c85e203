#pragma once
// The queue that turns recordings and imported files into transcripts and summaries. The scene creates it once.
// Main thread only.
#include <QObject>
#include <QSet>
#include <QUuid>

namespace pelko {

class ProcessingCoordinator : public QObject
{
    Q_OBJECT
public:
    ProcessingCoordinator() = default;

    // The projects this process is processing now; empty when nothing runs.
    const QSet<QUuid> &tasks() const { return m_tasks; }

Q_SIGNALS:
    void tasksChanged();

protected:
    void setTasks(QSet<QUuid> tasks);

private:
    QSet<QUuid> m_tasks;
};

} // namespace pelko
