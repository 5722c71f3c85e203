/*
 * Drives small interface widgets through Qt Test and compares their state, geometry, colours or
 * pixels with fixed expected values. Slots whose names end in _data fill a table, and the slot of
 * the same name runs once per row. Mouse and hover events are sent straight to the widget, and
 * animations are stepped by hand, so results do not depend on a real pointer or on elapsed time.
 * The interface language is shared by the whole process, so it is put back after each run.
 */
#include "core/app_language.h"
#include "model/project_status.h"
#include "model/source_kind.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "ui/kit/app_visibility.h"
#include "ui/kit/kind_icon.h"
#include "ui/kit/page_header.h"
#include "ui/kit/panel_toggle_icon.h"
#include "ui/kit/pulsing_dot.h"
#include "ui/kit/split_handle.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko {
namespace small_views_test {

// The buttons argument is the state after the event: a move during a drag still passes the left
// button, a release passes none.
void sendMouse(QWidget *widget, QEvent::Type type, qreal x, Qt::MouseButtons buttons)
{
    // Screen positions in fractions of a point, as a precise pointer gives them.
    const QPointF local(x, 10);
    // The screen position keeps a fixed offset from the local one, so travel is the same in both:
    // 4 to 34 locally is 304 to 334 on screen, 30 either way.
    QMouseEvent event(type, local, local + QPointF(300, 200), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void sendHover(QWidget *widget, bool enter)
{
    if (enter) {
        QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
}

} // namespace small_views_test

// Qt Test finds the private slots through the meta-object, so a new test needs only a new slot
// here; helpers that are not tests must stay out of this section.
class SmallViewsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after every row, even a failed one. A failed check returns from its slot
    // at once, so a reset written at the end of a test could be skipped and leave English on for
    // the next.
    void cleanup() { AppLanguage::applyLive(AppLanguage::zhHans); }

    void statusBadgeLooks_data()
    {
        // Each row must stream its values in this column order and with exactly these types. That
        // is why the rows wrap the status in ProjectStatus(...).
        QTest::addColumn<ProjectStatus>("status");
        QTest::addColumn<bool>("loader");
        QTest::addColumn<AdaptiveColor>("dot");
        QTest::addColumn<AdaptiveColor>("text");
        QTest::addColumn<QString>("label");
        const AdaptiveColor brand = themeBrandColor();
        const AdaptiveColor secondary = secondaryTextColor();
        QTest::newRow("imported") << ProjectStatus(ProjectStatus::imported) << false << secondary << secondary
                                  << u"等待处理"_s;
        QTest::newRow("extracting") << ProjectStatus(ProjectStatus::extracting) << true << brand << brand << u"解析中"_s;
        QTest::newRow("transcribing") << ProjectStatus(ProjectStatus::transcribing) << true << brand << brand
                                      << u"转录中"_s;
        QTest::newRow("analyzing") << ProjectStatus(ProjectStatus::analyzing) << true << brand << brand << u"处理中"_s;
        // The one row where dot and text colours differ, so it alone would show the two being
        // swapped.
        QTest::newRow("completed: green dot, quiet text")
            << ProjectStatus(ProjectStatus::completed) << false << systemGreenColor() << secondary << u"已完成"_s;
        QTest::newRow("failed") << ProjectStatus(ProjectStatus::failed) << false << systemRedColor()
                                << systemRedColor() << u"失败"_s;
        QTest::newRow("recording") << ProjectStatus(ProjectStatus::recording) << false << dangerColor() << dangerColor()
                                   << u"录音中"_s;
        QTest::newRow("paused") << ProjectStatus(ProjectStatus::paused) << false << systemOrangeColor()
                                << systemOrangeColor() << u"已暂停"_s;
        QTest::newRow("interrupted looks paused") << ProjectStatus(ProjectStatus::interrupted) << false
                                                  << systemOrangeColor() << systemOrangeColor() << u"已暂停"_s;
        // Shares the brand colour with the three working rows but has no loader, so colour alone
        // does not tell that work is running here.
        QTest::newRow("handedOff") << ProjectStatus(ProjectStatus::handedOff) << false << brand << brand
                                   << u"在其他设备上继续"_s;
    }
    void statusBadgeLooks()
    {
        QFETCH(ProjectStatus, status);
        QFETCH(bool, loader);
        QFETCH(AdaptiveColor, dot);
        QFETCH(AdaptiveColor, text);
        QFETCH(QString, label);
        AppLanguage::applyLive(AppLanguage::zhHans);
        // The extra parentheses are needed: the macro would otherwise split its arguments at the
        // commas inside the braces.
        QCOMPARE(statusBadgeLook(status), (StatusBadgeLook{loader, dot, text}));
        StatusBadge badge(status);
        QCOMPARE(badge.label(), label);
        // The badge is never shown, so isVisible() would be false in every row; isVisibleTo()
        // tells whether the spinner would appear along with the badge.
        QCOMPARE(badge.spinner()->isVisibleTo(&badge), loader);
        if (loader)
            QCOMPARE(badge.spinner()->size(), QSize(12, 12));
        // The badge built under Chinese is asked again, so the label has to follow a language
        // change without a new badge.
        AppLanguage::applyLive(AppLanguage::en);
        QVERIFY(!badge.label().isEmpty());
        QVERIFY(badge.label() != label); // English from the catalogue
    }

    void kindSymbols_data()
    {
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("audio") << SourceKind(SourceKind::audio) << u"waveform"_s;
        QTest::newRow("video") << SourceKind(SourceKind::video) << u"film"_s;
        QTest::newRow("pdf") << SourceKind(SourceKind::pdf) << u"doc.richtext"_s;
        QTest::newRow("docx") << SourceKind(SourceKind::docx) << u"doc.text"_s;
        QTest::newRow("text") << SourceKind(SourceKind::text) << u"text.alignleft"_s;
        QTest::newRow("subtitle") << SourceKind(SourceKind::subtitle) << u"captions.bubble"_s;
        QTest::newRow("pasted") << SourceKind(SourceKind::pasted) << u"doc.on.clipboard"_s;
        QTest::newRow("recording") << SourceKind(SourceKind::recording) << u"mic"_s;
    }
    void kindSymbols()
    {
        QFETCH(SourceKind, kind);
        QFETCH(QString, symbol);
        QCOMPARE(kindSymbolName(kind), symbol);
        // A name can match the table and still have no artwork behind it, so the icon source is
        // checked separately.
        QVERIFY2(!symbolIconSource(symbol).isEmpty(), "the symbol has an icon");
        KindIcon icon(kind, 36);
        QCOMPARE(icon.size(), QSize(36, 36));
    }

    void splitHandleLooks_data()
    {
        QTest::addColumn<bool>("grip");
        QTest::addColumn<bool>("hover");
        QTest::addColumn<bool>("drag");
        QTest::addColumn<QSizeF>("line");
        QTest::addColumn<AdaptiveColor>("color");
        QTest::addColumn<qreal>("opacity");
        const AdaptiveColor bar = secondaryTextColor().withOpacity(0.4);
        QTest::newRow("line at rest") << false << false << false << QSizeF(1, 200) << hairlineColor() << 1.0;
        QTest::newRow("line hovered") << false << true << false << QSizeF(1, 200)
                                      << primaryTextColor().withOpacity(0.16) << 1.0;
        QTest::newRow("line dragged") << false << true << true << QSizeF(2, 200)
                                      << themeBrandColor().withOpacity(0.75) << 1.0;
        // The grip's bar has one colour in all three states; only the opacity factor, 0 at rest
        // and 1 otherwise, hides or shows it.
        QTest::newRow("grip at rest") << true << false << false << QSizeF(2, 36) << bar << 0.0;
        QTest::newRow("grip hovered") << true << true << false << QSizeF(2, 36) << bar << 1.0;
        QTest::newRow("grip dragged") << true << true << true << QSizeF(2, 36) << bar << 1.0;
    }
    void splitHandleLooks()
    {
        QFETCH(bool, grip);
        QFETCH(bool, hover);
        QFETCH(bool, drag);
        QFETCH(QSizeF, line);
        QFETCH(AdaptiveColor, color);
        QFETCH(qreal, opacity);
        // The begin and end callbacks are left empty, yet the dragged rows start a real drag, so
        // the handle must cope without them.
        SplitHandle handle([](qreal) {}, {}, {}, grip);
        handle.resize(handle.width(), 200);
        QCOMPARE(handle.width(), grip ? 14 : 9);
        QCOMPARE(handle.cursor().shape(), Qt::SplitHCursor);
        if (hover)
            small_views_test::sendHover(&handle, true);
        if (drag) {
            small_views_test::sendMouse(&handle, QEvent::MouseButtonPress, 4, Qt::LeftButton);
            small_views_test::sendMouse(&handle, QEvent::MouseMove, 10, Qt::LeftButton);
        }
        // The rows hold final looks, so the hover and drag transitions are run forward before
        // anything is compared.
        test::stepAnimations(&handle, 400);
        QCOMPARE(handle.isHovering(), hover);
        QCOMPARE(handle.isDragging(), drag);
        QCOMPARE(handle.lineRect().size(), line);
        // QRectF is needed for the true middle: a handle of 9 by 200 has its centre at (4.5, 100),
        // while the integer QRect would give (4, 99).
        QCOMPARE(handle.lineRect().center(), QRectF(handle.rect()).center());
        QColor expected = color.color();
        // Scales the alpha the colour already has instead of replacing it. At opacity 0 the red,
        // green and blue still count in the comparison below, so a hidden bar must keep its
        // colour.
        expected.setAlphaF(expected.alphaF() * opacity);
        QCOMPARE(handle.lineColor().rgba(), expected.rgba());
    }

    // The travel is cumulative from the press, and a drag that leaves the handle keeps it dragged till release.
    void splitHandleReportsTravelSinceTheDragBegan()
    {
        QStringList log;
        SplitHandle handle([&](qreal x) { log.append(QString::number(x)); }, [&] { log.append(u"begin"_s); },
                           [&] { log.append(u"end"_s); });
        handle.resize(9, 200);
        small_views_test::sendMouse(&handle, QEvent::MouseButtonPress, 4, Qt::LeftButton);
        small_views_test::sendMouse(&handle, QEvent::MouseMove, 4.4, Qt::LeftButton); // under a point: no drag yet
        QVERIFY2(log.isEmpty(), qPrintable(log.join(u" ")));
        small_views_test::sendMouse(&handle, QEvent::MouseMove, 34, Qt::LeftButton);
        small_views_test::sendHover(&handle, false);
        small_views_test::sendMouse(&handle, QEvent::MouseMove, 24, Qt::LeftButton);
        QVERIFY(handle.isDragging());
        small_views_test::sendMouse(&handle, QEvent::MouseButtonRelease, 24, Qt::NoButton);
        // Travel counts from the press at 4, not from the ignored move to 4.4: 34 gives 30, and
        // going back to 24 gives 20, not -10. The release adds only the end.
        QCOMPARE(log, (QStringList{u"begin"_s, u"30"_s, u"20"_s, u"end"_s}));
        QVERIFY(!handle.isDragging());
        small_views_test::sendMouse(&handle, QEvent::MouseButtonPress, 4, Qt::LeftButton);
        small_views_test::sendMouse(&handle, QEvent::MouseButtonRelease, 4, Qt::NoButton);
        QCOMPARE(log.size(), 4); // a click is no drag
    }

    void pulsingDotBreathesOnlyWhileSeenAndMotionAllowed()
    {
        // Declared before the dot so that it is destroyed after it; the dot reacts to its changes.
        AppVisibility visibility(nullptr);
        PulsingDot dot(dangerColor(), visibility);
        QCOMPARE(dot.size(), QSize(7, 7));
        QVERIFY(dot.isBreathing());
        test::stepAnimations(&dot, 900);
        QVERIFY(qAbs(dot.opacity() - 0.35) < 0.01); // dimmest half a cycle in
        test::stepAnimations(&dot, 450);
        QVERIFY(dot.opacity() > 0.35 && dot.opacity() < 1);
        test::stepAnimations(&dot, 450);
        QVERIFY(dot.opacity() > 0.99); // back at full after 1.8 s
        // Moves the dot away from full opacity first. Straight after a whole cycle it would be
        // near 1 anyway, and the check after hiding would prove little.
        test::stepAnimations(&dot, 300);
        visibility.setVisible(false);
        QVERIFY(!dot.isBreathing());
        QCOMPARE(dot.opacity(), 1.0); // stops at once, at full opacity
        visibility.setVisible(true);
        QVERIFY(dot.isBreathing());
        // Visibility is on again here, so reduced motion alone has to stop the dot.
        dot.setReduceMotion(true);
        QVERIFY(!dot.isActive() && !dot.isBreathing());
        QCOMPARE(dot.opacity(), 1.0);
    }

    void trailingPanelToggleMirrorsLeading()
    {
        PanelToggleIcon leading(PanelToggleIcon::Side::leading, 20);
        PanelToggleIcon trailing(PanelToggleIcon::Side::trailing, 20);
        QCOMPARE(leading.frameRect().size(), QSizeF(20, 16));
        leading.setColor(QColor(Qt::black));
        trailing.setColor(QColor(Qt::black));
        const QImage left = leading.grab().toImage();
        const QImage right = trailing.grab().toImage();
        // Rules out a symmetric drawing, which would pass the mirror comparison without showing
        // anything.
        QVERIFY(left != right);
        const QImage mirrored = left.mirrored(true, false);
        // Must come before the loop, which reads both images at the same coordinates.
        QCOMPARE(mirrored.size(), right.size());
        int worst = 0;
        for (int y = 0; y < right.height(); ++y) {
            for (int x = 0; x < right.width(); ++x)
                worst = std::max(worst, std::abs(qAlpha(mirrored.pixel(x, y)) - qAlpha(right.pixel(x, y))));
        }
        QVERIFY2(worst <= 8, qPrintable(QString::number(worst))); // antialiasing may round differently
    }

    void panelToggleShapeOutline()
    {
        // With a width of 100, percentages read as coordinates: the panel spans x from 0 to 30,
        // and (15, 40) is its middle.
        const QPainterPath path = panelToggleShape(QRectF(0, 0, 100, 80));
        // The panel at the left edge, 30 % of the width, and the window's outline open toward it.
        QVERIFY(path.contains(QPointF(15, 40)));
        QCOMPARE(path.boundingRect(), QRectF(0, 0, 100, 80));
        // The window's outline starts and ends at 44 % of the width, left open there.
        const int last = path.elementCount() - 1;
        QCOMPARE(QPointF(path.elementAt(last)), QPointF(44, 80));
        // Walks back to the last move in the path, which begins its final subpath. This relies on
        // the window's outline being added after the panel. A painter path starts with a move, so
        // the walk ends at element 0 at the latest.
        int openStart = last;
        while (openStart > 0 && !path.elementAt(openStart).isMoveTo())
            --openStart;
        QCOMPARE(QPointF(path.elementAt(openStart)), QPointF(44, 0));
    }

    void pageHeaderCutsItsTitleToOneLine()
    {
        auto *trailing = new QWidget;
        trailing->setFixedSize(80, 30);
        const QString longTitle = u"A very long page title that cannot fit in the header row at all"_s;
        PageHeader header(longTitle, {}, trailing);
        QVERIFY(!header.subtitleText());
        header.resize(360, 40);
        // Qt holds back resize events and layout for a hidden widget until it is shown, so
        // geometry is read only after this.
        header.show();
        QCOMPARE(header.height(), 64);
        QCOMPARE(header.titleText()->geometry().left(), 24);
        QCOMPARE(header.width() - trailing->geometry().right() - 1, 28);
        // QRect::right() is the last pixel inside, hence the -1. The trailing widget covers 252 to
        // 331 of 360, so the title may run from 24 to 219 at most, 196 wide.
        QVERIFY(trailing->geometry().left() - header.titleText()->geometry().right() - 1 >= 32);
        QCOMPARE(header.titleText()->height(), header.titleText()->sizeHint().height());
        QVERIFY(header.titleText()->shownText().endsWith(u'…'));
        PageHeader withSubtitle(u"Upload"_s, u"Files and links"_s);
        QVERIFY(withSubtitle.subtitleText());
    }

    void cardPadsItsContentAndTakesTheWidth()
    {
        auto *content = new QWidget;
        content->setFixedSize(50, 20);
        CardStyle card(16, content);
        card.resize(300, card.sizeHint().height());
        card.show();
        QCOMPARE(card.sizeHint().height(), 20 + 32);
        // The content keeps its fixed 50 by 20 at the top left inside the padding, although the
        // card is 300 wide.
        QCOMPARE(content->geometry(), QRect(16, 16, 50, 20));
        QCOMPARE(card.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    }
};

PELKO_TEST(SmallViewsTest)

} // namespace pelko

#include "tst_small_views.moc"
