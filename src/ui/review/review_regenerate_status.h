#pragma once
// The line under a set's title while it is made again: a loader with how long it takes, or, after a failure, the
// generator's message in red. It follows the generator by itself, whoever started the regeneration.
#include <QUuid>
#include <QWidget>

namespace pelko {

class ReviewErrorText;
class ReviewGenerator;

class ReviewRegenerateStatus : public QWidget
{
    Q_OBJECT
public:
    ReviewRegenerateStatus(ReviewGenerator *generator, const QUuid &setID, QWidget *parent = nullptr);

    // What shows now.
    bool isShowingLoader() const;
    ReviewErrorText *errorText() const { return m_error; }
    QWidget *loaderRow() const { return m_loaderRow; }

private:
    void refresh();

    ReviewGenerator *m_generator;
    QUuid m_setID;
    QWidget *m_loaderRow;
    ReviewErrorText *m_error = nullptr;
};

} // namespace pelko
