#include "platform/reduce_motion.h"
#include "support/animation_stepper.h"
#include "support/test_registry.h"
#include "support/text_measures.h"
#include "support/widget_snapshot.h"
#include "ui/kit/app_font.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/measured_line.h"
#include "ui/kit/plain_tool_tip.h"
#include "ui/kit/tabular_text.h"
#include "ui/kit/text_label.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QScopeGuard>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>
#include <cmath>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko {
namespace text_label_test {

// The first and last columns of `image` with ink (any pixel darker than mid grey) between columns `from` and `to`;
// none when that range is blank.
std::optional<std::pair<int, int>> inkColumns(const QImage &image, int from, int to)
{
    std::optional<std::pair<int, int>> found;
    for (int x = std::max(0, from); x < std::min(image.width(), to); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                found = found ? std::pair{found->first, x} : std::pair{x, x};
                break;
            }
    return found;
}

// The first row of each run of rows with ink, top to bottom.
QList<int> inkRowStarts(const QImage &image)
{
    QList<int> starts;
    bool inRun = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        if (ink && !inRun)
            starts.append(y);
        inRun = ink;
    }
    return starts;
}

QImage render(QWidget &widget)
{
    widget.resize(widget.sizeHint());
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

TextLabel *blackLabel(const QString &text, const QFont &font)
{
    auto *label = new TextLabel;
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setText(text);
    return label;
}

} // namespace text_label_test

class TextLabelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty paragraph (an empty text, two line breaks in a row, a break at the end) is one empty line: a card's
    // empty title took the height of two.
    void emptyParagraphsTakeOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QString() << QStringList{QString()};
        QTest::newRow("blank line between") << u"one\n\ntwo"_s << QStringList{u"one"_s, QString(), u"two"_s};
        QTest::newRow("break at the end") << u"one\n"_s << QStringList{u"one"_s, QString()};
    }
    void emptyParagraphsTakeOneLine()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(wrappedLines(text, QFont(), 400), lines);
    }

    // A line measured once cuts exactly where Qt cuts it, at every room around its own width (Qt compares in
    // 1/64ths), and measures anew when its text or its font changes.
    void measuredLineCutsWhereQtCuts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("latin") << u"All Recordings"_s;
        QTest::newRow("chinese") << u"全部录音与课程"_s;
        QTest::newRow("mixed") << u"Week 3 · 第三周 lecture"_s;
        QTest::newRow("one character") << u"W"_s;
        QTest::newRow("empty") << QString();
    }
    void measuredLineCutsWhereQtCuts()
    {
        QFETCH(QString, text);
        QFont font = appFont(15.5, FontWeight::medium);
        const MeasuredLine line;
        const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
        QCOMPARE(line.width(text, font), natural);
        for (const qreal room : {natural - 1, natural - 1.0 / 64, natural - 0.004, natural, natural + 0.004,
                                 natural + 1.0 / 64, natural / 2, 0.0, -3.0}) {
            QCOMPARE(line.elided(text, font, room), QFontMetricsF(font).elidedText(text, Qt::ElideRight, room));
        }
        font.setPixelSize(40);
        QCOMPARE(line.width(text, font), QFontMetricsF(font).horizontalAdvance(text));
        const QString longer = text + u" and more"_s;
        QCOMPARE(line.width(longer, font), QFontMetricsF(font).horizontalAdvance(longer));
        QCOMPARE(line.elided(longer, font, natural), QFontMetricsF(font).elidedText(longer, Qt::ElideRight, natural));
    }

    // Every digit takes the widest digit's cell, other characters their own advance: "1111" and "8888" measure
    // alike in a face whose digits differ, and a mixed text adds up cell by cell.
    void digitsMeasureInEqualCells()
    {
        const std::optional<QString> family = test::unevenDigitsFamily();
        if (!family)
            QSKIP("no installed face has digits of different widths");
        QFont font(*family);
        font.setPixelSize(20);
        const QFontMetricsF metrics(font);
        QVERIFY(metrics.horizontalAdvance(u"1111"_s) != metrics.horizontalAdvance(u"8888"_s));
        const qreal cell = tabularDigitWidth(metrics);
        QCOMPARE(tabularTextWidth(metrics, u"1111"_s), tabularTextWidth(metrics, u"8888"_s));
        QCOMPARE(tabularTextWidth(metrics, u"1111"_s), 4 * cell);
        QCOMPARE(tabularTextWidth(metrics, u"ab1:"_s),
                 metrics.horizontalAdvance(u"ab"_s) + cell + metrics.horizontalAdvance(u":"_s));
        QCOMPARE(tabularTextWidth(metrics, QString()), 0.0);
    }

    // The label draws each digit centred in its cell, so the colon of "1:1" and of "8:8" lands on the same
    // columns, and asks for the same width whichever digits it shows; without the option it is a plain label.
    void labelPutsDigitsInEqualCells()
    {
        namespace d = text_label_test;
        const std::optional<QString> family = test::unevenDigitsFamily();
        if (!family)
            QSKIP("no installed face has digits of different widths");
        QFont font(*family);
        font.setPixelSize(40);
        const QFontMetricsF metrics(font);
        const qreal cell = tabularDigitWidth(metrics);
        std::unique_ptr<TextLabel> ones(d::blackLabel(u"1:1"_s, font));
        std::unique_ptr<TextLabel> eights(d::blackLabel(u"8:8"_s, font));
        QVERIFY(ones->sizeHint().width() != eights->sizeHint().width());
        ones->setTabularDigits(true);
        eights->setTabularDigits(true);
        QCOMPARE(ones->sizeHint().width(), eights->sizeHint().width());
        const QImage oneImage = d::render(*ones);
        const QImage eightImage = d::render(*eights);
        const int colonFrom = int(std::floor(cell));
        const int colonTo = int(std::ceil(cell + metrics.horizontalAdvance(u':')));
        const auto colonOfOnes = d::inkColumns(oneImage, colonFrom, colonTo);
        QVERIFY(colonOfOnes);
        QCOMPARE(colonOfOnes, d::inkColumns(eightImage, colonFrom, colonTo));
        // The "1" sits in the middle of its cell, not at its left edge.
        const auto one = d::inkColumns(oneImage, 0, colonFrom);
        QVERIFY(one);
        QVERIFY(qAbs(one->first - (cell - 1 - one->second)) <= 2);
    }

    // Extra line spacing lies between lines, not above the first or below the last: the rendered lines start
    // their font's line distance plus the spacing apart, and the label asks for that much more height.
    void lineSpacingWidensTheLineDistance_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<qreal>("spacing");
        QTest::newRow("plain") << false << 0.0;
        QTest::newRow("spacing 2") << false << 2.0;
        QTest::newRow("spacing 3, wrapping") << true << 3.0;
    }
    void lineSpacingWidensTheLineDistance()
    {
        namespace d = text_label_test;
        QFETCH(bool, wrap);
        QFETCH(qreal, spacing);
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPixelSize(20);
        std::unique_ptr<TextLabel> label(d::blackLabel(wrap ? u"III III III"_s : u"III\nIII\nIII"_s, font));
        label->setWordWrap(wrap);
        label->setExtraLineSpacing(spacing);
        const QFontMetricsF metrics(font);
        const int width = int(std::ceil(metrics.horizontalAdvance(u"III "_s)));
        label->resize(width, label->heightForWidth(width));
        QImage image(label->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        label->render(&image);
        const QList<int> starts = d::inkRowStarts(image);
        QCOMPARE(starts.size(), 3);
        const qreal distance = std::ceil(metrics.lineSpacing()) + spacing;
        QVERIFY2(qAbs((starts[1] - starts[0]) - distance) <= 1 && qAbs((starts[2] - starts[1]) - distance) <= 1,
                 qPrintable(u"lines at %1, %2, %3"_s.arg(starts[0]).arg(starts[1]).arg(starts[2])));
        QCOMPARE(test::extraLineGap(label.get(), width), spacing);
    }

    // The fitted text of cards takes the same option: its lines lie the font's line distance plus the spacing
    // apart, and it asks for that much more height, the first line where it was.
    void fittedTextLineSpacingWidensTheLineDistance_data()
    {
        QTest::addColumn<qreal>("spacing");
        QTest::newRow("plain") << 0.0;
        QTest::newRow("spacing 3") << 3.0;
    }
    void fittedTextLineSpacingWidensTheLineDistance()
    {
        namespace d = text_label_test;
        QFETCH(qreal, spacing);
        FittedText text(TextStyle{20, FontWeight::regular}, AdaptiveColor::fixed(Qt::black), 3);
        text.setText(u"III III III"_s);
        text.setExtraLineSpacing(spacing);
        const QFontMetricsF metrics(appFont(20, FontWeight::regular));
        const int width = int(std::ceil(metrics.horizontalAdvance(u"III "_s)));
        const FittedText::Fit fit = text.fit(width);
        QCOMPARE(fit.lines.size(), 3);
        QCOMPARE(text.heightForWidth(width), int(std::ceil(3 * metrics.lineSpacing() + 2 * spacing)));
        text.resize(width, text.heightForWidth(width));
        QImage image(text.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        text.render(&image);
        const QList<int> starts = d::inkRowStarts(image);
        QCOMPARE(starts.size(), 3);
        const qreal distance = metrics.lineSpacing() + spacing;
        QVERIFY2(qAbs((starts[1] - starts[0]) - distance) <= 1 && qAbs((starts[2] - starts[1]) - distance) <= 1,
                 qPrintable(u"lines at %1, %2, %3"_s.arg(starts[0]).arg(starts[1]).arg(starts[2])));
    }

    // The height a layout is given follows every change of what the text shows, even at a width it asked about
    // before: a new text, a wider spacing, digits in cells.
    void fittedTextHeightFollowsItsChanges()
    {
        FittedText text(TextStyle{20, FontWeight::regular}, AdaptiveColor::fixed(Qt::black), 3);
        text.setText(u"III"_s);
        const QFontMetricsF metrics(appFont(20, FontWeight::regular));
        const int width = int(std::ceil(metrics.horizontalAdvance(u"III "_s)));
        const int oneLine = int(std::ceil(metrics.lineSpacing()));
        QCOMPARE(text.heightForWidth(width), oneLine);
        text.setText(u"III III"_s);
        QCOMPARE(text.heightForWidth(width), int(std::ceil(2 * metrics.lineSpacing())));
        text.setExtraLineSpacing(4);
        QCOMPARE(text.heightForWidth(width), int(std::ceil(2 * metrics.lineSpacing() + 4)));
        QCOMPARE(text.fit(width).lines, QStringList({u"III "_s, u"III"_s}));
        text.setText(u"III"_s);
        QCOMPARE(text.heightForWidth(width), oneLine);
        QCOMPARE(text.fit(width).lines, QStringList({u"III"_s}));
    }

    void countingTextRollsUp_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }

    // A count set by rollText rolls its changed part up into place: halfway the old number has risen and the new
    // one is coming up from below, the words around them stay where they are; at the end only the new text shows.
    // With reduce motion the new text is there at once.
    void countingTextRollsUp()
    {
        namespace d = text_label_test;
        QFETCH(bool, reduceMotion);
        ReduceMotion::shared().setOn(reduceMotion);
        const auto restore = qScopeGuard([] { ReduceMotion::shared().setOn(false); });
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPixelSize(20);
        std::unique_ptr<TextLabel> label(d::blackLabel(u"Preparing 9 of 10"_s, font));
        label->setTabularDigits(true);
        label->resize(label->sizeHint() + QSize(40, 0));
        label->show();
        QVERIFY(QTest::qWaitForWindowExposed(label.get()));
        const QImage still = [&] {
            QImage image(label->size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            label->render(&image);
            return image;
        }();
        label->rollText(u"Preparing 10 of 10"_s);
        QCOMPARE(label->text(), u"Preparing 10 of 10"_s);
        if (!reduceMotion) {
            QCOMPARE(label->rolledFrom(), u"Preparing 9 of 10"_s);
            test::stepAnimations(label.get(), 60);
            QVERIFY2(label->rollProgress() > 0 && label->rollProgress() < 1,
                     qPrintable(QString::number(label->rollProgress())));
            QImage mid(label->size(), QImage::Format_RGB32);
            mid.fill(Qt::white);
            label->render(&mid);
            // "Preparing " stands still while the number moves.
            const int words = int(QFontMetricsF(font).horizontalAdvance(u"Preparing"_s));
            QCOMPARE(mid.copy(0, 0, words, mid.height()), still.copy(0, 0, words, still.height()));
            QVERIFY(mid != still);
            test::saveWidgetPng(label.get(), u"text-label-mid-roll"_s);
            test::stepAnimations(label.get(), 2000);
        }
        QCOMPARE(label->rollProgress(), 1.0);
        QVERIFY(label->rolledFrom().isEmpty());
    }

    // A tooltip of a name shows the name as written, whatever it holds: markup, escaped markup, entities, lines.
    // A text Qt would draw as plain text anyway is left as it is.
    void toolTipShowsItsTextAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("markup") << u"<b>Biology</b> <img src=\"file:///probe.png\"> & more"_s << false;
        QTest::newRow("markup after words") << u"Folder: <i>Notes</i>"_s << false;
        QTest::newRow("escaped markup") << u"Tom &lt;3 Jerry"_s << false;
        QTest::newRow("markup on two lines") << u"<u>Line one</u>\nline two"_s << false;
        QTest::newRow("entity alone") << u"Tom &amp; Jerry"_s << true;
        QTest::newRow("angle brackets, no tag") << u"x < 3 and y > 2"_s << true;
        QTest::newRow("markup on a later line") << u"first line\n<b>second</b>"_s << true;
    }
    void toolTipShowsItsTextAsWritten()
    {
        QFETCH(QString, text);
        QFETCH(bool, unchanged);
        const QString tip = plainToolTip(text);
        if (unchanged)
            QCOMPARE(tip, text);
        QWidget widget;
        widget.resize(200, 40);
        widget.setToolTip(tip);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), widget.mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(&widget, &help);
        QLabel *shown = nullptr;
        QTRY_VERIFY([&shown] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *label = qobject_cast<QLabel *>(window); label && label->isVisible()
                    && label->objectName() == u"qtooltip_label"_s)
                    shown = label;
            }
            return shown != nullptr;
        }());
        // Qt's tooltip draws its text as rich text when it looks like markup.
        const bool rich = shown->textFormat() == Qt::RichText
                          || (shown->textFormat() == Qt::AutoText && Qt::mightBeRichText(shown->text()));
        QTextDocument document;
        document.setHtml(shown->text());
        QCOMPARE(rich ? document.toPlainText() : shown->text(), text);
        QCOMPARE(toolTipShownText(tip), text);
        QToolTip::hideText();
    }
};

PELKO_TEST(TextLabelTest)

} // namespace pelko

#include "tst_text_label.moc"
