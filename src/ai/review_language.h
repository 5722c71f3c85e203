#pragma once
// Where the language of a new review set comes from: the interface, the spoken language of the chosen lectures, or
// the language they were translated into. One stored choice for the whole application; the offered options are
// worked out afresh from the lectures each time, so they follow the interface and the recordings. Main thread.
#include "model/raw_enum.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>

namespace pelko {

class MeetingProject;

enum class ReviewLanguageCase : quint8 { app, recording, translation };

struct ReviewLanguageOption;

class ReviewLanguage : public RawEnum<ReviewLanguage, ReviewLanguageCase, 3>
{
public:
    using enum ReviewLanguageCase;
    using RawEnum::RawEnum;

    static constexpr std::array<std::u16string_view, 3> kRawValues{u"app", u"recording", u"translation"};
    static constexpr QLatin1StringView kDefaultsKey{"review.languageSource"};

    using Option = ReviewLanguageOption;

    // The stored choice; app when there is none or it is no case.
    static ReviewLanguage saved();
    static void setSaved(ReviewLanguage source);

    // The app option first, then recording when every lecture is spoken in one language (judged by its two
    // letters), then translation when every lecture is translated into one language.
    static QList<Option> options(const QList<MeetingProject *> &recordings);
    // The option of the stored choice, else the app option; the stored choice is left as it is.
    static Option currentOption(const QList<MeetingProject *> &recordings);
};

// One choice as offered for a list of lectures; identified in lists by its source.
struct ReviewLanguageOption {
    ReviewLanguage source;
    // Sent as the job's language.
    QString code;
    // The menu label, in the interface language of the moment it was made.
    QString title;
    bool operator==(const ReviewLanguageOption &) const = default;
};

} // namespace pelko
