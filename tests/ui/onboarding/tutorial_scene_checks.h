#pragma once
// What the tests of the tutorial's scenes share: the targets and hints a beat declares, and the rows of their
// pictures (light and dark, English and Chinese, the default theme and one other).
#include "core/clock.h"
#include "core/date.h"
#include "onboarding/onboarding_state.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_store.h"
#include "ui/onboarding/onboarding_tutorial.h"
#include "ui/onboarding/tutorial_node.h"
#include "ui/onboarding/tutorial_stage.h"

#include <QGraphicsView>
#include <QStringList>
#include <QTest>
#include <memory>

namespace pelko::tutorial_test {

// The ids of the nodes that take a click, in order.
inline QStringList targetIds(const TutorialNodes &nodes)
{
    QStringList ids;
    for (const TutorialNode &node : nodes) {
        if (node.target)
            ids.append(node.id);
    }
    return ids;
}

// The ids that carry a tap hint (the hint's id without ".hint"), in order.
inline QStringList hintOwners(const TutorialNodes &nodes)
{
    QStringList owners;
    for (const TutorialNode &node : nodes) {
        if (node.id.endsWith(QStringLiteral(".hint")))
            owners.append(node.id.chopped(5));
    }
    return owners;
}

// The rows of kit_test::addLookAndLanguageRows(), each with the default theme and with `theme` (column "theme").
inline void addLookLanguageAndThemeRows(const QString &theme)
{
    QTest::addColumn<QString>("look");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("theme");
    for (const QString &look : {QStringLiteral("light"), QStringLiteral("dark")}) {
        for (bool chinese : {false, true}) {
            for (const QString &each : {QStringLiteral("default"), theme}) {
                const QString name = look + (chinese ? QStringLiteral("-zh-") : QStringLiteral("-en-")) + each;
                QTest::newRow(qPrintable(name)) << look << chinese << each;
            }
        }
    }
}

// A player on a manual clock, over an onboarding state of its own that holds its position.
struct TutorialPlayerFixture {
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<OnboardingState> state;

    void start()
    {
        clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        state = std::make_unique<OnboardingState>(QStringList());
    }
    void stop()
    {
        state.reset();
        Clock::setShared(nullptr);
    }
    // A wide player at `cursor`, shown and playing.
    std::unique_ptr<OnboardingTutorial> makePlayer(TutorialCursor cursor)
    {
        state->setTutorial(cursor);
        auto player = std::make_unique<OnboardingTutorial>(false, *state, [] {}, [] {}, [] {});
        player->setSceneActive(true);
        player->resize(760, 760);
        player->show();
        return player;
    }
    // A click at a point of the 720 × 490 canvas.
    static void click(OnboardingTutorial &player, const QPointF &canvas)
    {
        auto *viewport = player.stage()->findChild<QGraphicsView *>()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, player.stage()->mapFromCanvas(canvas).toPoint());
        QTest::qWait(20);
    }
};

// The look, language and theme of the current row of addLookLanguageAndThemeRows(), applied while it lives.
class RowLookAndTheme : public kit_test::RowLook
{
public:
    RowLookAndTheme()
    {
        QFETCH(QString, theme);
        if (theme != QStringLiteral("default"))
            ThemeStore::shared().applyRemote(theme, Date::now());
        m_suffix = suffix() + u'-' + theme;
    }
    ~RowLookAndTheme() { ThemeStore::shared().resetToDefault(); }
    Q_DISABLE_COPY_MOVE(RowLookAndTheme)

    // "light-en-default", "dark-zh-Titanium", ...
    const QString &fullSuffix() const { return m_suffix; }

private:
    QString m_suffix;
};

} // namespace pelko::tutorial_test
