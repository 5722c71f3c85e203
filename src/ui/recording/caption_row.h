#pragma once
// One caption line of the floating panel: the text, and below it the translation when there is one, in white
// with a faint shadow so they read on any background.
#include "ui/recording/live_caption_snapshot.h"

#include <QWidget>

namespace pelko {

class CaptionRow : public QWidget
{
    Q_OBJECT
public:
    CaptionRow(const LiveCaptionSnapshot::Line &line, bool newest, qreal size, QWidget *parent = nullptr);

    const LiveCaptionSnapshot::Line &line() const { return m_line; }
    bool isNewest() const { return m_newest; }
    qreal captionSize() const { return m_size; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont textFont() const;
    QFont translationFont() const;

    LiveCaptionSnapshot::Line m_line;
    bool m_newest;
    qreal m_size;
};

} // namespace pelko
