#pragma once
// Faults the walks have found in the program and that are not mended yet. Each entry names the rule and a piece of
// the finding (the widget's class or object name, or the road) precisely enough to match only that fault; the walk
// lists them as open on every run and fails on every finding not listed here. An entry goes when its fault is
// mended.
#include <QString>
#include <QStringList>

#include <array>

namespace pelko::test {

struct OpenFault
{
    // The rule's name as the check and the walk write it ("contrast", "squeezed", "click did nothing", …).
    const char16_t *rule;
    // A piece of the finding's line that only this fault has.
    const char16_t *where;
};

// Empty while every fault the walks found is mended; entries are added as {rule, where}, the count with them.
//
// A menu picker's menu (Settings' microphone and purpose pickers, the recording's languages) opens with its chosen
// entry under the highlight, and that entry's symbol is drawn in the highlighted text's white over the light look's
// pale highlight (1.95:1). Found once the page walk pressed the pickers, which are no buttons.
//
// The timetable's editor opened from a class's row on the Events page (the page walk presses the rows since they
// are cards, not buttons), in the light look: the red symbol of Delete Entire Timetable stands at 2.89:1 on the
// sheet's grey, and the long bilingual class title of the walk's timetable is cut in its summary row.
inline constexpr std::array<OpenFault, 3> kOpenFaults{{
    {u"contrast", u"icon has a contrast of 1.95:1 (#fefefe on #9cbce1)"},
    {u"contrast", u"in pelko::TimetableEditorSheet#TimetableEditorSheet: its symbol has a contrast of 2.89:1 (#fd574e on #f4f5f7)"},
    {u"text-cut", u"\"线性代数 Linear Algebra and Its Applications MATH 2010\" in pelko::TimetableEditorSheet#TimetableEditorSheet"},
}};

// The entry `finding` is an open fault of, or -1.
inline qsizetype openFaultOf(const QString &finding)
{
    for (qsizetype index = 0; index < qsizetype(kOpenFaults.size()); ++index) {
        const OpenFault &fault = kOpenFaults[index];
        if (finding.contains(QString::fromUtf16(u": ") + QString::fromUtf16(fault.rule))
            && finding.contains(QString::fromUtf16(fault.where)))
            return index;
    }
    return -1;
}

} // namespace pelko::test
