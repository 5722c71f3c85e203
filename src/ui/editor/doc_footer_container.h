#pragma once
// A summary's document view when it has a footer: the text view at the top, full width, and the footer 36 points
// under the text, lined up with the text column. The container grows with both; the footer's height is taken
// from the footer itself and only a change of more than half a point lays the container out again.
#include <QPointer>
#include <QWidget>
#include <functional>

namespace pelko {

class DocTextView;

class DocFooterContainer : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kGap = 36;

    // Takes ownership of both.
    DocFooterContainer(DocTextView *textView, QWidget *footer, QWidget *parent = nullptr);
    ~DocFooterContainer() override;

    DocTextView *textView() const { return m_textView; }
    QWidget *footer() const { return m_footer; }
    // The widget that hosts the footer; the container places it.
    QWidget *host() const { return m_host; }
    qreal footerHeight() const { return m_footerHeight; }
    qreal gap() const { return kGap; }
    // The height the container asks for: under the text, the gap and the footer.
    qreal contentHeight() const { return m_contentHeight; }
    // How many times the container laid itself out.
    int layoutCount() const { return m_layouts; }

    // Replaces the footer; the old one is deleted.
    void setFooter(QWidget *footer);
    // The footer's height as it laid itself out.
    void footerHeightChanged(qreal height);
    // The footer's height for the host's width.
    void measureFooter();

Q_SIGNALS:
    // The container's wanted height changed.
    void contentHeightChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void layoutContents();
    void followSuperviewWidth();

    DocTextView *m_textView;
    QWidget *m_host;
    QPointer<QWidget> m_footer;
    qreal m_footerHeight = 0;
    qreal m_contentHeight = 0;
    bool m_laying = false;
    int m_layouts = 0;
};

} // namespace pelko
