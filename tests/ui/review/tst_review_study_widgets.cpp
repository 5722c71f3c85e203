// The study widgets the review area shares: the wrapping chip layout (measured, placed and drawn at three widths),
// the study page frame that scrolls alone but hands scrolling to a review page around it, the cram point kinds and
// the error line, which shows server text as it is.
#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "support/test_registry.h"
#include "support/widget_snapshot.h"
#include "ui/kit/app_font.h"
#include "ui/kit/dynamic_color.h"
#include "ui/kit/kit_looks.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/cram_point_kind.h"
#include "ui/review/review_error_text.h"
#include "ui/review/review_flow_layout.h"
#include "ui/review/review_page_scroll.h"
#include "ui/review/review_vertical_scroll.h"
#include "ui/shell/symbol_glyph.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko::tst_review_study_widgets_detail {

// A child of a fixed preferred size.
class Block : public QWidget
{
public:
    // The layout under test reads a block's size through `sizeHint()`, so the rows of
    // `flowLayout_data` can state sizes in exact pixels, free of fonts and platform style.
    explicit Block(QSize size) : m_size(size) {}
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

// A course chip as the review area draws them: 13.5 semibold, 12 points each side, 30 high, on a capsule.
class Chip : public QWidget
{
public:
    // The font is set on the widget itself because `sizeHint()` measures with the widget's font
    // metrics and the painter starts out with that same font. Setting it only while painting would
    // leave the measured width out of step with the drawn text.
    Chip(const QString &text, bool chosen) : m_text(text), m_chosen(chosen) { setFont(appFont(13.5, FontWeight::semibold)); }
    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(m_text) + 24, 30); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        // A radius of half the height turns both ends into half circles; at the preferred height
        // of 30 that is 15.
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        QColor fill = m_chosen ? themeBrandColor().color() : themePanelFill().color();
        // The chosen chip has the brand colour at 12% opacity as its ground, so its text in the
        // full brand colour still stands out.
        if (m_chosen)
            fill.setAlphaF(0.12);
        painter.fillPath(capsule, fill);
        painter.setPen(m_chosen ? themeBrandColor().color() : primaryTextColor().color());
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    bool m_chosen;
};

// Fills the page with the theme's surface colour, read at each paint, so the saved pictures show
// the chips on the theme's ground instead of the default window background.
class Backdrop : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), themeSurfaceColor().color());
    }
};

// The lengths run from one short word to a long title, so a narrow row has to wrap and can meet a
// chip wider than itself. The texts go through `bilingualText`, so chip widths differ between the
// languages.
QStringList chipTexts()
{
    return {bilingualText(u"全部"_s, u"All"_s),
            bilingualText(u"线性代数"_s, u"Linear Algebra"_s),
            bilingualText(u"微观经济学导论"_s, u"Introduction to Microeconomics"_s),
            bilingualText(u"有机化学"_s, u"Organic Chemistry"_s),
            bilingualText(u"中国近代史纲要"_s, u"Outline of Modern Chinese History and Its Long Aftermath"_s),
            bilingualText(u"统计"_s, u"Statistics"_s)};
}

// A column the height of `rows` lines of 40 points, each line a label.
QWidget *tallColumn(int rows)
{
    // Returned without a parent: whoever receives the column has to take ownership of it.
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    // With no margins and no spacing the column is exactly `rows` * 40 high, 800 for 20 rows. The
    // scroll tests calculate with that number.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < rows; ++i) {
        auto *line = new QLabel(QString::number(i));
        // The names let a test find a certain line again, such as `line19`, the last of 20.
        line->setObjectName(u"line%1"_s.arg(i));
        line->setFixedHeight(40);
        layout->addWidget(line);
    }
    return column;
}

// A page that paints its own ground, in a colour no palette has.
class PaintedGround : public QWidget
{
public:
    // Fully opaque, so it can be compared directly with the value `QImage::pixel` returns.
    static constexpr QRgb kGround = 0xff12a0c4;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor::fromRgb(kGround)); }
};

} // namespace pelko::tst_review_study_widgets_detail

