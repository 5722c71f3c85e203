#pragma once
// The find bar of a page on its floating glass: the query, "current / total", previous and next, and close. The
// page owns the query and the index; the bar only shows them and reports the buttons.
#include <QWidget>

namespace pelko {

class StyledButton;

class PageSearchBar : public QWidget
{
    Q_OBJECT
public:
    explicit PageSearchBar(QWidget *parent = nullptr);

    static constexpr int kHeight = 34;
    static constexpr int kButtonSize = 24;

    // `query` as typed; `current` counts from 0.
    void setState(const QString &query, int current, int total);
    // The query in quotation marks of the app's language.
    QString queryText() const;
    // "3 / 12", or the note that nothing was found.
    QString countText() const;
    StyledButton *previousButton() const { return m_previous; }
    StyledButton *nextButton() const { return m_next; }
    StyledButton *closeButton() const { return m_close; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void previous();
    void next();
    void close();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    // Left edge of the count; the query is elided to end before it.
    int countLeft() const;

    QString m_query;
    int m_current = 0;
    int m_total = 0;
    StyledButton *m_previous;
    StyledButton *m_next;
    StyledButton *m_close;
};

} // namespace pelko
