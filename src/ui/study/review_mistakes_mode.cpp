/*
 * Turns the stored progress of one review set into a single page of missed questions, cards to
 * relearn, all questions and starred cards, or a short message when there is nothing to list. Data
 * flows one way: the store's progress goes through lists(), rebuild() turns the lists into pending
 * entries, and buildStep() turns those entries into widgets a batch at a time. Clicks don't edit
 * the rows; they change the set of open keys or call the store, and the page then changes through
 * a full rebuild. Row ids carry a letter prefix that later code reads, so the prefixes in lists()
 * and in the row makers have to stay in step.
 */
#include "ui/study/review_mistakes_mode.h"

#include "core/bilingual_text.h"
#include "review/review_store.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/status_badge.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/review/review_text_label.h"
#include "ui/study/review_quiz_mode.h"
#include "ui/study/review_rating_title.h"
#include "ui/study/review_source_chip.h"
#include "ui/study/study_capsule_label.h"
#include "ui/study/scrolling_page_fill.h"

#include <QAbstractScrollArea>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_mistakes_mode_detail {

const AdaptiveColor &starYellow()
{
    // Built once on first use; the static lifetime is what lets the function return a reference.
    static const AdaptiveColor color = AdaptiveColor::fromValues(0xFFCC00, 0xFFD60A);
    return color;
}

// A system symbol drawn in a small fixed frame, optionally turned half a circle.
class SymbolView : public QWidget
{
public:
    SymbolView(const QString &name, const AdaptiveColor &colour, qreal size, QWidget *parent)
        : QWidget(parent), m_name(name), m_colour(colour)
    {
        // Two pixels more than the symbol, since painting insets the frame by one on each side:
        // size 12 gives a 14 by 14 widget and a 12 by 12 frame.
        setFixedSize(14, int(size + 2));
        // Lets a click on the chevron reach the row button it sits in.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setTurned(bool turned)
    {
        m_turned = turned;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (m_turned) {
            // Moves the origin to the middle of the frame before turning and back afterwards; a
            // turn about the widget's corner would put the symbol outside the visible area.
            painter.translate(frame.center());
            painter.rotate(180);
            painter.translate(-frame.center());
        }
        // The colour is resolved at each paint, not stored as a fixed value.
        paintSymbol(painter, frame, m_name, m_colour.color());
    }

private:
    QString m_name;
    AdaptiveColor m_colour;
    bool m_turned = false;
};

// The archived card's Unstar: a small secondary text with its symbol.
class SecondaryTextButtonStyle : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{12.5, FontWeight::semibold}; }
    std::optional<QColor> foreground(const ButtonState &) const override { return secondaryTextColor().color(); }
};

// A clickable row of views: the whole rectangle takes the click, the views inside none.
StyledButton *plainButton(QWidget *content, QWidget *parent)
{
    auto *button = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), parent);
    button->setContent(content);
    // Stretches across the row by default; a caller that wants a small button sets the policy
    // again afterwards.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return button;
}

QVBoxLayout *cardColumn(QWidget *row, int spacing)
{
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(spacing);
    return column;
}

// What an opened row shows under its title.
QVBoxLayout *detailsColumn(QWidget *details)
{
    details->setObjectName(u"details"_s);
    auto *inner = new QVBoxLayout(details);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(10);
    return inner;
}

QLabel *wrapped(const QString &text, qreal size, FontWeight weight, const AdaptiveColor &colour, QWidget *parent)
{
    QLabel *label = makeReviewTextLabel(text, size, weight, colour, parent);
    label->setWordWrap(true);
    return label;
}

QWidget *answerBlock(const QString &title, const AdaptiveColor &colour, const QString &answer, const QString &name,
                     QWidget *parent)
{
    auto *block = new QWidget(parent);
    // The name tells the two blocks of an opened question apart when looking up children.
    block->setObjectName(name);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(makeReviewTextLabel(title, 12, FontWeight::semibold, colour, block));
    column->addWidget(wrapped(answer, 15, FontWeight::medium, primaryTextColor(), block));
    return block;
}

