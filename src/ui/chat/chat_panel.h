#pragma once
// The AI chat and notes side panel of a recording, in its least form: a panel of the stored width beside the
// page, naming the recording it belongs to, with its header at the page header's bottom edge. The chat and the
// notes come with the chat views.
#include <QPointer>
#include <QWidget>

namespace pelko {

class MeetingProject;

class ChatPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kDefaultWidth = 380;
    static inline const QString kWidthKey = QStringLiteral("ui.chatWidth");

    explicit ChatPanel(QWidget *parent = nullptr);

    void setProject(MeetingProject *project);
    MeetingProject *project() const;
    void setLive(bool live) { m_live = live; }
    bool isLive() const { return m_live; }
    // The width read from `ui.chatWidth`, its default when unset.
    static double storedWidth();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<MeetingProject> m_project;
    bool m_live = false;
};

} // namespace pelko
