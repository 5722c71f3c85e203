#pragma once
// The chip under a Make Review button that says in which language a new set will be written, with a menu of
// where that language may come from for these recordings (the interface, their spoken language, their
// translation). The chip shows the option of the source chosen when it was made, or the interface option when
// that source does not fit these recordings; choosing an item stores the source for the whole application.
#include "ai/review_language.h"

#include <QList>
#include <QToolButton>

class QMenu;

namespace pelko {

class MeetingProject;
class SpringAnimation;

class ReviewLanguageMenu : public QToolButton
{
    Q_OBJECT
public:
    static constexpr qreal kHeight = 30;
    static constexpr qreal kPadding = 11;
    static constexpr qreal kSpacing = 4;
    static constexpr qreal kTitleSize = 12.5;

    // The stored choice is read now, once; afterwards only the menu's own items change what the chip shows.
    explicit ReviewLanguageMenu(const QList<MeetingProject *> &projects, QWidget *parent = nullptr);

    // The recordings a new set would be made from.
    void setProjects(const QList<MeetingProject *> &projects);
    ReviewLanguage saved() const { return m_saved; }
    QList<ReviewLanguage::Option> options() const;
    // The option of `saved`, else the first one.
    ReviewLanguage::Option current() const;
    // A menu item's action: stores the source, then shows it.
    void choose(const ReviewLanguage::Option &option);
    QMenu *itemsMenu() const { return m_menu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildMenu();
    void followCurrent();

    QList<MeetingProject *> m_projects;
    ReviewLanguage m_saved;
    QMenu *m_menu;
    QString m_shownTitle;
    // The chip's width springs from the old title's to the new one's.
    SpringAnimation *m_width;
    qreal m_drawnWidth = 0;
};

} // namespace pelko