// Returns an empty string both for a card that has no last rating and for a stored raw value that
// matches no known rating; callers add no label then.
QString lastRatingLine(const ReviewCardState &state)
{
    const std::optional<ReviewRating> rating = state.last ? ReviewRating::fromRaw(*state.last) : std::nullopt;
    if (!rating)
        return {};
    const QString label = reviewRatingTitle(*rating);
    return bilingualText(u"上次："_s + label, LocalizedText(u"Last: %@"_s, {label}));
}

// Guards each at() on the choices. With four choices 0 to 3 pass, while 4, -1 and a missing index
// fail. A plain index such as a question's answer converts to the optional.
bool validIndex(const std::optional<qint64> &index, const QStringList &choices)
{
    return index && *index >= 0 && *index < choices.size();
}

} // namespace review_mistakes_mode_detail

using namespace review_mistakes_mode_detail;

// The store is kept by reference and used by later clicks, so it has to outlive this widget. The
// first rebuild runs here, before the page is visible, and builds at least one step of rows.
ReviewMistakesMode::ReviewMistakesMode(const ReviewSet &set, ReviewStore &store, ReviewUI *ui, OpenCard openCard,
                                       QWidget *parent)
    : QWidget(parent), m_set(set), m_store(store), m_ui(ui), m_openCard(std::move(openCard)),
      m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(20, 8, 20, 24);
    m_column->setSpacing(12);
    connect(&m_store, &ReviewStore::progressChanged, this, &ReviewMistakesMode::rebuild);
    connect(&m_store, &ReviewStore::setsChanged, this, [this] {
        // Takes the stored copy of the set if there is one; a set the store no longer finds leaves
        // the last known copy on the page. The built count is kept, unlike in setSet().
        if (const std::optional<ReviewSet> stored = m_store.findSet(m_set.id))
            m_set = *stored;
        rebuild();
    });
    rebuild();
}

// Gathers the four lists from the store without touching any widget, so it works for any store and
// set. Ids are a letter plus a position: q for a missed question of the current quiz, h for an
// archived entry, a for the full question list. Cards of the set keep their own id.
ReviewMistakesMode::Lists ReviewMistakesMode::lists(const ReviewStore &store, const ReviewSet &set)
{
    Lists out;
    const ReviewProgress progress = store.progressForSet(set.id);
    QMap<qint64, qint64> answers;
    QList<qint64> wrong;
    // Answers are stored by question index, which means nothing once the quiz no longer matches
    // the set. In that case both containers stay empty, no current question counts as missed and
    // the full list shows no picks.
    if (progress.quiz && progress.quiz->isCurrent(set)) {
        answers = progress.quiz->answersByIndex();
        wrong = progress.quiz->wrong;
    }
    const qint64 count = set.questions.size();
    // A question is missed if its recorded answer differs from the right one or if the quiz lists
    // it as wrong; the set merges the two. With five questions, answers {0: 2, 3: 1}, right
    // answers 2 and 0 for those two, and wrong [3, 5], question 0 is correct, 3 is found twice but
    // kept once, and 5 is out of range and dropped.
    QSet<qint64> missedIndexes;
    for (auto it = answers.cbegin(); it != answers.cend(); ++it)
        if (it.key() >= 0 && it.key() < count && it.value() != set.questions.at(it.key()).answer)
            missedIndexes.insert(it.key());
    for (const qint64 index : std::as_const(wrong))
        if (index >= 0 && index < count)
            missedIndexes.insert(index);
    QList<qint64> sorted(missedIndexes.cbegin(), missedIndexes.cend());
    // A QSet has no defined order, so the indexes are sorted to follow the order of the questions.
    std::sort(sorted.begin(), sorted.end());
    const auto pickOf = [&answers](qint64 index) {
        const auto found = answers.constFind(index);
        // No value means no recorded answer, which can happen for a missed question known only
        // from the wrong list.
        return found == answers.cend() ? std::nullopt : std::optional(*found);
    };
    QSet<QString> missedTexts;
    for (const qint64 index : std::as_const(sorted)) {
        out.missed.append({u"q"_s + QString::number(index), set.questions.at(index), pickOf(index)});
        missedTexts.insert(set.questions.at(index).question);
    }
    // A local copy, so the references taken in the loops below stay valid.
    const ReviewHistoryArchive archive = progress.history.value_or(ReviewHistoryArchive());
    for (qsizetype at = 0; at < archive.questions.size(); ++at) {
        const ReviewHistoryArchive::Missed &entry = archive.questions.at(at);
        // An archived miss is left out only when a question with the same text is already listed
        // as missed. If that question is now answered correctly, the archived miss still appears.
        if (!missedTexts.contains(entry.question.question))
            out.missed.append({u"h"_s + QString::number(at), entry.question, entry.picked});
    }

    QList<CardItem> cards;
    QSet<QString> fronts;
    for (const ReviewCard &card : set.cards) {
        cards.append({card.id, card, store.cardState(set, card), false});
        fronts.insert(card.front);
    }
    for (qsizetype at = 0; at < archive.cards.size(); ++at) {
        const ReviewHistoryArchive::Card &entry = archive.cards.at(at);
        // Cards are stricter than questions: an archived card is hidden by any card of the set
        // with the same front, whatever the state of that card.
        if (!fronts.contains(entry.card.front))
            cards.append({u"h"_s + QString::number(at), entry.card, entry.state, true});
    }
    // The two tests are independent, so a starred card that needs attention lands in both lists.
    // Cards of the set come before archived ones in each.
    for (const CardItem &item : std::as_const(cards)) {
        if (item.state.needsAttention())
            out.relearn.append(item);
        if (item.state.starred)
            out.starred.append(item);
    }
    for (qint64 index = 0; index < count; ++index)
        out.allQuestions.append({u"a"_s + QString::number(index), set.questions.at(index), pickOf(index)});
    return out;
}

