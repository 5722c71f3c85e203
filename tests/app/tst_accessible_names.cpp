// What a screen reader hears of the main window: every control a user can press on each page — the sidebar's
// rows, the toolbar's buttons, the page's own buttons, the chat panel's, the find bar a search on a recording's page
// opens — has a name. A button drawn as an icon alone
// has no text for the accessible name to fall back on, so it must be given one.
#include "app/toolbar_search.h"
#include "scene_fixture.h"
#include "support/test_registry.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QLineEdit>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko::tst_accessible_names_detail {

// The name assistive technology reads for `widget`.
QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(widget);
    return interface ? interface->text(QAccessible::Name).trimmed() : QString();
}

// The visible, enabled buttons of the window without a name, described by their class, object name and tooltip.
QStringList unnamedButtons(QWidget *root)
{
    QStringList unnamed;
    const QList<QAbstractButton *> buttons = root->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (!button->isVisibleTo(root) || !button->isEnabled() || button->window() != root->window())
            continue;
        if (accessibleName(button).isEmpty())
            unnamed.append(u"%1 \"%2\" (tooltip \"%3\") in %4"_s.arg(
                QString::fromLatin1(button->metaObject()->className()), button->objectName(), button->toolTip(),
                button->parentWidget() ? QString::fromLatin1(button->parentWidget()->metaObject()->className())
                                       : QString()));
    }
    return unnamed;
}

} // namespace pelko::tst_accessible_names_detail

class AccessibleNamesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyButtonHasAName_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("chatOpen");
        // Typed into the toolbar's search field once the page is shown.
        QTest::addColumn<QString>("search");
        for (const char *page : {"today", "home", "events", "review", "settings", "upload", "detail"})
            QTest::newRow(page) << QString::fromLatin1(page) << false << QString();
        QTest::newRow("detail, chat open") << u"detail"_s << true << QString();
        QTest::newRow("detail, searching") << u"detail"_s << false << u"release"_s;
    }

    void everyButtonHasAName()
    {
        using namespace pelko;
        QFETCH(QString, page);
        QFETCH(bool, chatOpen);
        QFETCH(QString, search);
        test::Scene scene;
        scene.setUp();
        // A recording with a summary, so the library's cards and the recording's page have their buttons.
        MeetingProject *project = scene.summarizedProject();
        const std::pair<QString, Route> routes[]{{u"today"_s, Route::today()},     {u"home"_s, Route::home()},
                                                 {u"events"_s, Route::events()},   {u"review"_s, Route::review()},
                                                 {u"settings"_s, Route::settings()}, {u"upload"_s, Route::upload()},
                                                 {u"detail"_s, Route::detail(project->id())}};
        for (const auto &[name, route] : routes) {
            if (name == page)
                scene.router->navigate(route);
        }
        ChatPanelState::shared().setOpen(chatOpen);
        scene.settle(1.0);
        if (!search.isEmpty()) {
            auto *field = scene.root->findChild<ToolbarSearch *>();
            QVERIFY(field && field->isVisible());
            QTest::keyClicks(field->field(), search);
            scene.settle(1.0);
        }
        const QStringList unnamed = tst_accessible_names_detail::unnamedButtons(scene.root.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(u"buttons without an accessible name:\n  "_s + unnamed.join(u"\n  "_s)));
    }
};

PELKO_TEST(AccessibleNamesTest)
#include "tst_accessible_names.moc"
