// What the program draws as symbols, read from its own source: every symbol name a string literal hands to the
// symbol painters maps to an icon that paints something, every symbol character a screen draws as text is in the
// application's font, and a symbol that stands for a bare mark draws that mark, not a look-alike of the font's
// missing-glyph sign.
#include "support/test_registry.h"
#include "support/test_environment.h"
#include "ui/kit/app_font.h"
#include "ui/kit/symbol_icon.h"

#include <QDirIterator>
#include <QFile>
#include <QFontMetricsF>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_symbol_names_detail {

// One QString literal of a source file: u"…" or QStringLiteral("…"), where it starts and on which line.
struct Literal {
    QString text;
    qsizetype at = 0;
    int line = 0;
};

// A source file read as code: every comment and the inside of every literal blanked out, so brackets in texts do
// not count, and its QString literals beside it.
struct Source {
    QString path;
    QString code;
    QList<Literal> literals;
};

Source readSource(const QString &path)
{
    QFile file(path);
    Source source;
    source.path = path;
    if (!file.open(QIODevice::ReadOnly))
        return source;
    const QString text = QString::fromUtf8(file.readAll());
    QString code = text;
    int line = 1;
    qsizetype i = 0;
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k) {
            if (code[k] != u'\n')
                code[k] = u' ';
        }
    };
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\n') {
            ++line;
            ++i;
        } else if (text.mid(i, 2) == u"//") {
            const qsizetype end = text.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? text.size() : end;
            blank(i, stop);
            i = stop;
        } else if (text.mid(i, 2) == u"/*") {
            const qsizetype end = text.indexOf(u"*/", i + 2);
            const qsizetype stop = end < 0 ? text.size() : end + 2;
            line += int(text.mid(i, stop - i).count(u'\n'));
            blank(i, stop);
            i = stop;
        } else if ((c == u'R' && text.mid(i, 2) == u"R\"") || text.mid(i, 3) == u"uR\"") {
            // A raw literal: R"delimiter( … )delimiter".
            const qsizetype quote = text.indexOf(u'"', i);
            const qsizetype open = text.indexOf(u'(', quote);
            const QString closing = u')' + text.mid(quote + 1, open - quote - 1) + u'"';
            const qsizetype end = text.indexOf(closing, open);
            const qsizetype stop = end < 0 ? text.size() : end + closing.size();
            line += int(text.mid(i, stop - i).count(u'\n'));
            blank(quote + 1, stop - 1);
            i = stop;
        } else if (c == u'\'' && i > 0 && text[i - 1].isDigit() && i + 1 < text.size() && text[i + 1].isDigit()) {
            // A digit separator (60'000), not a character literal.
            ++i;
        } else if (c == u'"' || c == u'\'') {
            qsizetype k = i + 1;
            QString value;
            while (k < text.size() && text[k] != c && text[k] != u'\n') {
                if (text[k] == u'\\' && k + 1 < text.size()) {
                    value += text[k + 1];
                    k += 2;
                } else {
                    value += text[k++];
                }
            }
            const bool qstring = c == u'"' && ((i > 0 && text[i - 1] == u'u' && (i < 2 || !text[i - 2].isLetterOrNumber()))
                                               || text.mid(std::max<qsizetype>(0, i - 15), 15) == u"QStringLiteral(");
            if (qstring)
                source.literals.append({value, i, line});
            blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    source.code = code;
    return source;
}