void ReviewMistakesMode::setSet(const ReviewSet &set)
{
    // An equal set changes nothing, which keeps the rows already built.
    if (set == m_set)
        return;
    m_set = set;
    // A different set starts again from one step instead of building as many rows as the old one
    // had reached.
    m_built = 0;
    rebuild();
}

void ReviewMistakesMode::toggle(const QString &key)
{
    // remove() returns false when the key was not there, so one call both closes an open row and
    // detects a closed one.
    if (!m_open.remove(key))
        m_open.insert(key);
    rebuild();
}

// Lists the ids of one section without their prefix, so "missed/q3" gives "q3" for "missed". Rows
// still pending are not included, as they have no widget yet.
QStringList ReviewMistakesMode::rowIDs(const QString &section) const
{
    QStringList ids;
    const QString prefix = section + u'/';
    // The column's order is the page's order.
    for (int i = 0; i < m_column->count(); ++i) {
        QWidget *widget = m_column->itemAt(i)->widget();
        // The closing stretch is a layout item without a widget.
        if (!widget)
            continue;
        // Headers are not in the map, so they get an empty key and fail the prefix test.
        const QString key = m_rows.key(widget);
        if (key.startsWith(prefix))
            ids.append(key.mid(prefix.size()));
    }
    return ids;
}

