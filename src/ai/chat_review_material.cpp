// Review sets as material of a question: numbered entries after the context's own, each item carrying a number
// ("Card 5", "Quiz Q3", "Practice Q2") that the model quotes, so the student can find the item it means.
#include "ai/chat_service.h"

#include "core/bilingual_text.h"
#include "core/stored_json.h"
#include "model/meeting_project.h"
#include "review/review_set.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

namespace chat_review_material_detail {

// Sent as the first appended entry, ahead of the sets. The labels quoted here must stay the same
// as those flashcards, quiz and practice pass to itemLine, or the model is told of numbers that no
// item carries.
constexpr auto kInstructions =
    u"[Review material] The student also attached the review sets below; answer from them too. Every item has a "
    u"number. When you refer to an item, use its number exactly as written (for example \"Quiz Q3\", \"Practice "
    u"Q2\", \"Card 5\"), so the student can find it. When the student says \"question 3\" or \"第 3 题\" without "
    u"saying which part, it means the item with that number: Quiz Q3 first, Practice Q3 if that fits better; if both "
    u"fit, say which one you answered.";

// "\nQuiz Q3 [Week 2]: text": the item's number as the model is told to quote it.
QString itemLine(const QString &label, qsizetype index, const std::optional<QString> &chapter, const QString &text)
{
    // `index` counts from zero, so 2 with the label "Quiz Q" reads "Quiz Q3". The leading break is
    // what separates items; the text is flattened to one line so that its own breaks can't look
    // like new ones.
    return u"\n"_s + label + QString::number(index + 1) + ChatService::chapterTag(chapter) + u": "_s
        + ChatService::oneLine(text);
}

// Numbers follow the position in `cards` and start again at 1 in each set; the header at the top
// of the entry tells two sets' "Card 1" apart.
QString flashcards(const QString &header, const QList<ReviewCard> &cards)
{
    QString text = header + u"\n-- Flashcards --"_s;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const ReviewCard &card = cards.at(i);
        text += itemLine(u"Card "_s, i, card.chapter, card.front) + u" => "_s + ChatService::oneLine(card.back);
    }
    return text;
}

QString quiz(const QString &header, const QList<ReviewQuestion> &questions)
{
    QString text = header + u"\n-- Quiz (multiple choice) --"_s;
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const ReviewQuestion &question = questions.at(i);
        text += itemLine(u"Quiz Q"_s, i, question.chapter, question.question);
        for (qsizetype j = 0; j < question.choices.size(); ++j)
            text += u"\n  "_s + ChatService::choiceLetter(j) + u". "_s + ChatService::oneLine(question.choices.at(j));
        // A stored answer outside the choices names nothing; better no answer than a wrong one.
        if (question.answer >= 0 && question.answer < question.choices.size())
            text += u"\n  Correct: "_s + ChatService::choiceLetter(question.answer);
        // Tested after flattening, so an explanation of blanks alone adds no line.
        if (const QString explanation = ChatService::oneLine(question.explanation); !explanation.isEmpty())
            text += u"\n  Explanation: "_s + explanation;
    }
    return text;
}

QString practice(const QString &header, const QList<ReviewPracticeItem> &items)
{
    QString text = header + u"\n-- Practice (short-answer self-test) --"_s;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ReviewPracticeItem &item = items.at(i);
        text += itemLine(u"Practice Q"_s, i, item.chapter, item.question);
        if (!item.answer.isEmpty())
            text += u"\n  Model answer: "_s + ChatService::oneLine(item.answer);
        if (!item.points.isEmpty()) {
            QStringList points;
            for (const QString &point : item.points)
                points.append(ChatService::oneLine(point));
            text += u"\n  Key points: "_s + points.join(u"; "_s);
        }
    }
    return text;
}

// The key points of the set's recordings, one line per summary section that has any.
QStringList cramLines(const ReviewSet &set, const QHash<QString, const MeetingProject *> &recordingsByID)
{
    QStringList lines;
    for (const QString &id : set.recordingIDs) {
        // Ids are lower-cased here as they are when attachReviewMaterial fills the hash. An id
        // with no entry gives a null pointer, and that recording is passed over.
        const MeetingProject *recording = recordingsByID.value(id.toLower());
        if (!recording)
            continue;
        const std::optional<MeetingSummary> summary = recording->summary();
        if (!summary)
            continue;
        for (qsizetype k = 0; k < summary->sections.size(); ++k) {
            const TopicSection &section = summary->sections.at(k);
            QStringList points;
            for (const KeyPoint &point : section.keyPoints) {
                if (QString text = ChatService::oneLine(point.text); !text.isEmpty())
                    points.append(std::move(text));
            }
            if (points.isEmpty())
                continue;
            QString sectionName = ChatService::oneLine(section.title);
            // Counts the section's place among all sections, including those skipped for having no
            // points: an untitled second section is "Part 2" even if it yields the first line.
            if (sectionName.isEmpty())
                sectionName = u"Part "_s + QString::number(k + 1);
            // Numbered by the lines already made, so the count runs on across recordings without
            // gaps.
            lines.append(u"Cram "_s + QString::number(lines.size() + 1) + u" ("_s + recording->displayTitle()
                         + u" / "_s + sectionName + u"): "_s + points.join(u"; "_s));
        }
    }
    return lines;
}

} // namespace chat_review_material_detail

