/*
 * Keeps a column of notice rows in step with the recorder and the translation centre. Their change
 * signals lead to refresh(), which gathers the current state into NoticeInputs, lets
 * recording_status::noticeStack choose the notices and their order, and then reconciles the
 * widgets with that list. Ordinary notices live in m_rows, keyed by the enum value, while the
 * result notice has its own FinishedRow tied to one project. Rows that are still wanted are
 * reused, and the whole column is laid out again on each pass.
 */
#include "ui/recording/notice_stack.h"

#include "processing/processing_coordinator.h"
#include "processing/translation_center.h"
#include "recording/recording_controller.h"
#include "ui/kit/status_badge.h"
#include "ui/recording/finished_row.h"
#include "ui/recording/notice_row.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

NoticeStack::NoticeStack(RecordingController *recorder, TranslationCenter *center,
                         ProcessingCoordinator *coordinator, QWidget *parent)
    : QWidget(parent), m_recorder(recorder), m_center(center), m_coordinator(coordinator),
      m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    if (recorder) {
        connect(recorder, &RecordingController::errorMessageChanged, this, &NoticeStack::refresh);
        connect(recorder, &RecordingController::transcriptionWarningChanged, this, &NoticeStack::refresh);
        connect(recorder, &RecordingController::autoPauseReasonChanged, this, &NoticeStack::refresh);
        connect(recorder, &RecordingController::phaseChanged, this, &NoticeStack::refresh);
        connect(recorder, &RecordingController::projectChanged, this, &NoticeStack::refresh);
    }
    if (center)
        connect(center, &TranslationCenter::lastErrorChanged, this, &NoticeStack::refresh);
    refresh();
}

void NoticeStack::setTranslationOn(std::function<bool()> translationOn)
{
    // While this function is empty, refresh() falls back to the recorder's own translationOn(), or
    // to false without a recorder. The constructor's first refresh already runs that way.
    m_translationOn = std::move(translationOn);
    refresh();
}

NoticeRow *NoticeStack::row(recording_status::Notice notice) const
{
    // Gives null for a notice that is not showing, and also for Notice::result, whose widget is
    // m_finished and is not kept in this map.
    return m_rows.value(int(notice));
}

// Builds the row with empty text; refresh() fills it in straight afterwards. The result notice
// gives null because refresh() handles it before it gets here.
NoticeRow *NoticeStack::makeRow(recording_status::Notice notice)
{
    using recording_status::Notice;
    switch (notice) {
    case Notice::error: {
        auto *row = new NoticeRow(u"exclamationmark.triangle"_s, systemRedColor(), {}, true, this);
        row->setUrgency(accessible_notice::Urgency::alert);
        connect(row, &NoticeRow::closeRequested, this, [this] {
            if (m_recorder)
                m_recorder->clearErrorMessage();
        });
        return row;
    }
    case Notice::transcriptionWarning:
        return new NoticeRow(u"waveform.slash"_s, systemOrangeColor(), {}, false, this);
    case Notice::automaticPause:
        return new NoticeRow(u"pause.circle.fill"_s, systemOrangeColor(), {}, false, this);
    case Notice::translationFailure: {
        auto *row = new NoticeRow(u"character.bubble"_s, systemOrangeColor(), {}, true, this);
        connect(row, &NoticeRow::closeRequested, this, [this] {
            // Set before the error is cleared, so that a refresh set off by the clearing already
            // sees the dismissal. The explicit refresh below also covers the case without a
            // translation centre.
            m_dismissedTranslationError = true;
            if (m_center)
                m_center->clearLastError();
            refresh();
        });
        return row;
    }
    case Notice::result:
        break;
    }
    return nullptr;
}

void NoticeStack::refresh()
{
    using recording_status::Notice;
    recording_status::NoticeInputs in;
    if (m_recorder) {
        in.phase = m_recorder->phase();
        in.hasProject = m_recorder->project() != nullptr;
        in.errorMessage = m_recorder->errorMessage();
        in.transcriptionWarning = m_recorder->transcriptionWarning();
        in.autoPauseReason = m_recorder->autoPauseReason();
    }
    in.translationOn = m_translationOn ? m_translationOn() : (m_recorder && m_recorder->translationOn());
    if (m_center)
        in.translationError = m_center->lastError();
    in.dismissedTranslationError = m_dismissedTranslationError;
    const QList<Notice> before = m_notices;
    m_notices = recording_status::noticeStack(in);

    // Rows whose notice went away go; the others are kept, so a close button under the pointer stays put.
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!m_notices.contains(Notice(it.key()))) {
            // The refresh may be running inside this row's own close click, so deletion waits for
            // the event loop. erase() hands back the next entry, which is why only the other
            // branch advances the iterator.
            it.value()->deleteLater();
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    MeetingProject *project = m_recorder ? m_recorder->project() : nullptr;
    // A finished row is built for one project, so a change of project replaces it even when the
    // result notice stays in the list.
    if (m_finished && (!m_notices.contains(Notice::result) || m_finishedProject != project)) {
        m_finished->deleteLater();
        m_finished = nullptr;
    }

    while (m_column->count() > 0)
        m_column->takeAt(0);
    for (const Notice notice : std::as_const(m_notices)) {
        if (notice == Notice::result) {
            if (!m_finished) {
                m_finished = new FinishedRow(project, m_coordinator, m_recorder->context(), this);
                m_finishedProject = project;
                connect(m_finished, &FinishedRow::detailRequested, this, &NoticeStack::detailRequested);
                connect(m_finished, &FinishedRow::homeRequested, this, &NoticeStack::homeRequested);
            }
            m_column->addWidget(m_finished);
            continue;
        }
        // The reference points into the map: a missing key is inserted as null, and the new row is
        // stored through it. makeRow() must therefore not touch m_rows.
        NoticeRow *&row = m_rows[int(notice)];
        if (!row)
            row = makeRow(notice);
        switch (notice) {
        case Notice::error: row->setText(in.errorMessage.value_or(QString())); break;
        case Notice::transcriptionWarning: row->setText(in.transcriptionWarning.value_or(QString())); break;
        case Notice::automaticPause: row->setText(in.autoPauseReason.value_or(QString())); break;
        case Notice::translationFailure:
            row->setText(recording_status::translationFailureText(in.translationError.value_or(QString())));
            break;
        case Notice::result: break;
        }
        m_column->addWidget(row);
        // A child widget created after its parent is already visible stays hidden until it is
        // shown.
        row->show();
    }
    setVisible(!m_notices.isEmpty());
    // Compares only which notices there are and their order. If an error text changes from one
    // message to another, the row is updated but noticesChanged is not emitted.
    if (m_notices != before)
        Q_EMIT noticesChanged();
}

} // namespace pelko