void ReviewMistakesMode::rebuild()
{
    // A click inside a row can lead here: the old rows go once the click is over.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        // takeAt() gives up the layout item but leaves the widget a child of this page. Hiding it
        // makes it vanish at once, while deleteLater() keeps the clicked button alive until its
        // signal has returned.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_rows.clear();
    m_pending.clear();
    m_empty = nullptr;

    const Lists lists = ReviewMistakesMode::lists(m_store, m_set);
    if (lists.isEmpty()) {
        m_empty = new QWidget(this);
        auto *column = new QVBoxLayout(m_empty);
        column->setContentsMargins(0, 60, 0, 0);
        column->setSpacing(10);
        auto *symbol = new SymbolView(u"clock.arrow.circlepath"_s, themeBrandColor(), 34, m_empty);
        // Replaces the 14 pixel width the constructor sets, which is too narrow for a symbol this
        // large.
        symbol->setFixedSize(40, 36);
        column->addWidget(symbol, 0, Qt::AlignHCenter);
        QLabel *title = makeReviewTextLabel(bilingualText(u"还没有历史"_s, u"No history yet"_s), 17,
                                            FontWeight::semibold, primaryTextColor(), m_empty);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        QLabel *note = wrapped(bilingualText(u"做错的题、没记住的卡片和标了星的卡片会集中在这里。"_s,
                                             u"Missed questions, cards to relearn, and starred cards collect here."_s),
                               14, FontWeight::regular, secondaryTextColor(), m_empty);
        note->setAlignment(Qt::AlignCenter);
        column->addWidget(note);
        m_column->addWidget(m_empty);
        m_column->addStretch(1);
        // Leaves before the built count is touched, so a page that gets rows again later builds as
        // many as it had before.
        return;
    }
    // Each entry holds a function that makes its widget later. The functions capture items by
    // value, because the lists are local and are gone by the time later steps run. A header has an
    // empty key.
    QList<Entry> entries;
    const auto header = [this, &entries](const QString &title, qsizetype count, bool spaced) {
        entries.append({QString(), [this, title, count, spaced] { return makeHeader(title, count, spaced); }});
    };
    // Becomes true once a section has been added, so the first header gets no extra gap above it
    // and later ones do.
    bool above = false;
    if (!lists.missed.isEmpty()) {
        header(bilingualText(u"做错的题"_s, u"Missed Questions"_s), lists.missed.size(), false);
        for (const MissedItem &item : lists.missed)
            entries.append({u"missed/"_s + item.id, [this, item] { return makeQuestionRow(item); }});
        above = true;
    }
    if (!lists.relearn.isEmpty()) {
        header(bilingualText(u"没记住的卡片"_s, u"Cards to Relearn"_s), lists.relearn.size(), above);
        for (const CardItem &item : lists.relearn)
            entries.append({u"relearn/"_s + item.id, [this, item] { return makeCardRow(item, Role::relearn); }});
        above = true;
    }
    if (!lists.allQuestions.isEmpty()) {
        header(bilingualText(u"全部题目"_s, u"All Questions"_s), lists.allQuestions.size(), above);
        for (const MissedItem &item : lists.allQuestions)
            entries.append({u"all/"_s + item.id, [this, item] { return makeQuestionRow(item); }});
        above = true;
    }
    if (!lists.starred.isEmpty()) {
        header(bilingualText(u"已标星"_s, u"Starred"_s), lists.starred.size(), above);
        for (const CardItem &item : lists.starred)
            entries.append({u"starred/"_s + item.id, [this, item] { return makeCardRow(item, Role::starred); }});
    }
    m_pending = std::move(entries);
    // Has to be in place before the first step, since buildStep() inserts ahead of the last item.
    m_column->addStretch(1);
    // As many as were built before, at least one step.
    const qsizetype wanted = std::max(m_built, kRowsPerStep);
    // Cleared after the target is read, because buildStep() counts up again. With steps of 40 and
    // 80 rows built earlier, the target is 80 and two steps run, so a toggle far down the page
    // keeps its row.
    m_built = 0;
    while (!m_pending.isEmpty() && m_built < wanted)
        buildStep();
    // A hidden page is left at this point; showEvent() fills it when it comes on screen.
    if (isVisible())
        fillToView();
}

void ReviewMistakesMode::buildStep()
{
    // The last step may be shorter. Headers count as rows here too.
    const qsizetype step = std::min(kRowsPerStep, m_pending.size());
    for (qsizetype i = 0; i < step; ++i) {
        const Entry entry = m_pending.takeFirst();
        QWidget *widget = entry.make();
        if (!entry.key.isEmpty())
            m_rows.insert(entry.key, widget);
        // Before the closing stretch.
        m_column->insertWidget(m_column->count() - 1, widget);
    }
    m_built += step;
}

void ReviewMistakesMode::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fillToView();
}

void ReviewMistakesMode::fillToView()
{
    // Passes on whether entries remain, how to build a step, and this method itself as the call to
    // repeat.
    fillScrollingPageToView(
        this, m_followed, [this] { return !m_pending.isEmpty(); }, [this] { buildStep(); }, [this] { fillToView(); });
}

QWidget *ReviewMistakesMode::makeHeader(const QString &title, qsizetype count, bool spaced)
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, spaced ? 10 : 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(makeReviewTextLabel(title, 13, FontWeight::semibold, secondaryTextColor(), header));
    // Shows the size of the whole list, including rows that are not built yet.
    row->addWidget(
        new StudyCapsuleLabel(QString::number(count), 12, FontWeight::semibold, themeBrandColor(), 7, 20, header));
    row->addStretch(1);
    return header;
}

