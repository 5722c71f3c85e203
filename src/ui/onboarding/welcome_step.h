#pragma once
// The first screen of the onboarding: a large greeting that cycles through the greetings of the twelve interface
// languages, one line on what Pelko does, a menu that switches the interface language at once, and "Next".
//
// The greeting starts from the user's own language on every appearance and after every language switch, stays
// 2.6 s on it and 1.7 s on each other one, in the languages' order, waiting on the Clock's continuous time. Each
// change blurs the old greeting out as it shrinks a little and brings the new one in out of a blur as it grows.
// Under reduce motion the own greeting stays. Its accessible name is always the own greeting.
#include "core/app_language.h"
#include "core/cancel_token.h"

#include <QCoroTask>
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QHBoxLayout;
class QSpacerItem;
class QVBoxLayout;

namespace pelko {

class Clock;
class SpringAnimation;
class StyledButton;

class HelloCycler : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kOwnMilliseconds = 2600;
    static constexpr int kOtherMilliseconds = 1700;
    // The greeting shrinks to this share of its size at most to fit on one line.
    static constexpr qreal kMinimumScale = 0.5;

    static QString greeting(AppLanguage language);

    HelloCycler(AppLanguage current, qreal size, Clock *clock = nullptr, QWidget *parent = nullptr);
    ~HelloCycler() override;

    AppLanguage current() const { return m_current; }
    // A new interface language: the cycle starts again from its greeting.
    void setCurrent(AppLanguage current);
    void setSize(qreal size);
    qreal size() const { return m_size; }
    // The language whose greeting is on screen.
    AppLanguage shown() const { return m_shown.value_or(m_current); }
    bool isCycling() const { return m_running; }
    void setReduceMotion(bool reduceMotion);
    // The point size the greeting is drawn at in `width`: `size`, smaller down to half to fit.
    qreal fittedSize(qreal width) const;

Q_SIGNALS:
    void shownChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restart();
    void stop();
    QCoro::Task<> run(CancelToken token);
    void setShown(AppLanguage language, bool animated);
    QImage greetingImage(AppLanguage language, qreal blur) const;
    void paintGreeting(QPainter &painter, AppLanguage language, qreal opacity, qreal blur, qreal scale);

    AppLanguage m_current;
    qreal m_size;
    Clock *m_clock;
    bool m_reduceMotion = false;
    bool m_running = false;
    std::optional<AppLanguage> m_shown;
    std::optional<AppLanguage> m_leaving;
    qreal m_progress = 1;
    CancelToken m_token;
    SpringAnimation *m_animation;
};

class LanguageMenu : public QWidget
{
    Q_OBJECT
public:
    explicit LanguageMenu(AppLanguage lang, QWidget *parent = nullptr);

    AppLanguage lang() const { return m_lang; }
    void setLang(AppLanguage lang);
    // The item of `language` was chosen: another language is applied live, the one in effect changes nothing.
    void choose(AppLanguage language);
    // The menu as it opens now: twelve items in the languages' order, the one in effect checked.
    QMenu *buildMenu();
    StyledButton *button() const { return m_button; }

private:
    void refresh();

    AppLanguage m_lang;
    StyledButton *m_button;
    QLabel *m_name;
};

class WelcomeStep : public QWidget
{
    Q_OBJECT
public:
    // The sizes of the compact layout (below 600 points) and of the wide one.
    struct Metrics {
        qreal greetingSize;
        int greetingHeight;
        qreal taglineSize;
        int menuGap;
        int buttonHeight;
        int bottomGap;
    };
    static Metrics metrics(bool compact);
    static constexpr int kTopBlock = 40;
    static constexpr int kTaglineMaxWidth = 440;
    static constexpr int kButtonMaxWidth = 420;

    WelcomeStep(AppLanguage lang, bool compact, std::function<void()> onNext, Clock *clock = nullptr,
                QWidget *parent = nullptr);

    AppLanguage lang() const { return m_lang; }
    // The flow's language changed: texts follow at once, and the greeting starts its cycle again.
    void setLang(AppLanguage lang);
    bool compact() const { return m_compact; }
    void setCompact(bool compact);

    HelloCycler *cycler() const { return m_cycler; }
    LanguageMenu *languageMenu() const { return m_menu; }
    QLabel *tagline() const { return m_tagline; }
    StyledButton *nextButton() const { return m_next; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyMetrics();
    void refreshTexts();

    AppLanguage m_lang;
    bool m_compact;
    std::function<void()> m_onNext;
    QHBoxLayout *m_taglineRow;
    QHBoxLayout *m_buttonRow;
    QSpacerItem *m_menuGap;
    QSpacerItem *m_bottomGap;
    HelloCycler *m_cycler;
    QLabel *m_tagline;
    LanguageMenu *m_menu;
    StyledButton *m_next;
};

} // namespace pelko