QList<Source> sources(const QStringList &folders)
{
    QList<Source> found;
    for (const QString &folder : folders) {
        QDirIterator it(QStringLiteral(PELKO_SOURCE_DIR) + u"/src/"_s + folder, {u"*.cpp"_s, u"*.h"_s}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(readSource(it.next()));
    }
    std::sort(found.begin(), found.end(), [](const Source &a, const Source &b) { return a.path < b.path; });
    return found;
}

// The call or the assignment a literal is part of: the name before the bracket that holds it (its callee, or the
// variable a braced list initialises), or the name assigned to, and which argument of the call the literal is in.
struct Holder {
    QString name;
    int argument = 0;
};

QString nameBefore(const QString &code, qsizetype end)
{
    qsizetype k = end;
    while (k > 0 && code[k - 1].isSpace())
        --k;
    // An array's size: "symbols[]".
    while (k > 0 && code[k - 1] == u']') {
        const qsizetype open = code.lastIndexOf(u'[', k - 1);
        if (open < 0)
            break;
        k = open;
        while (k > 0 && code[k - 1].isSpace())
            --k;
    }
    const qsizetype stop = k;
    while (k > 0 && (code[k - 1].isLetterOrNumber() || code[k - 1] == u'_'))
        --k;
    return code.mid(k, stop - k);
}

Holder holderOf(const QString &code, qsizetype at)
{
    Holder holder;
    int depth = 0;
    for (qsizetype i = at - 1; i >= 0; --i) {
        const QChar c = code[i];
        if (c == u')' || c == u']' || c == u'}') {
            ++depth;
        } else if (c == u'(' || c == u'[' || c == u'{') {
            if (depth > 0) {
                --depth;
                continue;
            }
            qsizetype before = i;
            while (before > 0 && code[before - 1].isSpace())
                --before;
            // A braced list after "=" initialises the variable named before it.
            if (c == u'{' && before > 0 && code[before - 1] == u'=')
                holder.name = nameBefore(code, before - 1);
            else
                holder.name = nameBefore(code, i);
            return holder;
        } else if (depth == 0 && c == u',') {
            ++holder.argument;
        } else if (depth == 0 && c == u';') {
            return holder;
        } else if (depth == 0 && c == u'=' && i > 0 && !QStringView(u"=!<>+-*/").contains(code[i - 1])
                   && (i + 1 >= code.size() || code[i + 1] != u'=')) {
            holder.name = nameBefore(code, i);
            return holder;
        }
    }
    return holder;
}

// The form of a symbol name: lower-case words and numbers joined by dots ("checkmark.circle.fill", "gearshape.2").
bool looksLikeSymbolName(const QString &text)
{
    static const QRegularExpression form(u"^[a-z][a-z0-9]*(\\.[a-z0-9]+)*$"_s);
    return form.match(text).hasMatch();
}

// Whether a literal in this place is handed on as a symbol name: an argument of a call, or the value of a variable,
// whose name speaks of a symbol. A tutorial's symbol node takes its own identity first and its symbol after it;
// weather symbols are drawn from the weather pictures, not from the symbol table.
bool namesASymbol(const Holder &holder)
{
    if (!holder.name.contains(u"ymbol"_s) || holder.name.startsWith(u"Weather"_s) || holder.name.startsWith(u"weather"_s))
        return false;
    return !(holder.name.endsWith(u"ymbolNode"_s) && holder.argument == 0);
}

// Whether `icon` paints anything at all.
bool paints(const QIcon &icon)
{
    const QImage image = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

// Characters that a screen shows as symbols rather than as words: signs, arrows, shapes and marks, private-use
// code points and emoji, and every punctuation mark beyond ASCII (bullets, middle dots, guillemets, dashes).
bool isSymbolCharacter(char32_t c)
{
    if (c < 0x80)
        return false;
    switch (QChar::category(c)) {
    case QChar::Symbol_Math:
    case QChar::Symbol_Other:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Other_PrivateUse:
    case QChar::Punctuation_Other:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
        return true;
    default:
        return false;
    }
}

// The coverage of a `side`-pixel square painted by `paint` in black: one value per pixel.
QList<double> coverage(int side, const std::function<void(QPainter &, const QRectF &)> &paint)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, QRectF(0, 0, side, side));
    }
    QList<double> values;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            values.append(qAlpha(image.pixel(x, y)) / 255.0);
    }
    return values;
}

// How far apart two pictures of the same size are: the share of the pixels where they differ.
double distance(const QList<double> &a, const QList<double> &b)
{
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum / double(a.size());
}

// A character of the app's font fitted into the square: its ink box scaled to the square's height, centred.
void paintCharacter(QPainter &painter, const QRectF &square, const QString &text)
{
    QFont font = appFont(100, FontWeight::regular);
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.tightBoundingRect(text);
    const double scale = square.height() / std::max(ink.width(), ink.height());
    painter.translate(square.center());
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(-ink.center(), text);
}

} // namespace pelko::tst_symbol_names_detail

