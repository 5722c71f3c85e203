#pragma once
// One section of the manage page's grouped form: an optional title, a rounded group of rows parted by hairlines,
// and optional lines under the group. Every row follows the colour theme (themedListRowBackground); a hidden row
// takes its hairline with it.
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace pelko {

class AccountText;

class ManageFormSection : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 10;
    static constexpr int kRowInset = 14;

    explicit ManageFormSection(const QString &title = {}, QWidget *parent = nullptr);

    // Owned by the section.
    void addRow(QWidget *row);
    void addFooter(QWidget *footer);
    AccountText *titleLabel() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AccountText *m_title = nullptr;
    QWidget *m_group;
    QVBoxLayout *m_rows;
    QVBoxLayout *m_footers;
};

} // namespace pelko