QString ChatService::oneLine(const QString &text)
{
    // Swallows the white space around a break and further breaks after it: "a \n\n b" becomes "a
    // b". Runs of spaces inside a line stay.
    static const QRegularExpression lineBreaks(u"\\s*\\n\\s*"_s, QRegularExpression::UseUnicodePropertiesOption);
    return QString(text).replace(lineBreaks, u" "_s).trimmed();
}

QString ChatService::chapterTag(const std::optional<QString> &chapter)
{
    if (!chapter)
        return {};
    // A chapter of white space alone counts as none, which avoids empty brackets.
    const QString line = oneLine(*chapter);
    return line.isEmpty() ? QString() : u" ["_s + line + u']';
}

// Letters for the first ten choices, then the one-based position: 0 gives "A", 9 gives "J", 10
// gives "11". The quiz uses it for both the choices and the "Correct" line, so the two agree.
QString ChatService::choiceLetter(qint64 index)
{
    if (index >= 0 && index < 10)
        return QString(QChar(char16_t(u'A' + index)));
    return QString::number(index + 1);
}

ChatService::Context ChatService::attachReviewMaterial(const Context &context, const QList<ReviewSet> &sets,
                                                       const QList<const MeetingProject *> &recordings)
{
    namespace detail = chat_review_material_detail;
    // Without sets the context goes back unchanged, with no instructions entry either.
    if (sets.isEmpty())
        return context;

    // The first recording of each id wins, as a search from the front of the list would find it.
    QHash<QString, const MeetingProject *> recordingsByID;
    for (const MeetingProject *recording : recordings) {
        const QString id = uuidText(recording->id()).toLower();
        if (!recordingsByID.contains(id))
            recordingsByID.insert(id, recording);
    }

    Context result = context;
    qint64 next = 1;
    // New entries continue after the highest id, not the last one, so the order of the segments
    // doesn't matter: ids 4, 9, 7 make the next 10. An empty context starts at 1.
    if (!context.segments.isEmpty()) {
        next = std::max_element(context.segments.cbegin(), context.segments.cend(), [](const auto &a, const auto &b) {
                   return a.id < b.id;
               })->id
            + 1;
    }
    // Holds `result` and `next` by reference, so each call adds one entry and uses up one id.
    const auto append = [&result, &next](const QString &text) { result.segments.append(materialEntry(next++, text)); };

    append(QString::fromUtf16(detail::kInstructions));
    for (const ReviewSet &set : sets) {
        const QString header = u"=== REVIEW SET: "_s + set.title + u" ==="_s;
        if (!set.cards.isEmpty())
            append(detail::flashcards(header, set.cards));
        if (!set.questions.isEmpty())
            append(detail::quiz(header, set.questions));
        if (set.practice && !set.practice->isEmpty())
            append(detail::practice(header, *set.practice));
        // Depends on the recordings passed in as well as on the set; a set whose recordings have
        // no key points gets no cram entry.
        if (const QStringList lines = detail::cramLines(set, recordingsByID); !lines.isEmpty())
            append(header + u"\n-- Cram sheet (key points by chapter) --\n"_s + lines.join(u'\n'));
    }
    return result;
}

QString ChatService::reviewSetCountsText(const ReviewSet &set)
{
    // The number is put straight before the Chinese words, but handed over as the argument for
    // "%@" in English, so 12 cards read "12 张卡片" and "12 cards".
    const auto part = [](qsizetype count, const QString &chinese, const QString &english) {
        const QString n = QString::number(count);
        return bilingualText(n + chinese, LocalizedText(english, {n}));
    };
    QStringList parts;
    if (!set.cards.isEmpty())
        parts.append(part(set.cards.size(), u" 张卡片"_s, u"%@ cards"_s));
    if (!set.questions.isEmpty())
        parts.append(part(set.questions.size(), u" 道题"_s, u"%@ questions"_s));
    if (set.practice && !set.practice->isEmpty())
        parts.append(part(set.practice->size(), u" 道自测题"_s, u"%@ practice questions"_s));
    return parts.join(u" · "_s);
}

QList<ReviewSet> ChatService::reviewSetsWithContent(const QList<ReviewSet> &sets)
{
    // Keeps the given order. A set whose only material would be a cram sheet is left out, as this
    // looks at the set's own items and not at its recordings.
    QList<ReviewSet> usable;
    for (const ReviewSet &set : sets) {
        if (!set.cards.isEmpty() || !set.questions.isEmpty() || (set.practice && !set.practice->isEmpty()))
            usable.append(set);
    }
    return usable;
}

} // namespace pelko