QWidget *ReviewMistakesMode::makeDisclosure(QWidget *parent, const QString &title, const QString &icon,
                                            const AdaptiveColor &tint, const QString &key)
{
    // Both the question rows and the archived card rows use this as their title line. The key
    // decides whether the chevron points up and is what the click toggles, so the caller has to
    // test the same key when it decides whether to add details.
    auto *label = new QWidget;
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The stretch gives the title the spare width and keeps the badge and chevron at the right
    // edge.
    row->addWidget(wrapped(title, 15.5, FontWeight::semibold, primaryTextColor(), label), 1);
    row->addWidget(new ReviewStatusBadge(icon, tint, label));
    auto *chevron = new SymbolView(u"chevron.down"_s, secondaryTextColor().withOpacity(0.6), 12, label);
    chevron->setTurned(m_open.contains(key));
    row->addWidget(chevron);
    StyledButton *button = plainButton(label, parent);
    button->setObjectName(u"toggle"_s);
    connect(button, &QAbstractButton::clicked, this, [this, key] { toggle(key); });
    return button;
}

QWidget *ReviewMistakesMode::makeQuestionRow(const MissedItem &item)
{
    const ReviewQuestion &q = item.q;
    // Recognised by the letter lists() puts in front of the id; q and h ids belong to the missed
    // list.
    const bool allList = item.id.startsWith(u'a');
    QString icon = u"xmark"_s;
    AdaptiveColor tint = dangerColor();
    // The missed list keeps the cross throughout. In the full list no pick gives a question mark,
    // a pick of 1 with answer 1 a checkmark, and a pick of 0 with answer 1 the cross.
    if (allList && !item.picked) {
        icon = u"questionmark"_s;
        tint = themeBrandColor();
    } else if (allList && *item.picked == q.answer) {
        icon = u"checkmark"_s;
        tint = systemGreenColor();
    }
    auto *row = new CardBackground(18, themePanelFill(), this);
    QVBoxLayout *column = cardColumn(row, 12);
    column->addWidget(makeDisclosure(row, q.question, icon, tint, item.id));
    // Details are built only for an open row; opening one goes through toggle() and a rebuild.
    if (!m_open.contains(item.id))
        return row;
    auto *details = new QWidget(row);
    QVBoxLayout *inner = detailsColumn(details);
    // A question not answered yet shows its choices, as there is no pick to compare with the right
    // answer.
    if (!item.picked && allList) {
        auto *choices = new QWidget(details);
        choices->setObjectName(u"choices"_s);
        auto *lines = new QVBoxLayout(choices);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        for (qsizetype i = 0; i < q.choices.size(); ++i)
            lines->addWidget(wrapped(QuizChoiceRow::letter(i) + u". "_s + q.choices.at(i), 14.5, FontWeight::regular,
                                     primaryTextColor().withOpacity(0.85), choices));
        inner->addWidget(choices);
    } else if (item.picked && *item.picked != q.answer && validIndex(item.picked, q.choices)) {
        // Shown for a wrong pick only. A correct pick would repeat the block below, and a pick
        // outside the choices has no text to show.
        inner->addWidget(answerBlock(bilingualText(u"你的答案"_s, u"Your Answer"_s), dangerColor(),
                                     q.choices.at(*item.picked), u"yourAnswer"_s, details));
    }
    if (validIndex(q.answer, q.choices))
        inner->addWidget(answerBlock(bilingualText(u"正确答案"_s, u"Correct Answer"_s), systemGreenColor(),
                                     q.choices.at(q.answer), u"correctAnswer"_s, details));
    if (!q.explanation.isEmpty())
        inner->addWidget(new ReviewExplanation(q.explanation, details));
    if (q.source)
        inner->addWidget(new ReviewSourceChip(m_ui, *q.source, q.chapter, false, details), 0, Qt::AlignLeft);
    column->addWidget(details);
    return row;
}

