/*
 * Checks how parseInlineMarkdown splits a text into styled runs. The helper shape writes the runs
 * back as one line of markdown-like text, and both tables compare that line with the expected one,
 * so a row shows the run boundaries and the styles together.
 */
#include "core/inline_markdown.h"
#include "support/test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace pelko::tst_inline_markdown_detail {

// The runs as "text" with their styles: *italic*, **bold**, ~~strike~~, `code`, and [text](link).
QString shape(const StyledText &styled)
{
    // The marks are wrapped in a fixed order, from code on the inside through italic, bold and
    // strikethrough to the link outside. The expected texts must follow that order and not the one
    // in the source, so emphasis around a link is expected as stars inside the brackets.
    QStringList parts;
    for (const TextRun &run : styled.runs()) {
        QString part = run.text;
        if (run.code)
            part = u'`' + part + u'`';
        if (run.italic)
            part = u'*' + part + u'*';
        if (run.bold)
            part = u"**"_s + part + u"**"_s;
        if (run.strikethrough)
            part = u"~~"_s + part + u"~~"_s;
        if (run.hasLink())
            part = u'[' + part + u"]("_s + run.link.toString() + u')';
        parts << part;
    }
    // The bar shows where one run ends and the next begins, so text split into too many runs fails
    // even if its styles are right.
    return parts.join(u'|');
}

} // namespace pelko::tst_inline_markdown_detail

namespace pelko {

class InlineMarkdownTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void autolinks_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("runs");
        QTest::newRow("web address") << u"see <https://example.org/a?b=c> now"_s
                                     << u"see |[https://example.org/a?b=c](https://example.org/a?b=c)| now"_s;
        // An address without a scheme gets mailto: in its link, while the visible text stays as
        // written.
        QTest::newRow("mail address") << u"<ann@example.org>"_s << u"[ann@example.org](mailto:ann@example.org)"_s;
        QTest::newRow("a space inside is no link") << u"<https://a b>"_s << u"<https://a b>"_s;
        QTest::newRow("a tab inside is no link") << u"<https://a\tb>"_s << u"<https://a\tb>"_s;
        QTest::newRow("a < inside is no link") << u"<https://a<b>"_s << u"<https://a<b>"_s;
        // The first angle is followed by a space and stays plain text; the search must start
        // afresh at the second one.
        QTest::newRow("an open angle, then a link") << u"< <mailto:x@y>"_s << u"< |[mailto:x@y](mailto:x@y)"_s;
        QTest::newRow("no closing angle") << u"a <https://x"_s << u"a <https://x"_s;
        QTest::newRow("unclosed, then closed") << u"<a <b> c"_s << u"<a <b> c"_s;
        QTest::newRow("many opens and one close") << u"<b <b <b x:y>"_s << u"<b <b <b x:y>"_s;
        // An angle inside ends the earlier attempt, so only the last opening before the close
        // makes a link and all before it stays text.
        QTest::newRow("scheme, then many opens") << u"<ab:c<<<ab:d>"_s << u"<ab:c<<|[ab:d](ab:d)"_s;
        QTest::newRow("an empty pair") << u"<>"_s << u"<>"_s;
        QTest::newRow("a control character inside") << u"<ab:c\u0001d>"_s << u"<ab:c\u0001d>"_s;
        QTest::newRow("non-ASCII inside") << u"<ab:ü>"_s << u"[ab:ü](ab:ü)"_s;
        QTest::newRow("emphasis around a link") << u"*<https://x.org>*"_s << u"[*https://x.org*](https://x.org)"_s;
        // The C++ literal holds a single backslash, which takes the meaning from the angle and is
        // itself dropped.
        QTest::newRow("escaped angle") << u"\\<https://x.org>"_s << u"<https://x.org>"_s;
        QTest::newRow("a code span holds the angle") << u"`<https://x.org>`"_s << u"`<https://x.org>`"_s;
    }
    void autolinks()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, runs);
        QCOMPARE(tst_inline_markdown_detail::shape(parseInlineMarkdown(markdown)), runs);
    }

    // Each run carries the styles of every span around it, however deep the spans nest.
    void nestedSpans_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("runs");
        // Four runs come out: "a " in italic, "b" in both styles, " c" in italic again and " d"
        // plain.
        QTest::newRow("strong in emphasis") << u"*a **b** c* d"_s << u"*a *|***b***|* c*| d"_s;
        QTest::newRow("both at once") << u"***both*** plain"_s << u"***both***| plain"_s;
        QTest::newRow("emphasis in a link") << u"[x *y*](https://u.org) z"_s
                                            << u"[x ](https://u.org)|[*y*](https://u.org)| z"_s;
        QTest::newRow("strike around strong") << u"~~a **b**~~"_s << u"~~a ~~|~~**b**~~"_s;
        // 100,000 spans inside each other once took a stack frame each and overflowed the stack.
        QTest::newRow("200000 stars on each side")
            << QString(200000, u'*') + u"x"_s + QString(200000, u'*') << u"**x**"_s;
    }
    // In the row with 200,000 stars, each side pairs up into 100,000 strong spans with no star
    // left for emphasis. Bold is on or off for a run, so all that nesting shows as a single pair
    // of double stars.
    void nestedSpans()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, runs);
        QCOMPARE(tst_inline_markdown_detail::shape(parseInlineMarkdown(markdown)), runs);
    }
};

} // namespace pelko

PELKO_TEST(InlineMarkdownTest)
#include "tst_inline_markdown.moc"