namespace pelko {

// Qt Test runs each private slot as a test, and a slot ending in `_data` supplies the rows for the
// slot of the same name without that ending. Since the class with `Q_OBJECT` lives in a source
// file, the generated moc file has to be included at the end.
class ReviewStudyWidgetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Origins and heights are worked out by hand for a spacing of 6, the value `flowLayout` passes
    // both to the layout and to `sizeThatFits`. Changing it in one place means changing these rows
    // as well.
    void flowLayout_data()
    {
        QTest::addColumn<QList<QSize>>("children");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QPoint>>("origins");
        QTest::addColumn<int>("height");
        // The second block starts at 40 + 6 = 46 and ends at 86. The third would end at 92 + 40 =
        // 132, past 100, so it wraps to y = 30 + 6 = 36, measured from the tallest block of the
        // line above.
        QTest::newRow("three in two lines")
            << QList<QSize>{{40, 20}, {40, 30}, {40, 25}} << 100 << QList<QPoint>{{0, 0}, {46, 0}, {0, 36}}
            << 30 + 6 + 25;
        // 47 + 6 + 47 is 100, so a line that fills the width to the last pixel must not wrap. The
        // line is as high as its taller block, 12.
        QTest::newRow("exactly the width fits") << QList<QSize>{{47, 10}, {47, 12}} << 100
                                                << QList<QPoint>{{0, 0}, {53, 0}} << 12;
        // A block that fits nowhere must not leave an empty line above itself.
        QTest::newRow("too wide stays on the first line") << QList<QSize>{{150, 20}} << 100
                                                          << QList<QPoint>{{0, 0}} << 20;
        // The wide block cannot follow the first, and nothing fits after it, so each block gets a
        // line: y = 0, then 20 + 6 = 26, then 26 + 24 + 6 = 56.
        QTest::newRow("too wide after another starts its own line")
            << QList<QSize>{{30, 20}, {150, 24}, {30, 10}} << 100 << QList<QPoint>{{0, 0}, {0, 26}, {0, 56}}
            << 20 + 6 + 24 + 6 + 10;
        QTest::newRow("no children") << QList<QSize>{} << 100 << QList<QPoint>{} << 0;
    }
    // Holds the measuring, the placing and the static calculation to the same numbers, so that the
    // three cannot drift apart.
    void flowLayout()
    {
        QFETCH(QList<QSize>, children);
        QFETCH(int, width);
        QFETCH(QList<QPoint>, origins);
        QFETCH(int, height);
        QWidget holder;
        auto *layout = new ReviewFlowLayout(&holder, 6);
        QList<QWidget *> blocks;
        for (const QSize &size : children) {
            // Created without a parent; adding the block to the layout hands it to `holder`, which
            // deletes it at the end of the test.
            blocks.append(new tst_review_study_widgets_detail::Block(size));
            layout->addWidget(blocks.last());
        }
        QVERIFY(layout->hasHeightForWidth());
        QCOMPARE(layout->heightForWidth(width), height);
        // The holder is never shown, so nothing else places the blocks; this has to run before
        // their geometry is read.
        layout->setGeometry(QRect(0, 0, width, height));
        // Comparing whole rectangles also checks the sizes: a low block is not stretched to its
        // line's height, and the 150 wide one is not squeezed to 100.
        for (qsizetype i = 0; i < blocks.size(); ++i)
            QCOMPARE(blocks.at(i)->geometry(), QRect(origins.at(i), children.at(i)));
        // Without a width it answers for 320, however short its lines.
        QCOMPARE(layout->sizeHint(), QSize(320, layout->heightForWidth(320)));
        QList<QSizeF> sizes;
        for (const QSize &size : children)
            sizes.append(QSizeF(size));
        // The width that comes back is the one offered, even when a single block is 150 wide in
        // 100 or there are no blocks at all.
        QCOMPARE(ReviewFlowLayout::sizeThatFits(sizes, qreal(width), 6), QSizeF(width, height));
    }

    // With no width offered the calculation falls back to 320: two blocks of 40 share one line and
    // give 320 by 20, and an empty layout keeps the width with a height of 0.
    void flowLayoutWithoutWidthOrChildren()
    {
        QCOMPARE(ReviewFlowLayout::sizeThatFits({}, std::nullopt, 6), QSizeF(320, 0));
        QCOMPARE(ReviewFlowLayout::sizeThatFits({{40, 20}, {40, 20}}, std::nullopt, 6), QSizeF(320, 20));
        QWidget holder;
        QCOMPARE((new ReviewFlowLayout(&holder, 6))->sizeHint(), QSize(320, 0));
    }

