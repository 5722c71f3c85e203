/*
 * Builds the three shapes of request, one per phase, and turns a finished one into the JSON object
 * to send. A part begins as a full request and then has its phase and part text set, while a merge
 * starts from an empty request so that no transcript travels with it. The makers only copy values;
 * which keys appear is decided in toJson().
 */
#include "ai/summary_prompt_request.h"

using namespace Qt::StringLiterals;

namespace pelko {

SummaryPromptRequest SummaryPromptRequest::full(const Common &common, const QString &transcript)
{
    SummaryPromptRequest request;
    request.phase = u"full"_s;
    request.language = common.language;
    request.hasTimestamps = common.hasTimestamps;
    request.title = common.title;
    request.sourceDescription = common.sourceDescription;
    request.transcript = transcript;
    request.recordingDate = common.recordingDate;
    request.purpose = common.purpose;
    return request;
}

SummaryPromptRequest SummaryPromptRequest::part(const Common &common, const QString &transcript, int number,
                                                int count)
{
    // A field added to full() reaches the parts as well through this call.
    SummaryPromptRequest request = full(common, transcript);
    request.phase = u"part"_s;
    request.partInfo = partInfoText(number, count);
    return request;
}

SummaryPromptRequest SummaryPromptRequest::merge(const Common &common, const QString &partialSummaries)
{
    // recordingDate stays unset too, so its key is missing from a merge, whereas title,
    // sourceDescription and transcript still go out as empty strings because toJson() inserts them
    // in every phase.
    SummaryPromptRequest request;
    request.phase = u"merge"_s;
    request.language = common.language;
    request.hasTimestamps = common.hasTimestamps;
    request.partialSummaries = partialSummaries;
    request.purpose = common.purpose;
    return request;
}

QString SummaryPromptRequest::partInfoText(int number, int count)
{
    // The first arg() fills %1 and the second %2: number 2 and count 5 give "This is part 2 of 5".
    return u"This is part %1 of %2 of a longer session. Summarize only this part."_s.arg(number).arg(count);
}

JsonObject SummaryPromptRequest::toJson() const
{
    JsonObject object{
        {u"phase"_s, phase},
        {u"language"_s, language},
        {u"hasTimestamps"_s, hasTimestamps},
        {u"title"_s, title},
        {u"sourceDescription"_s, sourceDescription},
        {u"transcript"_s, transcript},
    };
    object.insertIf(u"recordingDate"_s, recordingDate);
    object.insertIf(u"partInfo"_s, partInfo);
    object.insertIf(u"partialSummaries"_s, partialSummaries);
    object.insert(u"purpose"_s, purpose);
    return object;
}

} // namespace pelko
