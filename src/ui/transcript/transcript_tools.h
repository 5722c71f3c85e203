#pragma once
// The transcript tab's small toolbar: the translation toggle (off and dimmed when the recording has no translation
// in its language) and "copy all", which copies the plain text of every line, with the translations while they
// are shown.
#include "model/transcript_segment.h"
#include "model/translation_segment.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <memory>

namespace pelko {

class MeetingProject;
class ScheduledCall;
class StyledButton;

class TranscriptTools : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kDisabledOpacity = 0.5;
    static constexpr double kCopiedSeconds = 1.5;

    // `compact`: the copy button shows its icon only, else its title only.
    TranscriptTools(MeetingProject &project, bool compact, QWidget *parent = nullptr);
    ~TranscriptTools() override;

    void setSegments(const QList<TranscriptSegment> &segments);
    // Saves the recording after the toggle; the host's.
    std::function<void()> saveProject;

    QHash<qint64, TranslationSegment> currentTranslations() const;
    void setTranslationShown(bool shown);
    void copyAll();
    bool copied() const { return m_copied; }

    StyledButton *translationToggle() const { return m_toggle; }
    StyledButton *copyButton() const { return m_copy; }
    // The toggle's opacity: dimmed while there is nothing to show.
    double toggleOpacity() const;

private:
    void refresh();

    MeetingProject &m_project;
    bool m_compact;
    QList<TranscriptSegment> m_segments;
    bool m_copied = false;
    StyledButton *m_toggle;
    StyledButton *m_copy;
    std::unique_ptr<ScheduledCall> m_copiedReset;
};

} // namespace pelko