    void chipRowPictures_data() { kit_test::addLookAndLanguageRows(); }
    void chipRowPictures()
    {
        const kit_test::RowLook look;
        // The page's side margins take 40, which leaves the row 160, 320 and 600 to wrap in.
        for (const int width : {200, 360, 640}) {
            tst_review_study_widgets_detail::Backdrop page;
            auto *column = new QVBoxLayout(&page);
            column->setContentsMargins(20, 14, 20, 14);
            column->setSpacing(12);
            auto *row = new QWidget;
            auto *flow = new ReviewFlowLayout(row, 8);
            bool first = true;
            for (const QString &text : tst_review_study_widgets_detail::chipTexts()) {
                flow->addWidget(new tst_review_study_widgets_detail::Chip(text, first));
                first = false;
            }
            column->addWidget(row);
            // Standing directly below the chips, this line makes a wrongly measured row height
            // visible as an overlap or a gap. Its text carries tags and an ampersand that should
            // appear literally in the picture.
            column->addWidget(new ReviewErrorText(
                bilingualText(u"服务器说：<b>配额</b> & 限制已用完"_s, u"The server said: <b>quota</b> & limits are used up"_s),
                dynamicColor(0xD93025, 0xFF5A4F), u"exclamationmark.triangle.fill"_s));
            column->addStretch();
            // The page can answer this only if its column passes on the height-for-width of the
            // row inside it; the next line depends on that to size the page.
            QVERIFY(page.hasHeightForWidth());
            page.resize(width, page.heightForWidth(width));
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            // Every chip lies inside the row's width unless it is wider than the row on its own.
            for (QWidget *chip : row->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                // `QRect::right()` is left + width - 1, so a chip filling a row of 160 ends at 159
                // and still counts as inside. A chip that sticks out is accepted only at the left
                // edge, where it has begun a line of its own.
                QVERIFY(chip->geometry().top() >= 0);
                QVERIFY(chip->geometry().right() < row->width() || chip->geometry().left() == 0);
            }
            // The width and the look's suffix are both part of the name, so the pictures of one
            // run do not overwrite each other.
            const QString path = test::saveWidgetPng(&page, u"review-chip-row-%1-"_s.arg(width) + look.suffix());
            QVERIFY(!QImage(path).isNull());
        }
    }

    void verticalScrollAlone()
    {
        QWidget *content = nullptr;
        QScrollArea *given = nullptr;
        // The builder receives the scroll area that will move the content. It writes to the two
        // pointers by reference, which is why they are declared before the frame.
        ReviewVerticalScroll frame([&](QScrollArea *proxy) {
            given = proxy;
            content = tst_review_study_widgets_detail::tallColumn(20);
            return content;
        });
        frame.resize(300, 200);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QVERIFY(!frame.page());
        QVERIFY(frame.ownScroll());
        QCOMPARE(given, frame.ownScroll());
        QCOMPARE(frame.content(), content);
        // The column of 800 is far taller than the frame of 200, so there must be a range to
        // scroll.
        QVERIFY(frame.ownScroll()->verticalScrollBar()->maximum() > 0);
        // Goes through the pointer the builder was given, which proves that this scroll area
        // really moves the content: showing the last line takes the bar to its end.
        given->ensureWidgetVisible(content->findChild<QWidget *>(u"line19"_s));
        QCOMPARE(frame.ownScroll()->verticalScrollBar()->value(), frame.ownScroll()->verticalScrollBar()->maximum());
    }

