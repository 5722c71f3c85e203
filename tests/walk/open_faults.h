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
inline constexpr std::array<OpenFault, 0> kOpenFaults{};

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
