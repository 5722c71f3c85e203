// The keys that recognise one course under its many titles, the course colours and the folder names proposed
// for a timetable's courses.
#include "model/alphanumeric_text.h"
#include "support/test_registry.h"
#include "timetable/course_keys.h"
#include "timetable/course_palette.h"

#include <QTest>
#include <limits>

using namespace pelko;
using namespace Qt::StringLiterals;

namespace tst_course_keys_detail {

// Fills in only the title and the code and leaves every other field at its default, so a folder
// name row can depend on nothing but these two.
TimetableCourse course(const QString &title, const QString &code)
{
    TimetableCourse made;
    made.title = title;
    made.code = code;
    return made;
}

} // namespace tst_course_keys_detail

// A slot ending in _data fills a table, and the slot of the same name without the suffix runs once
// per row. QTEST looks the expected value up by column name, so a renamed column has to change in
// both slots.
class CourseKeysTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keys_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("matchKey");
        QTest::addColumn<QString>("codeKey");
        // The match key finds a code anywhere in the title, but the code key takes the "code:"
        // form only when the title begins with one. Here it falls back to all letters and digits
        // of the title, in lower case.
        QTest::newRow("code at the end") << u"Intro to cs-101"_s << u"CS101"_s << u"introtocs101"_s;
        QTest::newRow("code in parentheses") << u"Data Structures (CS201)"_s << u"CS201"_s << u"datastructurescs201"_s;
        // Spaces around the hyphen are too loose for the match key, which becomes the whole title
        // in lower case. The code key ignores them and still reads cs101.
        QTest::newRow("spaced hyphen") << u"CS - 101 Lecture"_s << u"cs - 101 lecture"_s << u"code:cs101"_s;
        QTest::newRow("hyphen") << u"CS-101 Lecture"_s << u"CS101"_s << u"code:cs101"_s;
        QTest::newRow("four digits") << u"PHYS 1101"_s << u"PHYS1101"_s << u"code:phys1101"_s;
        // A code has at most six letters. The match key takes the six nearest the digits, so the A
        // is dropped; the code key wants the code at the very start and falls back to the whole
        // title.
        QTest::newRow("seven letters") << u"ABCDEFG101"_s << u"BCDEFG101"_s << u"abcdefg101"_s;
        QTest::newRow("no code, spaces around") << u"  Chemistry Lab \t"_s << u"chemistry lab"_s
                                                << u"chemistrylab"_s;
        QTest::newRow("line break kept by the match key") << u"Chemistry\n"_s << u"chemistry\n"_s << u"chemistry"_s;
        QTest::newRow("full-width digits are digits") << u"MA２０１ 线性代数"_s << u"MA２０１"_s
                                                      << u"code:ma２０１"_s;
    }

    void keys()
    {
        QFETCH(QString, title);
        QTEST(courseMatchKey(title), "matchKey");
        QTEST(courseCodeKey(title), "codeKey");
    }

    void alphanumericKeys()
    {
        QCOMPARE(alphanumericKey(u"CS-101 Lecture!"_s), u"cs101lecture"_s);
        QCOMPARE(alphanumericKey(u"线性代数（上）· Ⅱ"_s), u"线性代数上ⅱ"_s);
    }

    void shortForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("prefix");
        QTest::addColumn<QString>("shortTitle");
        // Typed rather than a bare std::nullopt, because the type streamed into a row has to match
        // the type of its column.
        const std::optional<QString> none;
        QTest::newRow("code then title") << u"cs 101a Intro"_s << std::optional(u"CS"_s) << u"cs 101a Intro"_s;
        QTest::newRow("hyphenated code") << u"MATH-2001"_s << std::optional(u"MATH"_s) << u"MATH-2001"_s;
        QTest::newRow("two digits") << u"AB12"_s << std::optional(u"AB"_s) << u"AB12"_s;
        // One digit is not enough for a course code: AB12 above yields the prefix AB, AB1 yields
        // none.
        QTest::newRow("one digit") << u"AB1"_s << none << u"AB1"_s;
        QTest::newRow("no code") << u"Calculus"_s << none << u"Calculus"_s;
        QTest::newRow("subtitle and term") << u"Linear Algebra: Vector Spaces (Fall)"_s << none
                                           << u"Linear Algebra"_s;
        // Three words are kept, 29 characters here. The row with two long words stays whole at 38,
        // so the cut goes by words; only a single long word is cut by length, to 12 characters.
        QTest::newRow("long title") << u"Introduction to Computational Thinking and Data Science"_s << none
                                    << u"Introduction to Computational"_s;
        // Cutting at this colon would leave an empty title, so the text stays as it is.
        QTest::newRow("separator at the start") << u":Notes"_s << none << u":Notes"_s;
        QTest::newRow("full-width colon") << u"线性代数：向量空间"_s << none << u"线性代数"_s;
        QTest::newRow("one long word") << u"Pneumonoultramicroscopicsilicovolcanoconiosis"_s << none
                                       << u"Pneumonoultr"_s;
        QTest::newRow("two long words") << u"Electroencephalography Neurophysiology"_s << none
                                        << u"Electroencephalography Neurophysiology"_s;
    }

    void shortForms()
    {
        QFETCH(QString, text);
        QTEST(coursePrefix(text), "prefix");
        QTEST(shortCourseTitle(text), "shortTitle");
    }

    void palette()
    {
        QCOMPARE(paletteColor(8), coursePalette[0]);
        QCOMPARE(paletteColor(9), coursePalette[1]);
        // Indexes wrap around the eight colours in both directions: -1 and -9 both land on 7,
        // where a plain % 8 would give -1. The smallest qint64 is a multiple of 8 and lands on 0.
        QCOMPARE(paletteColor(-1), coursePalette[7]);
        QCOMPARE(paletteColor(-9), coursePalette[7]);
        QCOMPARE(paletteColor(std::numeric_limits<qint64>::min()), coursePalette[0]);
        QCOMPARE(coursePalette[3], (CourseColor{0.62, 0.40, 0.90}));
        // Pins the colour of one key, so a hash that varies between runs would fail here. The next
        // line requires that case makes no difference.
        QCOMPARE(colorForCourseKey(u"abc"_s), coursePalette[3]);
        QCOMPARE(colorForCourseKey(u"CS101"_s), colorForCourseKey(u"cs101"_s));
    }

    void folderNames_data()
    {
        using tst_course_keys_detail::course;
        QTest::addColumn<QList<TimetableCourse>>("courses");
        QTest::addColumn<QList<CourseFolderName>>("names");
        QTest::newRow("distinct prefixes")
            << QList{course(u"Algorithms"_s, u"CS101"_s), course(u"Calculus"_s, u"MA201"_s)}
            << QList<CourseFolderName>{{u"CS"_s, u"Algorithms"_s}, {u"MA"_s, u"Calculus"_s}};
        // Both codes shorten to CS, so both courses get their full code, the first one included.
        QTest::newRow("colliding prefixes")
            << QList{course(u"Algorithms"_s, u"CS101"_s), course(u"Systems"_s, u"CS102"_s)}
            << QList<CourseFolderName>{{u"CS101"_s, u"Algorithms"_s}, {u"CS102"_s, u"Systems"_s}};
        QTest::newRow("uncoded") << QList{course(u" Linear Algebra: Vectors "_s, {})}
                                 << QList<CourseFolderName>{{u"Linear Algebra"_s, u"Linear Algebra: Vectors"_s}};
        // The titles differ only in case and a trailing space and count as one course; the first
        // spelling is kept. PH1 has too few digits for a prefix, so the whole code names the
        // folder.
        QTest::newRow("same course twice") << QList{course(u"Physics"_s, u"PH1"_s), course(u"physics "_s, u"PH1"_s)}
                                           << QList<CourseFolderName>{{u"PH1"_s, u"Physics"_s}};
        QTest::newRow("empty title") << QList{course(u" \t"_s, u"CS101"_s)} << QList<CourseFolderName>();
        // Different titles still share one folder when their codes differ only in case, and the
        // first course supplies both code and title.
        QTest::newRow("codes differing in case")
            << QList{course(u"Intro"_s, u"CS101"_s), course(u"Intro Lab"_s, u"cs101"_s)}
            << QList<CourseFolderName>{{u"CS101"_s, u"Intro"_s}};
    }

    void folderNames()
    {
        QFETCH(QList<TimetableCourse>, courses);
        QTEST(courseFolderNames(courses), "names");
    }
};

PELKO_TEST(CourseKeysTest)
#include "tst_course_keys.moc"
