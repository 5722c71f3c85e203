#pragma once
// A closed class in the editor's list: its colour, its name (or "Class name"), a line of times, place and weeks,
// a warning sign while a meeting time does not end after its start, and a chevron. Drawn from the editor's state
// as plain text; a click opens the class's card. A name or a line longer than the row's width wraps onto more lines
// (a class's full title, in two languages, is often longer than the sheet is wide), and the row grows to hold them.
#include <QAbstractButton>
#include <QPointer>
#include <QUuid>

namespace pelko {

class TimetableEditorModel;

class TimetableClassSummaryRow : public QAbstractButton
{
    Q_OBJECT
public:
    TimetableClassSummaryRow(TimetableEditorModel &model, const QUuid &classID, QWidget *parent = nullptr);

    QUuid classID() const { return m_classID; }
    // The name line as shown, the placeholder for an empty name.
    QString nameText() const;
    // Times, place and weeks, each only when not empty, joined by " · ".
    QString detailText() const;
    bool showsWarning() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The width the name and the line under it wrap to, in a row `width` wide.
    qreal textWidth(qreal width) const;

    QPointer<TimetableEditorModel> m_model;
    QUuid m_classID;
};

} // namespace pelko
