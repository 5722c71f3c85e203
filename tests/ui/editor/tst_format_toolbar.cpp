/*
 * Tests the formatting toolbar as a widget on its own, backed by a FormatToolbarModel and without
 * an editor. Each test builds a model, passes its address to a toolbar, then drives one side and
 * reads the other: clicked chips change the model or reach its perform callback, and values set on
 * the model open panels and the answer box. Chips are looked up by their Chinese tooltips, so the
 * language is set before each test. The picture test saves PNGs for a set of looks and languages
 * and checks that they load.
 */
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "core/app_language.h"
#include "ui/editor/format_toolbar.h"
#include "ui/editor/toolbar_chip.h"
#include "ui/editor/toolbar_inline_ask.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_colors.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {
namespace format_toolbar_test {

enum class Host { summary, notes, transcript };

// Summary has formatting on and inline off, notes has both on, transcript has both off. Without
// formatting the bar is left with the Ask and Copy chips.
void configure(FormatToolbarModel &model, Host host)
{
    model.setFormatting(host != Host::transcript);
    model.setInline(host == Host::notes);
}

// The bar's items by what they are: chips by tooltip, dividers as "|".
QStringList itemNames(const FormatToolbar &toolbar)
{
    QStringList names;
    // Keeps the order of barItems(), so comparing the result checks the order of the chips as well
    // as their presence.
    for (QWidget *item : toolbar.barItems())
        names.append(item->objectName() == u"divider"_s ? u"|"_s : item->toolTip());
    return names;
}

// A ground in the look's window colour, so that transparent parts of the toolbar show a realistic
// background in the pictures.
class Backdrop : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), themeWindowBackground().color());
    }
};

} // namespace format_toolbar_test