namespace pelko {

class SymbolNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySymbolNameInTheSourceMapsToAnIcon()
    {
        using namespace tst_symbol_names_detail;
        QMap<QString, QStringList> names;
        for (const Source &source : sources({u"core"_s, u"model"_s, u"ui"_s, u"app"_s})) {
            if (source.path.endsWith(u"/ui/kit/symbol_icon.cpp"))
                continue;
            for (const Literal &literal : source.literals) {
                if (looksLikeSymbolName(literal.text) && namesASymbol(holderOf(source.code, literal.at)))
                    names[literal.text].append(source.path.section(u"/src/"_s, -1) + u':' + QString::number(literal.line));
            }
        }
        // The scan sees the program's symbols: the table's names are used across every area.
        QVERIFY2(names.size() > 100, qPrintable(u"only %1 symbol names found"_s.arg(names.size())));
        QVERIFY(names.contains(u"checkmark"_s));
        QVERIFY(names.contains(u"exclamationmark.bubble"_s));
        QStringList faults;
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            const QIcon icon = symbolIcon(it.key());
            if (icon.isNull() || !paints(icon))
                faults << it.key() + u" (" + it.value().join(u", "_s) + u')';
        }
        QVERIFY2(faults.isEmpty(), qPrintable(u"symbols without an icon: "_s + faults.join(u"; "_s)));
    }

    void symbolsDrawnAsTextAreInTheAppFont()
    {
        using namespace tst_symbol_names_detail;
        const QFontMetricsF metrics(appFont(13, FontWeight::regular));
        QMap<char32_t, QStringList> drawn;
        for (const Source &source : sources({u"ui"_s, u"app"_s})) {
            for (const Literal &literal : source.literals) {
                for (const char32_t c : literal.text.toUcs4()) {
                    if (isSymbolCharacter(c))
                        drawn[c].append(source.path.section(u"/src/"_s, -1) + u':' + QString::number(literal.line));
                }
            }
        }
        // The bullet of the practice notes, the middle dot of the cards' lines, the arrows of the shortcuts.
        QVERIFY(drawn.contains(U'·'));
        QStringList faults;
        for (auto it = drawn.cbegin(); it != drawn.cend(); ++it) {
            if (!metrics.inFontUcs4(it.key()))
                faults << u"U+%1 %2 (%3)"_s.arg(quint32(it.key()), 4, 16, QLatin1Char('0'))
                              .arg(QString::fromUcs4(&it.key(), 1), it.value().first());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(u"symbols the font cannot draw: "_s + faults.join(u"; "_s)));
    }

    // A button that switches something on and off shows which state it is in by its symbol alone: the two symbols
    // of its states draw different pictures.
    void aToggleShowsItsStateBySymbol_data()
    {
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("off");
        QTest::newRow("floating captions pinned") << u"pin.fill"_s << u"pin.slash"_s;
        QTest::newRow("notes format pinned") << u"pin.fill"_s << u"pin"_s;
    }
    void aToggleShowsItsStateBySymbol()
    {
        using namespace tst_symbol_names_detail;
        QFETCH(QString, on);
        QFETCH(QString, off);
        constexpr int side = 24;
        const QList<double> drawnOn = coverage(side, [&](QPainter &painter, const QRectF &square) {
            paintSymbol(painter, square, on, Qt::black);
        });
        const QList<double> drawnOff = coverage(side, [&](QPainter &painter, const QRectF &square) {
            paintSymbol(painter, square, off, Qt::black);
        });
        QVERIFY2(distance(drawnOn, drawnOff) > 0.05,
                 qPrintable(u"\"%1\" and \"%2\" draw the same picture"_s.arg(on, off)));
    }

    // The theme's question-mark icon is a mark in a diamond: beside a text it reads as the replacement character
    // "\uFFFD" of a glyph the font lacks.
    void aBareMarkLooksLikeThatMark_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("mark");
        QTest::newRow("questionmark") << u"questionmark"_s << u"?"_s;
        QTest::newRow("checkmark") << u"checkmark"_s << u"✓"_s;
        QTest::newRow("plus") << u"plus"_s << u"+"_s;
    }
    void aBareMarkLooksLikeThatMark()
    {
        using namespace tst_symbol_names_detail;
        QFETCH(QString, symbol);
        QFETCH(QString, mark);
        constexpr int side = 48;
        const QList<double> drawn = coverage(side, [&](QPainter &painter, const QRectF &square) {
            paintSymbol(painter, square, symbol, Qt::black);
        });
        const QList<double> asMark = coverage(side, [&](QPainter &painter, const QRectF &square) {
            paintCharacter(painter, square, mark);
        });
        const QList<double> asMissing = coverage(side, [&](QPainter &painter, const QRectF &square) {
            paintCharacter(painter, square, QString(QChar(0xFFFD)));
        });
        QImage picture(side * 3, side, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            paintSymbol(painter, QRectF(0, 0, side, side), symbol, Qt::black);
            painter.save();
            paintCharacter(painter, QRectF(side, 0, side, side), mark);
            painter.restore();
            paintCharacter(painter, QRectF(2 * side, 0, side, side), QString(QChar(0xFFFD)));
        }
        picture.save(test::artifactsFolder() + u"/symbol-mark-"_s + symbol + u".png"_s);
        QVERIFY2(distance(drawn, asMark) < distance(drawn, asMissing),
                 qPrintable(u"\"%1\" looks more like the missing-glyph sign than like \"%2\""_s.arg(symbol, mark)));
    }
};

PELKO_TEST(SymbolNamesTest)

} // namespace pelko

#include "tst_symbol_names.moc"