    // Scrolling by itself on a page that paints its own ground (a recording's Review tab), the frame lets that
    // ground show around its content, as it does inside the review page: no box of the window's colour behind it.
    void verticalScrollAloneShowsThePagesGround()
    {
        tst_review_study_widgets_detail::PaintedGround page;
        auto *frame = new ReviewVerticalScroll([](QScrollArea *) {
            auto *content = new QWidget;
            // Taller than the frame and painting nothing itself, so the content covers the sampled
            // point without adding a colour.
            content->setMinimumHeight(400);
            return content;
        }, &page);
        frame->setGeometry(0, 0, 300, 200);
        page.resize(300, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(frame->ownScroll());
        const QImage picture = page.grab().toImage();
        // The point lies within both frame and content, so the page's colour appears here only if
        // the scroll area, its viewport and the content all leave it unpainted.
        QCOMPARE(picture.pixel(40, 100), tst_review_study_widgets_detail::PaintedGround::kGround);
    }

    void verticalScrollInsideTheReviewPage()
    {
        QScrollArea page;
        page.setWidgetResizable(true);
        // The key is attached to the scroll area before the frame comes inside it. The tests
        // without a key expect the frame to find no page and to scroll by itself.
        new ReviewPageScrollKey(&page);
        auto *pageContent = new QWidget;
        auto *pageColumn = new QVBoxLayout(pageContent);
        pageColumn->addWidget(new QLabel(u"Above the pane"_s));
        int builds = 0;
        QScrollArea *given = nullptr;
        auto *frame = new ReviewVerticalScroll([&](QScrollArea *proxy) {
            ++builds;
            given = proxy;
            return tst_review_study_widgets_detail::tallColumn(20);
        });
        pageColumn->addWidget(frame);
        // Until this call the frame sits in a widget that is not yet inside the page. The later
        // check for a single build makes sure no content was built for a scroll area of its own in
        // the meantime.
        page.setWidget(pageContent);
        page.resize(300, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(frame->page());
        QCOMPARE(frame->page()->proxy.data(), &page);
        QCOMPARE(frame->page()->viewportHeight, page.viewport()->height());
        QCOMPARE(given, &page);
        QCOMPARE(frame->proxy(), &page);
        // No scroll area of its own: the content stands at its full height and the page scrolls.
        QVERIFY(frame->findChildren<QScrollArea *>().isEmpty());
        QCOMPARE(builds, 1);
        // Retried because the layout may need further passes of the event loop before the content
        // has its full height.
        QTRY_COMPARE(frame->content()->height(), 20 * 40);
        given->ensureWidgetVisible(frame->content()->findChild<QWidget *>(u"line19"_s));
        // The last line ends at least 800 below the top of the page's content, with the label
        // above adding to that, so a viewport of at most 200 must scroll past 600 to show it.
        QVERIFY(page.verticalScrollBar()->value() > 20 * 40 - 200);

        // Taken out of the page it scrolls by itself, with its content built anew for its own scroll area.
        frame->setParent(nullptr);
        // `setParent(nullptr)` turned the frame into a hidden window without an owner, so it has
        // to be sized and shown again here and deleted at the end.
        frame->resize(300, 200);
        frame->show();
        QVERIFY(!frame->page());
        QVERIFY(frame->ownScroll());
        QCOMPARE(given, frame->ownScroll());
        QCOMPARE(builds, 2);
        delete frame;
    }

    // An empty label stands for no label at all. The last three rows require an exact match: a
    // capital letter, a leading blank or an empty kind must not be recognised.
    void cramPointKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("zh");
        QTest::addColumn<QString>("en");
        QTest::newRow("mistake") << u"mistake"_s << u"易错"_s << u"Common mistake"_s;
        QTest::newRow("exam") << u"exam"_s << u"考试重点"_s << u"Exam focus"_s;
        QTest::newRow("definition") << u"definition"_s << u"定义"_s << u"Definition"_s;
        QTest::newRow("capital") << u"Exam"_s << QString() << QString();
        QTest::newRow("blank before") << u" exam"_s << QString() << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
    }
    void cramPointKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, zh);
        QFETCH(QString, en);
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(cramPointKindLabel(kind), zh.isEmpty() ? std::nullopt : std::optional<QString>(zh));
        // The same kind is asked again after the switch, so a label remembered from the first
        // language would fail.
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(cramPointKindLabel(kind), en.isEmpty() ? std::nullopt : std::optional<QString>(en));
        AppLanguage::resetForTesting();
    }

    void errorTextShowsMarkupAsWritten()
    {
        // Fixes the look, because the colour check below expects the first colour of the pair,
        // 0xD93025.
        kit_test::useLook(u"light"_s);
        // Holds tags as well as an already escaped `&amp;`, so both interpreting the markup and
        // escaping it a second time would alter the message.
        const QString message = u"<b>Rate limited</b> &amp; <a href=\"x\">retry</a>"_s;
        ReviewErrorText plain(message, dynamicColor(0xD93025, 0xFF5A4F));
        // A `QLabel` left at its default format guesses from the text and would render this
        // message as rich text.
        QCOMPARE(plain.label()->textFormat(), Qt::PlainText);
        QCOMPARE(plain.message(), message);
        QVERIFY(plain.findChildren<SymbolGlyph *>().isEmpty());
        ReviewErrorText withIcon(message, dynamicColor(0xD93025, 0xFF5A4F), u"exclamationmark.circle"_s);
        QCOMPARE(withIcon.icon(), std::optional<QString>(u"exclamationmark.circle"_s));
        QCOMPARE(withIcon.findChildren<SymbolGlyph *>().size(), 1);
        QCOMPARE(withIcon.label()->palette().color(QPalette::WindowText), QColor(0xD93025));
        // The text wraps instead of widening the row.
        withIcon.resize(140, withIcon.heightForWidth(140));
        // A height above that of one line of text at a width of 140 shows that the message has
        // wrapped.
        QVERIFY(withIcon.heightForWidth(140) > withIcon.label()->fontMetrics().height());
    }
};

PELKO_TEST(ReviewStudyWidgetsTest)

} // namespace pelko

#include "tst_review_study_widgets.moc"
