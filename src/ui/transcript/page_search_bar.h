#pragma once
// The find bar of a page: the query, "current of total", previous and next, and close. The page owns the query
// and the index; the bar only shows them and reports the buttons.
#include <QWidget>

namespace pelko {

class StyledButton;

class PageSearchBar : public QWidget
{
    Q_OBJECT
public:
    explicit PageSearchBar(QWidget *parent = nullptr);

    // `current` counts from 0.
    void setState(const QString &query, int current, int total);
    QString countText() const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void previous();
    void next();
    void close();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_query;
    int m_current = 0;
    int m_total = 0;
    StyledButton *m_previous;
    StyledButton *m_next;
    StyledButton *m_close;
};

} // namespace pelko
