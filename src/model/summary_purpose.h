#pragma once
// Who a summary is for.
#include "model/raw_enum.h"

#include <QLatin1StringView>

namespace pelko {

enum class SummaryPurposeCase : quint8 { study, work };

class SummaryPurpose : public RawEnum<SummaryPurpose, SummaryPurposeCase, 2>
{
public:
    using enum SummaryPurposeCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 2> kRawValues{u"study", u"work"};
    static constexpr QLatin1StringView kDefaultsKey{"summary.purpose"};
    static constexpr SummaryPurposeCase kDefaultChoice = study;

    // The user's stored choice, read afresh on every call: exactly "work" is work, anything else study.
    static SummaryPurpose current();
    // One line on what the purpose changes.
    QString detail() const;
};

} // namespace pelko
