#pragma once
// A long list of wrapped text lines that grows at its end and whose lines change in place, with a live tail after
// the newest line. A ReflowAnchor keeps it steady: following the tail, or holding the top row while lines above
// reflow. Only the rows near the visible area report their frames, as a lazily laid out list does.
#include <QAbstractScrollArea>
#include <QHash>
#include <QPair>
#include <QStringList>
#include <vector>

namespace pelko {

class ReflowAnchor;
class ScrollAreaReflowPort;

class ReflowListView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit ReflowListView(QWidget *parent = nullptr);
    ~ReflowListView() override;

    void appendLine(const QString &text);
    void setLineText(int index, const QString &text);
    int lineCount() const { return int(m_lines.size()); }
    QString lineText(int index) const { return m_lines.at(index); }
    // Height of the live tail below the last line.
    void setTailHeight(int height);

    void setFollowing(bool following);
    bool isFollowing() const { return m_following; }
    ReflowAnchor &anchor() { return *m_anchor; }
    // The line's top edge in content coordinates.
    int lineTop(int index) const { return m_tops.at(index); }
    int tailTop() const { return m_tops.empty() ? 0 : m_tops.back() + m_heights.back(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int measure(const QString &text) const;
    void relayoutFrom(int index);
    void updateRange();
    void reportFrames();
    std::pair<int, int> rowsNear() const;

    QStringList m_lines;
    std::vector<int> m_heights;
    std::vector<int> m_tops;
    QHash<int, QPair<int, int>> m_reported; // the rows whose frames the anchor holds: top and height
    QPair<int, int> m_reportedTail{-1, -1};
    int m_tailHeight = 28;
    int m_layoutWidth = -1;
    bool m_following = true;
    bool m_reporting = false;
    ReflowAnchor *m_anchor;
    ScrollAreaReflowPort *m_port;
};

} // namespace pelko