// A card of the set opens elsewhere when clicked, while an archived one unfolds in place to show
// its back. The role picks the badge, whether the last rating is shown and whether the card can be
// unstarred.
QWidget *ReviewMistakesMode::makeCardRow(const CardItem &item, Role role)
{
    const bool relearn = role == Role::relearn;
    const QString icon = relearn ? u"arrow.counterclockwise"_s : u"star.fill"_s;
    const AdaptiveColor tint = relearn ? themeBrandColor() : starYellow();
    const QString rating = relearn ? lastRatingLine(item.state) : QString();
    auto *row = new CardBackground(18, themePanelFill(), this);
    if (!item.archived) {
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(14, 14, 14, 14);
        line->setSpacing(10);
        auto *label = new QWidget;
        auto *labelRow = new QHBoxLayout(label);
        labelRow->setContentsMargins(0, 0, 0, 0);
        labelRow->setSpacing(10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(wrapped(item.card.front, 15.5, FontWeight::semibold, primaryTextColor(), label));
        if (!rating.isEmpty())
            texts->addWidget(makeReviewTextLabel(rating, 12, FontWeight::regular, secondaryTextColor(), label));
        labelRow->addLayout(texts, 1);
        if (relearn)
            labelRow->addWidget(new ReviewStatusBadge(icon, tint, label));
        StyledButton *open = plainButton(label, row);
        open->setObjectName(u"open"_s);
        open->setAccessibleDescription(bilingualText(u"在卡片里打开"_s, u"Opens this card"_s));
        // Copied for the click handler: the item belongs to an entry that is destroyed as soon as
        // the row has been built.
        const QString id = item.card.id;
        connect(open, &QAbstractButton::clicked, this, [this, id] {
            if (m_openCard)
                m_openCard(id);
        });
        line->addWidget(open, 1);
        if (!relearn) {
            auto *badge = new ReviewStatusBadge(icon, tint);
            StyledButton *unstar = plainButton(badge, row);
            // Undoes the expanding policy from plainButton(), so the open button keeps the width
            // of the row.
            unstar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            unstar->setObjectName(u"unstar"_s);
            unstar->setAccessibleName(bilingualText(u"取消标星"_s, u"Unstar"_s));
            const ReviewCard card = item.card;
            // The row itself is not removed here; the page follows the store's change signals.
            connect(unstar, &QAbstractButton::clicked, this, [this, card] { m_store.toggleStar(m_set, card); });
            line->addWidget(unstar);
        }
        line->addWidget(new SymbolView(u"chevron.forward"_s, secondaryTextColor().withOpacity(0.6), 12, row));
        return row;
    }
    // A card in both lists has the same id in each, so the role letter lets one row open while the
    // other stays closed. It also separates archived cards from archived questions: card h0
    // becomes rh0 or sh0, while question h0 stays h0.
    const QString key = (relearn ? u"r"_s : u"s"_s) + item.id;
    QVBoxLayout *column = cardColumn(row, 12);
    column->addWidget(makeDisclosure(row, item.card.front, icon, tint, key));
    if (!m_open.contains(key))
        return row;
    auto *details = new QWidget(row);
    QVBoxLayout *inner = detailsColumn(details);
    inner->addWidget(wrapped(item.card.back, 15, FontWeight::regular, primaryTextColor().withOpacity(0.88), details));
    auto *footer = new QHBoxLayout;
    footer->setSpacing(8);
    if (item.card.source)
        footer->addWidget(new ReviewSourceChip(m_ui, *item.card.source, item.card.chapter, false, details));
    if (!rating.isEmpty())
        footer->addWidget(makeReviewTextLabel(rating, 12, FontWeight::regular, secondaryTextColor(), details));
    footer->addStretch(1);
    if (!relearn) {
        auto *unstar = new StyledButton(std::make_unique<SecondaryTextButtonStyle>(),
                                        bilingualText(u"取消标星"_s, u"Unstar"_s), details);
        unstar->setSymbolName(u"star.slash"_s);
        unstar->setObjectName(u"unstar"_s);
        const QString front = item.card.front;
        // Archived cards are identified by their front text, the same text lists() uses to match
        // them against the set.
        connect(unstar, &QAbstractButton::clicked, this, [this, front] { m_store.unstarArchivedCard(m_set, front); });
        footer->addWidget(unstar);
    }
    inner->addLayout(footer);
    column->addWidget(details);
    return row;
}

} // namespace pelko
