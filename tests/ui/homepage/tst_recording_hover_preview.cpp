// The hover preview of a library card on the manual clock: the 0.9-second wait and everything that cancels it,
// what closes the popover, where it opens, what the preview card lists, and the two hover buttons in both sizes,
// with pictures of the preview card and the buttons.
#include "core/calendar.h"
#include "core/date_formatters.h"
#include "home_library_fixture.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/homepage/recording_hover_preview.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/styled_button.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

using namespace pelko;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tst_recording_hover_preview_detail {

void hover(QWidget *widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), widget->mapTo(widget->window(), QPointF(5, 5)), widget->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

// A card-sized widget in a window, watched by a preview.
struct Card {
    QWidget window;
    QWidget *card;
    RecordingHoverPreview *preview;
    bool enabled = true;

    explicit Card(MeetingProject *project)
    {
        auto *layout = new QHBoxLayout(&window);
        card = new QWidget(&window);
        card->setFixedSize(300, 140);
        layout->addWidget(card);
        preview = new RecordingHoverPreview(card, project, [this] { return enabled; });
        window.move(20, 20);
        window.show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(&window)); }();
    }
};

MeetingSummary fullSummary()
{
    return home_test::Library::summary(u"  We derived the chain rule and tried it on three functions.\n"_s,
                                       {u"Limits"_s, QString(), u"Derivatives"_s, u"Chain rule"_s, QString(),
                                        u"Examples"_s, u"Homework"_s},
                                       {u"Read chapter 3"_s, u"Exercise 3.1"_s, u"Exercise 3.2"_s, u"Quiz"_s,
                                        u"Office hours"_s});
}

} // namespace tst_recording_hover_preview_detail

class RecordingHoverPreviewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restingOpensAfterTheWait()
    {
        namespace d = tst_recording_hover_preview_detail;
        home_test::Library library;
        d::Card card(library.recording(u"Calculus"_s, d::fullSummary()));

        // Leaving after half the wait shows nothing; a new entry waits the whole 0.9 s again.
        d::hover(card.card, true);
        QVERIFY(card.preview->waiting());
        library.clock->advance(500ms);
        d::hover(card.card, false);
        QVERIFY(!card.preview->waiting());
        library.clock->advance(2s);
        QVERIFY(!card.preview->shown());
        d::hover(card.card, true);
        library.clock->advance(899ms);
        QVERIFY(!card.preview->shown());
        library.clock->advance(1ms);
        QVERIFY(card.preview->shown());

        // A frameless tool-tip window beside the card that takes no focus and lets clicks through.
        QWidget *popover = card.preview->popover();
        QVERIFY(popover && popover->isVisible());
        QCOMPARE(popover->windowType(), Qt::ToolTip);
        QVERIFY(popover->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(popover->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(popover->windowFlags() & Qt::WindowTransparentForInput);
        QVERIFY(popover->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(!popover->isActiveWindow());
        QCOMPARE(popover->width(), RecordingPreviewCard::kWidth);

        // Leaving the card closes it.
        d::hover(card.card, false);
        QVERIFY(!card.preview->shown());
        QVERIFY(!card.preview->popover());
    }

    void closesAtAnyPress()
    {
        namespace d = tst_recording_hover_preview_detail;
        home_test::Library library;
        d::Card card(library.recording(u"Calculus"_s, d::fullSummary()));
        QWidget elsewhere;
        elsewhere.resize(100, 100);
        elsewhere.show();
        d::hover(card.card, true);
        library.clock->advance(RecordingHoverPreview::kWait);
        QVERIFY(card.preview->shown());
        QTest::mousePress(&elsewhere, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!card.preview->shown());
        QTest::mouseRelease(&elsewhere, Qt::LeftButton, {}, QPoint(10, 10));

        // A press on the card itself counts too; the next rest opens it again.
        d::hover(card.card, false);
        d::hover(card.card, true);
        library.clock->advance(RecordingHoverPreview::kWait);
        QVERIFY(card.preview->shown());
        QTest::mousePress(card.card, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!card.preview->shown());
        QTest::mouseRelease(card.card, Qt::LeftButton, {}, QPoint(10, 10));
    }

    void neverOpens_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("no summary") << u"no summary"_s;
        QTest::newRow("summary that does not decode") << u"undecodable"_s;
        QTest::newRow("not enabled") << u"disabled"_s;
        QTest::newRow("card hidden during the wait") << u"hidden"_s;
        QTest::newRow("card gone during the wait") << u"deleted"_s;
        QTest::newRow("a menu opened during the wait") << u"menu"_s;
    }
    void neverOpens()
    {
        namespace d = tst_recording_hover_preview_detail;
        QFETCH(QString, why);
        home_test::Library library;
        MeetingProject *project = library.recording(u"Calculus"_s, why == u"no summary" ? std::nullopt
                                                                                        : std::optional(d::fullSummary()));
        if (why == u"undecodable")
            project->setSummaryData(QByteArray("{\"overview\": 12"));
        d::Card card(project);
        card.enabled = why != u"disabled";
        d::hover(card.card, true);
        if (why == u"hidden")
            card.card->hide();
        if (why == u"deleted") {
            delete card.card;
            library.clock->advance(1min);
            QCOMPARE(library.clock->pendingCalls(), 0);
            return;
        }
        // The card's context menu, opened by a right click while the pointer rests on the card.
        QMenu menu;
        if (why == u"menu") {
            menu.addAction(u"Rename"_s);
            menu.popup(card.card->mapToGlobal(QPoint(10, 10)));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
        }
        library.clock->advance(1min);
        QVERIFY(!card.preview->shown());
        QVERIFY(!card.preview->waiting());
        menu.close();
    }

    void placement_data()
    {
        QTest::addColumn<QRect>("cardRect");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1200, 800);
        QTest::newRow("room on the right") << QRect(100, 300, 300, 140) << QPoint(408, 220);
        QTest::newRow("no room on the right") << QRect(800, 300, 300, 140) << QPoint(800 - 8 - 320, 220);
        QTest::newRow("kept on screen at the top") << QRect(100, 10, 300, 40) << QPoint(408, 0);
        QTest::newRow("kept on screen at the bottom") << QRect(100, 760, 300, 40) << QPoint(408, 800 - 300);
    }
    void placement()
    {
        QFETCH(QRect, cardRect);
        QFETCH(QPoint, expected);
        QCOMPARE(RecordingHoverPreview::placement(cardRect, QSize(320, 300), QRect(0, 0, 1200, 800)), expected);
    }

    void previewContent_data()
    {
        QTest::addColumn<QString>("overview");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("shownOverview");
        QTest::addColumn<QStringList>("shownTopics");
        QTest::addColumn<QStringList>("shownToDos");
        QTest::addColumn<QString>("length");
        const MeetingSummary full = tst_recording_hover_preview_detail::fullSummary();
        QStringList sections;
        for (const TopicSection &section : full.sections)
            sections.append(section.title);
        QStringList tasks;
        for (const ActionItem &item : full.actionItems)
            tasks.append(item.task);
        QTest::newRow("seven sections, five tasks") << full.overview << sections << tasks << 300.0
                                                    << u"We derived the chain rule and tried it on three functions."_s
                                                    << QStringList{u"Limits"_s, u"Derivatives"_s, u"Chain rule"_s,
                                                                   u"Examples"_s}
                                                    << QStringList{u"Read chapter 3"_s, u"Exercise 3.1"_s,
                                                                   u"Exercise 3.2"_s}
                                                    << u"5 min"_s;
        QTest::newRow("white-space overview, nothing else, no length")
            << u"  \n\t \n "_s << QStringList() << QStringList() << 0.0 << QString() << QStringList() << QStringList()
            << QString();
        QTest::newRow("one of each") << u"x"_s << QStringList{u"A"_s} << QStringList{u"T"_s} << 61.0 << u"x"_s
                                     << QStringList{u"A"_s} << QStringList{u"T"_s} << u"1 min"_s;
    }
    void previewContent()
    {
        QFETCH(QString, overview);
        QFETCH(QStringList, sections);
        QFETCH(QStringList, tasks);
        QFETCH(double, duration);
        QFETCH(QString, shownOverview);
        QFETCH(QStringList, shownTopics);
        QFETCH(QStringList, shownToDos);
        QFETCH(QString, length);
        home_test::Library library;
        MeetingProject *project = library.recording(u"Calculus <b>I</b>"_s,
                                                    home_test::Library::summary(overview, sections, tasks), {}, duration);
        RecordingPreviewCard card(*project);
        QCOMPARE(card.title(), u"Calculus <b>I</b>"_s);
        const QString date = dateTimeLine(project->createdAt(), library.clock->now(), Calendar::current());
        QCOMPARE(card.meta(), length.isEmpty() ? date : date + u" · "_s + length);
        QCOMPARE(card.overview(), shownOverview);
        QCOMPARE(card.topics(), shownTopics);
        QCOMPARE(card.toDos(), shownToDos);
    }

    void hoverActions_data()
    {
        QTest::addColumn<bool>("small");
        QTest::addColumn<QSize>("buttonSize");
        QTest::addColumn<int>("chatIconPixels");
        QTest::addColumn<int>("notesIconPixels");
        QTest::newRow("small") << true << QSize(24, 24) << 11 << 12;
        QTest::newRow("normal") << false << QSize(34, 32) << 13 << 14;
    }
    void hoverActions()
    {
        QFETCH(bool, small);
        QFETCH(QSize, buttonSize);
        QFETCH(int, chatIconPixels);
        QFETCH(int, notesIconPixels);
        home_test::Library library;
        QList<ChatPanelState::Mode> opened;
        RecordingCardHoverActions actions(small, [&](ChatPanelState::Mode mode) { opened.append(mode); });
        actions.show();
        QVERIFY(QTest::qWaitForWindowExposed(&actions));
        QCOMPARE(actions.chatButton()->size(), buttonSize);
        QCOMPARE(actions.notesButton()->size(), buttonSize);
        QCOMPARE(actions.chatButton()->labelFont().pixelSize(), chatIconPixels);
        QCOMPARE(actions.notesButton()->labelFont().pixelSize(), notesIconPixels);
        QCOMPARE(actions.chatButton()->toolTip(), u"Open and ask AI Chat"_s);
        QCOMPARE(actions.notesButton()->accessibleName(), u"Open and take notes"_s);
        QTest::mouseClick(actions.notesButton(), Qt::LeftButton, {}, actions.notesButton()->rect().center());
        QTest::mouseClick(actions.chatButton(), Qt::LeftButton, {}, actions.chatButton()->rect().center());
        QCOMPARE(opened, (QList<ChatPanelState::Mode>{ChatPanelState::Mode::notes, ChatPanelState::Mode::chat}));
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        namespace d = tst_recording_hover_preview_detail;
        home_test::Library library;
        kit_test::RowLook look;
        QFETCH(bool, chinese);
        const MeetingSummary summary = chinese
            ? home_test::Library::summary(u"本节课推导了链式法则，并用三个函数做了练习。老师强调了复合函数求导时先外后内的顺序。"_s,
                                          {u"极限回顾"_s, QString(), u"导数的定义"_s, u"链式法则"_s, u"例题"_s, u"作业"_s},
                                          {u"阅读第三章"_s, u"完成习题 3.1"_s, u"完成习题 3.2"_s, u"小测"_s})
            : d::fullSummary();
        MeetingProject *project = library.recording(chinese ? u"微积分 第五讲：链式法则与复合函数的导数"_s
                                                            : u"Calculus lecture 5: the chain rule and derivatives of composite functions"_s,
                                                    summary, {}, 3125);
        d::Card card(project);
        d::hover(card.card, true);
        library.clock->advance(RecordingHoverPreview::kWait);
        QVERIFY(card.preview->shown());
        QVERIFY(!test::saveWidgetPng(card.preview->popover(), u"home-preview-card-"_s + look.suffix()).isEmpty());

        QWidget buttons;
        buttons.setAutoFillBackground(true);
        auto *layout = new QHBoxLayout(&buttons);
        layout->addWidget(new RecordingCardHoverActions(false, {}));
        layout->addWidget(new RecordingCardHoverActions(true, {}));
        buttons.show();
        QVERIFY(QTest::qWaitForWindowExposed(&buttons));
        QVERIFY(!test::saveWidgetPng(&buttons, u"home-hover-buttons-"_s + look.suffix()).isEmpty());
    }
};

PELKO_TEST(RecordingHoverPreviewTest)
#include "tst_recording_hover_preview.moc"