// Q_OBJECT in a .cpp file needs the .moc include at the end. Qt Test runs the private slots and
// feeds each one from the slot of the same name ending in _data.
class FormatToolbarTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { AppLanguage::applyLive(AppLanguage::zhHans); }
    void cleanup()
    {
        // pictures() changes both the look and the language, and both outlast the test that set
        // them.
        kit_test::useLook(u"light"_s);
        AppLanguage::applyLive(AppLanguage::zhHans);
    }

    void chipsPerHost_data()
    {
        QTest::addColumn<int>("host");
        QTest::addColumn<QStringList>("items");
        // Expected width of the item at index 2, which is the bold chip; 0 stands for a bar
        // without one.
        QTest::addColumn<int>("formatWidth");
        QTest::newRow("summary") << int(format_toolbar_test::Host::summary)
                                 << QStringList{u"就选中的内容问 AI Chat"_s, u"|"_s, u"粗体（Ctrl+B）"_s, u"斜体（Ctrl+I）"_s, u"删除线（Ctrl+Shift+X）"_s, u"|"_s,
                                                u"段落样式：标题、章节、正文、列表、引用……"_s, u"增大字号"_s, u"减小字号"_s, u"|"_s, u"复制（保留格式）"_s, u"更多"_s}
                                 << 30;
        QTest::newRow("notes") << int(format_toolbar_test::Host::notes)
                               << QStringList{u"就选中的内容问 AI Chat"_s, u"|"_s, u"粗体（Ctrl+B）"_s, u"斜体（Ctrl+I）"_s, u"删除线（Ctrl+Shift+X）"_s, u"|"_s,
                                              u"增大字号"_s, u"减小字号"_s}
                               << 26;
        QTest::newRow("transcript") << int(format_toolbar_test::Host::transcript)
                                    << QStringList{u"就选中的内容问 AI Chat"_s, u"复制（保留格式）"_s} << 0;
    }
    void chipsPerHost()
    {
        QFETCH(int, host);
        QFETCH(QStringList, items);
        QFETCH(int, formatWidth);
        FormatToolbarModel model;
        format_toolbar_test::configure(model, format_toolbar_test::Host(host));
        FormatToolbar toolbar(&model);
        toolbar.resize(toolbar.sizeHint());
        QCOMPARE(format_toolbar_test::itemNames(toolbar), items);
        // The transcript bar has two items, so at(2) would be out of range there.
        if (formatWidth > 0)
            QCOMPARE(toolbar.barItems().at(2)->width(), formatWidth);
        QCOMPARE(toolbar.bar()->height(), 42);
        // Answers are measured against model.barWidth(), so a value that differs from the real bar
        // would give wrong heights.
        QCOMPARE(model.barWidth(), qreal(toolbar.bar()->width()));
        QCOMPARE(toolbar.bar()->isClear(), host == int(format_toolbar_test::Host::notes));
    }

    // One long session in which later steps depend on earlier ones: the question typed before
    // Escape is the one that Return sends at the end.
    void chipsDriveTheModel()
    {
        using Panel = FormatToolbarModel::Panel;
        FormatToolbarModel model;
        QList<FormatAction> actions;
        // Records actions in the order they are performed, so a missing, extra or swapped one
        // fails the comparisons.
        model.perform = [&](const FormatAction &action) { actions.append(action); };
        model.setKind(DocBlockKind::h2);
        FormatToolbar toolbar(&model);
        toolbar.resize(400, 500);
        toolbar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
        // Scans the bar again on each call, because a tooltip can change: after a copy the chip
        // answers to 已复制. Returns null when no tooltip matches.
        const auto chip = [&](const QString &help) {
            for (QWidget *item : toolbar.barItems()) {
                if (item->toolTip() == help)
                    return static_cast<StyledButton *>(item);
            }
            return static_cast<StyledButton *>(nullptr);
        };
        chip(u"粗体（Ctrl+B）"_s)->click();
        chip(u"减小字号"_s)->click();
        chip(u"复制（保留格式）"_s)->click();
        QVERIFY(model.copied());
        QCOMPARE(chip(u"已复制"_s) != nullptr, true);
        // A click while the chip still reports the copy performs nothing, which is why the
        // expected list holds a single copy.
        chip(u"已复制"_s)->click();
        QCOMPARE(actions, (QList<FormatAction>{FormatAction::plain(FormatAction::Type::bold), FormatAction::fontStep(-2),
                                               FormatAction::plain(FormatAction::Type::copy)}));

        // The styles list: h2 carries the tick, h4, h5 and numbered lists have no row, a row turns and dismisses.
        actions.clear();
        chip(u"段落样式：标题、章节、正文、列表、引用……"_s)->click();
        QCOMPARE(model.panel(), Panel::styles);
        QVERIFY(toolbar.stylesPanel());
        // The list lines up with the chip that opened it.
        QCOMPARE(model.stylesX(), qreal(chip(u"段落样式：标题、章节、正文、列表、引用……"_s)->x()));
        const QList<StyleRow *> rows = toolbar.stylesPanel()->findChildren<StyleRow *>();
        QStringList kinds;
        for (StyleRow *row : rows) {
            kinds.append(row->kind().toRaw());
            QCOMPARE(row->isCurrent(), row->kind() == DocBlockKind::h2);
        }
        QCOMPARE(kinds, (QStringList{u"h1"_s, u"h2"_s, u"h3"_s, u"text"_s, u"h6"_s, u"header"_s, u"footer"_s, u"bullet"_s,
                                     u"todo"_s, u"quote"_s, u"code"_s}));
        // Size labels are static and also cover kinds without a row, such as h4 and numbered.
        QCOMPARE(StyleRow::styleSizeLabel(DocBlockKind::h4), 17);
        QCOMPARE(StyleRow::styleSizeLabel(DocBlockKind::numbered), 16);
        QCOMPARE(StyleRow::styleSizeLabel(DocBlockKind::code), 14);
        QCOMPARE(StyleRow::styleSizeLabel(DocBlockKind::footer), 12);
        // Index 7 is bullet, counting h1 as 0. The one click gives two actions, and the block must
        // be turned before the dismissal.
        rows.at(7)->click();
        QCOMPARE(actions, (QList<FormatAction>{FormatAction::turnInto(DocBlockKind::bullet),
                                               FormatAction::plain(FormatAction::Type::dismiss)}));

        // Ask AI replaces the styles list; the field takes the focus; Escape closes the panel, the bar stays.
        chip(u"就选中的内容问 AI Chat"_s)->click();
        QCOMPARE(model.panel(), Panel::ask);
        QVERIFY(toolbar.askPanel());
        QVERIFY(!toolbar.stylesPanel());
        QCOMPARE(toolbar.askPanel()->width(), toolbar.bar()->width());
        QTRY_VERIFY(toolbar.questionFocused());
        // The panel comes in as a picture, then stands in its place under the bar.
        QTRY_COMPARE(toolbar.askPanel()->pos(), QPoint(0, toolbar.bar()->geometry().bottom() + 1 + 6));
        QVERIFY(!toolbar.sendButton()->isEnabled());
        // Blank text is not a question: two spaces leave the button disabled, and "why" typed
        // after them enables it.
        QTest::keyClicks(toolbar.questionField(), u"  "_s);
        QVERIFY(!toolbar.sendButton()->isEnabled());
        QTest::keyClicks(toolbar.questionField(), u"why"_s);
        QVERIFY(toolbar.sendButton()->isEnabled());
        // Escape closes the panel but keeps the draft, which the Return step below relies on.
        QTest::keyClick(toolbar.questionField(), Qt::Key_Escape);
        QCOMPARE(model.panel(), Panel::none);
        QVERIFY(!toolbar.askPanel());
        QVERIFY(toolbar.bar()->isVisible());

        // Return sends the trimmed question to the chat and closes the panel.
        actions.clear();
        model.togglePanel(Panel::ask);
        // Nothing was typed since reopening, so the field still holds two spaces and "why".
        QTest::keyClick(toolbar.questionField(), Qt::Key_Return);
        QCOMPARE(actions, (QList<FormatAction>{FormatAction::askAI(u"why"_s)}));
        QCOMPARE(model.panel(), Panel::none);
        // The field can be read while its panel is closed. Sending empties it, unlike Escape.
        QCOMPARE(toolbar.questionField()->toPlainText(), QString());
    }

    void inlineAnswerBox_data()
    {
        QTest::addColumn<qreal>("answerHeight");
        QTest::addColumn<int>("boxHeight");
        QTest::addColumn<bool>("scrolls");
        // The box follows the answer's height between 20 and 200: 8 is raised to 20, 150 passes
        // unchanged, and 400 is cut to 200, where scrolling is allowed.
        QTest::newRow("short") << qreal(8) << 20 << false;
        QTest::newRow("150 points") << qreal(150) << 150 << false;
        QTest::newRow("400 points") << qreal(400) << 200 << true;
    }
    void inlineAnswerBox()
    {
        QFETCH(qreal, answerHeight);
        QFETCH(int, boxHeight);
        QFETCH(bool, scrolls);
        FormatToolbarModel model;
        format_toolbar_test::configure(model, format_toolbar_test::Host::notes);
        FormatToolbar toolbar(&model);
        model.setAskOpen(true);
        model.setAsked(u"What is it?"_s);
        QVERIFY(toolbar.askPanel());
        QVERIFY(!toolbar.answerBox()); // waiting
        // The height goes in ahead of the text, so it is already in the model when the answer
        // makes the box appear.
        model.setAnswerHeight(answerHeight);
        model.setAnswer(QString(u"An answer line. "_s).repeated(int(answerHeight)));
        QVERIFY(toolbar.answerBox());
        QCOMPARE(toolbar.answerBox()->height(), boxHeight);
        QCOMPARE(toolbar.answerBox()->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, scrolls);
    }

    void panelAboveHugsTheBottom()
    {
        FormatToolbarModel model;
        FormatToolbar toolbar(&model);
        model.setPanelAbove(true);
        model.setPanel(FormatToolbarModel::Panel::styles);
        // Taller than the content, to tell bottom alignment from top alignment: the bar must end
        // at 699, and the panel must start at 700 less the hinted height.
        toolbar.resize(500, 700);
        toolbar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toolbar));
        QCOMPARE(toolbar.bar()->geometry().bottom(), toolbar.height() - 1);
        QVERIFY(toolbar.stylesPanel()->geometry().bottom() < toolbar.bar()->y());
        QCOMPARE(toolbar.stylesPanel()->y(), toolbar.height() - toolbar.sizeHint().height());
    }

    void pictures_data() { kit_test::addLookAndLanguageRows(); }
    void pictures()
    {
        using Panel = FormatToolbarModel::Panel;
        using Host = format_toolbar_test::Host;
        QFETCH(QString, look);
        QFETCH(bool, chinese);
        kit_test::useLook(look);
        AppLanguage::applyLive(chinese ? AppLanguage::zhHans : AppLanguage::en);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        for (const auto &[host, name] : {std::pair{Host::summary, u"summary"_s}, std::pair{Host::notes, u"notes"_s},
                                         std::pair{Host::transcript, u"transcript"_s}}) {
            // Gives seven pictures per row: three for summary and two each for notes and
            // transcript, whose bars have no paragraph style chip.
            for (const Panel panel : {Panel::none, Panel::ask, Panel::styles}) {
                if (panel == Panel::styles && host != Host::summary)
                    continue;
                format_toolbar_test::Backdrop backdrop;
                FormatToolbarModel model;
                format_toolbar_test::configure(model, host);
                model.setBold(true);
                model.setKind(DocBlockKind::h2);
                auto *toolbar = new FormatToolbar(&model, &backdrop);
                model.setPanel(panel);
                QString suffix = panel == Panel::ask ? u"-ask"_s : panel == Panel::styles ? u"-styles"_s : QString();
                if (panel == Panel::ask && host == Host::notes) {
                    model.setAsked(chinese ? u"这一段讲了什么？"_s : u"What does this part say?"_s);
                    const QString answer = chinese ? u"这一段说明了**季度目标**：先完成用户访谈，再决定发布日期。"_s
                                                   : u"It sets out the **quarter's goals**: interview users first, then fix the release date."_s;
                    // The box takes its height from the model, so the answer is measured here at
                    // the bar's width.
                    model.setAnswerHeight(ToolbarInlineAsk::answerHeight(answer, model.barWidth()));
                    model.setAnswer(answer);
                    suffix += u"-answer"_s;
                }
                toolbar->move(24, 20);
                // Sized after the panel and the answer are set, because the hint depends on them.
                // The backdrop then leaves 20 above and 24 on the other sides.
                toolbar->resize(toolbar->sizeHint());
                backdrop.resize(toolbar->width() + 48, toolbar->height() + 44);
                const QString path = test::saveWidgetPng(&backdrop, u"format-toolbar-"_s + name + suffix + u"-"_s + tag);
                // QImage is null when the file is missing or cannot be decoded; the pixels are not
                // compared with anything.
                QVERIFY(!QImage(path).isNull());
            }
        }
    }
};

PELKO_TEST(FormatToolbarTest)

} // namespace pelko

#include "tst_format_toolbar.moc"
