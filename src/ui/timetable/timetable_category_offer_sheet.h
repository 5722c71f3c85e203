#pragma once
// The course folder offer's sheet: a header, the Select All switch, one row per proposed folder (its tick, colour,
// name and class title, and "Already Exists" for a name the library has), Create (Return) and Not Now (Escape).
// The rows are the offer's; the sheet only reads them and asks the offer to change them.
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QKeyEvent;
class QShowEvent;
class QVBoxLayout;

namespace pelko {

class StyledButton;
class TimetableCategoryOffer;

class TimetableCategoryOfferSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 420;
    static constexpr int kIdealWidth = 440;
    static constexpr int kListMaximumHeight = 340;

    TimetableCategoryOfferSheet(TimetableCategoryOffer &offer, std::function<void()> onCreate,
                                QWidget *parent = nullptr);

    // Every row that can be ticked is ticked (also true when there is none).
    bool allSelected() const;
    StyledButton *createButton() const { return m_create; }
    StyledButton *notNowButton() const { return m_notNow; }
    StyledButton *selectAllButton() const { return m_selectAll; }
    // The row buttons, in row order.
    QList<StyledButton *> rowButtons() const { return m_rowButtons; }

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuildRows();
    void refresh();

    QPointer<TimetableCategoryOffer> m_offer;
    std::function<void()> m_onCreate;
    QVBoxLayout *m_rowsLayout = nullptr;
    QWidget *m_rowsView = nullptr;
    StyledButton *m_selectAll = nullptr;
    StyledButton *m_create = nullptr;
    StyledButton *m_notNow = nullptr;
    QList<StyledButton *> m_rowButtons;
};

} // namespace pelko
