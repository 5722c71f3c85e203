// The live relay's replies from the maker's server: a session, a page of its history (segments and notes), the
// account's active session, the notes with their body in its format, who has the notes open, and a notes save's
// answer, each read as the viewer and the recording device read them.
#include "fuzz/fuzz_driver.h"
#include "live/notes/live_notes_model.h"
#include "live/notes_body_format.h"
#include "live/wire/live_wire.h"
#include "model/document/summary_document.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace pelko::fuzz::live_relay_detail {

void readNotes(const std::optional<LiveNotes> &notes)
{
    if (notes && notes->notes)
        (void)decodeNotesBody(notes->notes->format, notes->notes->body);
}

// A notes reply whose body is a document, written as the recording device writes one.
QByteArray documentNotes()
{
    const QString body = SummaryDocument::canonicalJSON(markdownToDocument(u"# Heat\n- **Carnot** cycle\n\nEnd"_s).blocks);
    const QJsonObject notes{{u"version"_s, 3}, {u"notes"_s, QJsonObject{{u"format"_s, u"pelko-doc"_s}, {u"body"_s, body}}}};
    return QJsonDocument(notes).toJson(QJsonDocument::Compact);
}

QString readReplies(const QByteArray &input)
{
    QStringList read;
    if (const auto session = LiveSession::decode(input)) {
        (void)session->pausedAway();
        read << u"session"_s;
    }
    if (const auto events = LiveEvents::decode(input)) {
        readNotes(events->notes);
        (void)events->toJson();
        read << u"events"_s;
    }
    if (LiveActive::decode(input))
        read << u"active"_s;
    const auto notes = LiveNotes::decode(input);
    readNotes(notes);
    if (notes)
        read << u"notes"_s;
    if (LivePresence::decode(input))
        read << u"presence"_s;
    if (LiveNotesModel::R::decode(input))
        read << u"notes model"_s;
    return read.isEmpty() ? u"refused"_s : read.join(u", "_s);
}

} // namespace pelko::fuzz::live_relay_detail

PELKO_FUZZ_READER(live_relay)
{
    pelko::fuzz::FuzzReader reader;
    const QByteArray session = R"({"id":"S1","device_id":"dev-a","device_name":"Desk","platform":"mac",)"
                               R"("status":"recording","elapsed_ms":1200,"offset_ms":60000,"seq":4,)"
                               R"("control":{"id":3,"action":"pause","device_name":"Phone","platform":"ios"},)"
                               R"("this_device":true,"recording_id":"ab-1","category_id":"none","away":false,)"
                               R"("server_time":"2025-03-01T08:30:00Z","notes_version":2,"segment_count":1})";
    reader.seeds = {
        session,
        R"({"session":)" + session
            + R"(,"segments":[{"id":"g1","seq":1,"start_ms":0,"end_ms":4500.5,"text":"Good morning",)"
              R"("translation":"\u65e9\u4e0a\u597d","speaker":"A","final":false}],"next":2,"more":true,)"
              R"("notes":{"version":2,"notes":{"format":"markdown","body":"# Heat\n- **Carnot** cycle\n1. a"},)"
              R"("device_name":"Desk","updated_at":"2025-03-01T08:31:00Z"}})",
        R"({"session":)" + session + R"(,"state":"st-1"})",
        pelko::fuzz::live_relay_detail::documentNotes(),
        R"({"others":[{"device_name":"Phone","platform":"ios"}],"ttl":30,"editor":{"device_name":"Desk",)"
        R"("platform":"windows","since":"2025-03-01T08:30:00Z","this_device":false},"state":"p-1"})",
    };
    reader.tokens = {"{\"", "\":", "[{", "null", "1e308", "-1", "3.5", "9223372036854775808", "\"segments\":[{",
                     "\"notes\":{\"format\":\"pelko-doc\",\"body\":\"", "\"format\":\"markdown\"", "\\\"", "\\n# ",
                     "\\n- ", "**", "\\ud800", "\\u0000", "\\u0301"};
    reader.read = &pelko::fuzz::live_relay_detail::readReplies;
    reader.inputs = 5000;
    return reader;
}
