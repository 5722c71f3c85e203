#pragma once
// The translation controls of an open review set: the menu in the row of the mode tabs, which shows the set in
// another language or in its own text again, and the line under the tabs that says a translation is running or
// shows the translator's error for the set. They keep no state of their own: both follow the translator.
#include "review/review_set.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;

namespace pelko {

class PelkoLoader;
class ReviewTranslator;

class ReviewTranslateMenu : public QWidget
{
    Q_OBJECT
public:
    // `practiceOnly`: the menu stands on the practice page, where translating covers the practice items alone.
    ReviewTranslateMenu(const ReviewSet &set, ReviewTranslator &translator, bool practiceOnly,
                        QWidget *parent = nullptr);

    void setSet(const ReviewSet &set);
    void setPracticeOnly(bool practiceOnly);

    // The set was never shown in another language: one menu and no toggle.
    bool isSingleMenu() const;
    // Shown in a language that still lacks a practice item here.
    bool practiceUntranslated() const;
    // The toggle; hidden in the single-menu form.
    QToolButton *toggleButton() const { return m_toggle; }
    // The button that opens the menu in the form shown.
    QToolButton *menuButton() const;
    QMenu *menu() const { return m_menu; }
    // The icon's colour: brand while the set is shown in a language.
    bool iconIsBrand() const;
    bool showsLoader() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void fillMenu();
    void tapToggle();

    ReviewSet m_set;
    QPointer<ReviewTranslator> m_translator;
    bool m_practiceOnly;
    QToolButton *m_single;
    QToolButton *m_toggle;
    QToolButton *m_chevron;
    QMenu *m_menu;
    PelkoLoader *m_loader;
};

class ReviewTranslateStatus : public QWidget
{
    Q_OBJECT
public:
    ReviewTranslateStatus(const ReviewSet &set, ReviewTranslator &translator, QWidget *parent = nullptr);

    void setSet(const ReviewSet &set);
    // The running text or the error; empty when nothing shows.
    QString text() const;
    bool showsLoader() const;
    bool showsError() const;

private:
    void refresh();

    ReviewSet m_set;
    QPointer<ReviewTranslator> m_translator;
    PelkoLoader *m_loader;
    QLabel *m_running;
    QLabel *m_error;
};

} // namespace pelko
