/*
 * Looks a kind up in a fixed table and joins its two texts with bilingualText, or returns nothing
 * when no row matches.
 */
#include "ui/review/cram_point_kind.h"

#include "core/bilingual_text.h"

using namespace Qt::StringLiterals;

namespace pelko {

std::optional<QString> cramPointKindLabel(const QString &kind)
{
    struct Label {
        QStringView kind;
        QStringView zh;
        QStringView en;
    };
    // The rows are views of string literals, so the table is built at compile time; QStrings are
    // made just for the row that matches.
    static constexpr Label kLabels[] = {
        {u"definition", u"定义", u"Definition"}, {u"concept", u"概念", u"Concept"},
        {u"formula", u"公式", u"Formula"},       {u"steps", u"步骤", u"Steps"},
        {u"example", u"例子", u"Example"},       {u"compare", u"对比", u"Compare"},
        {u"mistake", u"易错", u"Common mistake"}, {u"exam", u"考试重点", u"Exam focus"},
    };
    for (const Label &label : kLabels) {
        if (label.kind == kind)
            return bilingualText(label.zh.toString(), label.en.toString());
    }
    return std::nullopt;
}

} // namespace pelko
