/*
 * Turns a string of inline Markdown into styled runs. The parse loop walks the source once with
 * m_pos as the shared cursor: a character that may start syntax goes to a handler, which appends
 * nodes under m_root and moves the cursor on by at least one unit. Whatever fails to form syntax
 * is kept as literal text, so there is no error path. Emphasis inside a link is settled as soon as
 * the link closes, the rest at the end of the source, and flatten then reads the finished tree.
 * Nodes and delimiters point at each other by raw pointers into deques that the parser owns.
 */
#include "core/inline_markdown.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <deque>
#include <map>
#include <tuple>
#include <vector>

namespace pelko {

namespace inline_markdown_detail {

// The reader follows the CommonMark inline algorithm: one pass builds a flat list of text nodes with a stack of
// emphasis delimiters and one of link openers; a closing bracket that starts an inline link wraps the nodes after
// its opener, and emphasis is matched last, innermost first, by wrapping the sibling nodes between two delimiters.

enum class Kind { Text, Code, Emph, Strong, Strike, Link, Image, Root };

// One element of the tree. The links own nothing: nodes live in the parser's deque, and an
// unlinked node stays allocated until the parser goes. Siblings are doubly linked so that a
// stretch of them can be wrapped without copying.
struct Node {
    Kind kind = Kind::Text;
    // Filled for Text and Code; containers leave it empty and carry their content as children.
    QString text;
    // Set for Link and Image, though flatten reads it for links alone.
    QUrl url;
    Node *parent = nullptr;
    Node *prev = nullptr;
    Node *next = nullptr;
    Node *first = nullptr;
    Node *last = nullptr;
    bool delimiterText = false; // holds "*", "[" and the like; never merged with following text
};

// A run of "*", "_" or "~" that may open or close emphasis. The runs form their own list in
// document order, apart from the tree, so matching can skip the text between them.
struct Delimiter {
    Node *node = nullptr;
    QChar ch;
    // Markers not yet used up; it shrinks in step with the text of the node, and at 0 both node
    // and delimiter are taken out.
    int length = 0;
    // The length as written. The multiple-of-three test needs it even after part of the run has
    // been matched.
    int originalLength = 0;
    bool canOpen = false;
    bool canClose = false;
    Delimiter *prev = nullptr;
    Delimiter *next = nullptr;
};

// An "[" or "![" still waiting for its "]".
struct Bracket {
    Node *node = nullptr;
    bool image = false;
    // Cleared when a later link closes inside this bracket; its own "]" then becomes plain text.
    bool active = true;
    // The last delimiter before the bracket, or null. Emphasis inside the link is matched down to
    // here and no further, so it cannot pair with a marker outside.
    Delimiter *delimiterBelow = nullptr;
};

struct InlineLink {
    // Still raw: escapes and references are resolved by the caller.
    QString destination;
    // Index just after the closing ")", where reading goes on.
    qsizetype end = 0;
};

// The four ranges are the printable ASCII characters other than the space, letters and digits, 32
// in all. These are also the characters a backslash can escape.
bool isAsciiPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

// Separator_Space takes in the no-break space as well, so a marker next to one counts as standing
// beside whitespace.
bool isMarkdownWhitespace(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c.category() == QChar::Separator_Space;
}

// Symbols count as well as punctuation, so "€" or "+" beside a marker affects flanking the way a
// full stop does.
bool isMarkdownPunctuation(QChar c)
{
    if (isAsciiPunctuation(c))
        return true;
    switch (c.category()) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other: return true;
    default: return false;
    }
}

// Must list the same characters as the cases in Parser::parse. One that is missing here would be
// swallowed by the plain text run before it and never reach its handler.
bool isSpecial(QChar c)
{
    switch (c.unicode()) {
    case u'\\':
    case u'`':
    case u'*':
    case u'_':
    case u'~':
    case u'[':
    case u']':
    case u'!':
    case u'<':
    case u'&': return true;
    default: return false;
    }
}

// Names are matched with their case. One that is not in the table, such as "&euro;", stays in the
// text as written.
const QHash<QString, QString> &namedEntities()
{
    static const QHash<QString, QString> entities{
        {QStringLiteral("amp"), QStringLiteral("&")},     {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},      {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},    {QStringLiteral("nbsp"), QString(QChar(0x00A0))},
        {QStringLiteral("copy"), QString(QChar(0x00A9))}, {QStringLiteral("reg"), QString(QChar(0x00AE))},
        {QStringLiteral("hellip"), QString(QChar(0x2026))}, {QStringLiteral("mdash"), QString(QChar(0x2014))},
        {QStringLiteral("ndash"), QString(QChar(0x2013))},
    };
    return entities;
}

// A character reference at `at` ("&amp;", "&#35;", "&#x23;"): its text and the index after it.
std::optional<std::pair<QString, qsizetype>> characterReference(const QString &s, qsizetype at)
{
    // 34 units are "&", 32 for the name and ";". A failed search gives -1 + at, which the next
    // test catches, and the bounded view keeps a text of many "&" from being searched to its end
    // each time.
    const qsizetype semicolon = QStringView(s).mid(at, 34).indexOf(u';') + at; // the longest name is 32
    if (semicolon <= at)
        return std::nullopt;
    const QString body = s.mid(at + 1, semicolon - at - 1);
    if (body.startsWith(u'#')) {
        const bool hex = body.size() > 1 && (body.at(1) == u'x' || body.at(1) == u'X');
        const QString digits = body.mid(hex ? 2 : 1);
        // Up to 6 hexadecimal or 7 decimal digits, so the largest value, 9999999, fits a uint and
        // toUInt cannot overflow.
        if (digits.isEmpty() || digits.size() > (hex ? 6 : 7))
            return std::nullopt;
        for (QChar d : digits) {
            const bool ok = hex ? (d.isDigit() || (d.toLower() >= u'a' && d.toLower() <= u'f')) : d.isDigit();
            // isDigit also accepts digits of other scripts, which the ASCII bound turns away.
            if (!ok || d.unicode() > 0x7F)
                return std::nullopt;
        }
        uint code = digits.toUInt(nullptr, hex ? 16 : 10);
        // Zero, surrogates and values past the end of Unicode are no characters; they become the
        // replacement character instead of making the reference fail.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        const char32_t scalar = code;
        // A code above 0xFFFF becomes two UTF-16 units here. For "&#35;" at 0 the semicolon is at
        // 4, the digits are "35", and the result is "#" with index 5.
        return std::pair{QString::fromUcs4(&scalar, 1), semicolon + 1};
    }
    const auto found = namedEntities().constFind(body);
    if (found == namedEntities().cend())
        return std::nullopt;
    return std::pair{*found, semicolon + 1};
}

// Backslash escapes and character references resolved, as inside a link destination.
QString unescaped(const QString &raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size();) {
        const QChar c = raw.at(i);
        // Before any other character, or at the end, the backslash is kept as an ordinary one.
        if (c == u'\\' && i + 1 < raw.size() && isAsciiPunctuation(raw.at(i + 1))) {
            out += raw.at(i + 1);
            i += 2;
        } else if (c == u'&') {
            if (const auto ref = characterReference(raw, i)) {
                out += ref->first;
                // Going on after the semicolon means a result is not read again: "&amp;lt;" gives
                // "&lt;", not "<".
                i = ref->second;
            } else {
                out += c;
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Reads one source string. It keeps a reference to that string, which must outlive it, and its
// nodes point back at the member m_root, so a parser must not be copied or moved once it has read
// anything.
class Parser
{
public:
    explicit Parser(const QString &source) : m_s(source) { m_root.kind = Kind::Root; }

    StyledText parse()
    {
        const qsizetype n = m_s.size();
        while (m_pos < n) {
            const QChar c = m_s.at(m_pos);
            switch (c.unicode()) {
            case u'\\': backslash(); break;
            case u'`': codeSpan(); break;
            case u'*':
            case u'_':
            case u'~': delimiterRun(c); break;
            case u'[':
                // The bracket is added as literal text first and is removed again if a link comes
                // of it. An unmatched one thus needs no repair.
                m_brackets.push_back({addDelimiterText(QStringLiteral("[")), false, true, m_lastDelimiter});
                ++m_pos;
                break;
            case u'!':
                if (m_pos + 1 < n && m_s.at(m_pos + 1) == u'[') {
                    m_brackets.push_back({addDelimiterText(QStringLiteral("![")), true, true, m_lastDelimiter});
                    m_pos += 2;
                } else {
                    addText(QStringLiteral("!"));
                    ++m_pos;
                }
                break;
            case u']': closeBracket(); break;
            case u'<': autolink(); break;
            case u'&': entity(); break;
            default: {
                // Starting one past the cursor guarantees progress even if the character at the
                // cursor is special.
                qsizetype end = m_pos + 1;
                while (end < n && !isSpecial(m_s.at(end)))
                    ++end;
                addText(m_s.mid(m_pos, end - m_pos));
                m_pos = end;
            }
            }
        }
        // Delimiters inside links are already gone from the list, so those left are children of
        // the root and can be wrapped as siblings.
        processEmphasis(nullptr);
        StyledText out;
        flatten(&m_root, out);
        return out;
    }

private:
    // The pointer stays valid because growing a deque at its end does not move its elements. A
    // vector would break the links here.
    Node *newNode(Kind kind, const QString &text = {})
    {
        Node &node = m_nodes.emplace_back();
        node.kind = kind;
        node.text = text;
        return &node;
    }

    static void appendChild(Node *parent, Node *child)
    {
        child->parent = parent;
        child->prev = parent->last;
        child->next = nullptr;
        if (parent->last)
            parent->last->next = child;
        else
            parent->first = child;
        parent->last = child;
    }

    // The anchor must have a parent, since that parent's last child changes when the anchor was
    // the last.
    static void insertAfter(Node *anchor, Node *node)
    {
        node->parent = anchor->parent;
        node->prev = anchor;
        node->next = anchor->next;
        if (anchor->next)
            anchor->next->prev = node;
        else
            anchor->parent->last = node;
        anchor->next = node;
    }

    // Takes the node out of its siblings but leaves its own children attached. Its links are
    // cleared, so a caller that still needs the next sibling must read it first.
    static void unlink(Node *node)
    {
        if (node->prev)
            node->prev->next = node->next;
        else if (node->parent)
            node->parent->first = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else if (node->parent)
            node->parent->last = node->prev;
        node->parent = node->prev = node->next = nullptr;
    }

    // Moves the siblings strictly between `container` (already placed) and `stop` into `container`.
    static void adoptFollowing(Node *container, Node *stop)
    {
        for (Node *node = container->next; node && node != stop;) {
            Node *following = node->next;
            unlink(node);
            appendChild(container, node);
            node = following;
        }
    }

    // Appends to the text node before it where it can, but not to a delimiter node: emphasis
    // matching chops markers off the end of that node's text and would cut off real text instead.
    void addText(const QString &text)
    {
        Node *last = m_root.last;
        if (last && last->kind == Kind::Text && !last->delimiterText) {
            last->text += text;
            return;
        }
        appendChild(&m_root, newNode(Kind::Text, text));
    }

    // The returned node is kept by a Delimiter or a Bracket, which later shortens or unlinks it.
    Node *addDelimiterText(const QString &text)
    {
        Node *node = newNode(Kind::Text, text);
        node->delimiterText = true;
        appendChild(&m_root, node);
        return node;
    }

    void backslash()
    {
        if (m_pos + 1 < m_s.size()) {
            const QChar next = m_s.at(m_pos + 1);
            if (isAsciiPunctuation(next) || next == u'\n') {
                addText(QString(next)); // an escaped line end is a hard break: the break stays, the slash goes
                m_pos += 2;
                return;
            }
        }
        addText(QStringLiteral("\\"));
        ++m_pos;
    }

    qsizetype runLength(qsizetype at, QChar c) const
    {
        qsizetype end = at;
        while (end < m_s.size() && m_s.at(end) == c)
            ++end;
        return end - at;
    }

    // Runs during the scan, so a code span takes any "*" or "]" inside it before these can act as
    // syntax. Its content comes straight from the source, with backslashes and references left as
    // they are.
    void codeSpan()
    {
        const qsizetype length = runLength(m_pos, u'`');
        const qsizetype contentStart = m_pos + length;
        if (!m_unclosedTicks.contains(length)) {
            // Whole runs are compared, so a run of three ticks does not close a span opened by one
            // or two.
            for (qsizetype at = m_s.indexOf(u'`', contentStart); at >= 0; at = m_s.indexOf(u'`', at)) {
                const qsizetype closing = runLength(at, u'`');
                if (closing == length) {
                    QString content = m_s.mid(contentStart, at - contentStart);
                    const bool allSpace = content.count(u' ') == content.size();
                    // One space goes from each end, which lets a span begin or end with a tick:
                    // "`` `a` ``" gives "`a`". A span of nothing but spaces keeps them all.
                    if (content.size() >= 2 && content.startsWith(u' ') && content.endsWith(u' ') && !allSpace)
                        content = content.mid(1, content.size() - 2);
                    appendChild(&m_root, newNode(Kind::Code, content));
                    m_pos = at + length;
                    return;
                }
                at += closing;
            }
            m_unclosedTicks.insert(length); // no later run of this length can close either
        }
        addText(QString(length, u'`'));
        m_pos = contentStart;
    }

    // Decides from the characters on both sides whether a run can open or close emphasis. In "*a*"
    // the first star has a line feed before it and a letter after it, so it can only open; the
    // last one can only close.
    void delimiterRun(QChar c)
    {
        const qsizetype length = runLength(m_pos, c);
        const qsizetype end = m_pos + length;
        // The start and the end of the source count as line feeds, hence as whitespace.
        const QChar before = m_pos > 0 ? m_s.at(m_pos - 1) : QChar(u'\n');
        const QChar after = end < m_s.size() ? m_s.at(end) : QChar(u'\n');
        const bool leftFlanking = !isMarkdownWhitespace(after)
            && (!isMarkdownPunctuation(after) || isMarkdownWhitespace(before) || isMarkdownPunctuation(before));
        const bool rightFlanking = !isMarkdownWhitespace(before)
            && (!isMarkdownPunctuation(before) || isMarkdownWhitespace(after) || isMarkdownPunctuation(after));
        bool canOpen = leftFlanking;
        bool canClose = rightFlanking;
        // An underscore between letters flanks both ways and may then do neither, so "snake_case"
        // stays as it is; "*" has no such limit.
        if (c == u'_') {
            canOpen = leftFlanking && (!rightFlanking || isMarkdownPunctuation(before));
            canClose = rightFlanking && (!leftFlanking || isMarkdownPunctuation(after));
        } else if (c == u'~' && length > 2) {
            canOpen = canClose = false; // only ~ and ~~ strike through
        }
        const QString text(length, c);
        m_pos = end;
        // Such a run is added as ordinary text and can merge with its neighbours.
        if (!canOpen && !canClose) {
            addText(text);
            return;
        }
        Delimiter &d = m_delimiters.emplace_back();
        d.node = addDelimiterText(text);
        d.ch = c;
        d.length = d.originalLength = int(length);
        d.canOpen = canOpen;
        d.canClose = canClose;
        d.prev = m_lastDelimiter;
        if (m_lastDelimiter)
            m_lastDelimiter->next = &d;
        m_lastDelimiter = &d;
    }

    // Takes the run out of the list only; its node and any markers left in it stay in the tree as
    // text. The links are cleared, so read the next one before calling this.
    void removeDelimiter(Delimiter *d)
    {
        if (d->prev)
            d->prev->next = d->next;
        if (d->next)
            d->next->prev = d->prev;
        else
            m_lastDelimiter = d->prev;
        d->prev = d->next = nullptr;
    }

    // The oldest delimiter after the bottom; with no bottom, the oldest of the whole list, found
    // by walking back from the last.
    Delimiter *firstAbove(Delimiter *bottom) const
    {
        if (bottom)
            return bottom->next;
        Delimiter *d = m_lastDelimiter;
        while (d && d->prev)
            d = d->prev;
        return d;
    }

    // Matches the delimiters above the bottom and leaves none of them in the list. Their nodes
    // must be siblings, which is why closeBracket moves the content into the link before it calls
    // this.
    void processEmphasis(Delimiter *bottom)
    {
        // For each kind of closer, how far back a search has already failed. Without it many
        // unmatched closers would each walk the whole list again.
        std::map<std::tuple<char16_t, int, bool>, Delimiter *> openersBottom;
        Delimiter *closer = firstAbove(bottom);
        while (closer) {
            if (!closer->canClose) {
                closer = closer->next;
                continue;
            }
            // These three values decide which openers a closer accepts. For "~" the lengths 1 and
            // 2 also stay apart modulo 3.
            const auto key = std::tuple{closer->ch.unicode(), closer->originalLength % 3, closer->canOpen};
            const auto limit = openersBottom.find(key);
            Delimiter *const stop = limit == openersBottom.end() ? bottom : limit->second;
            Delimiter *opener = closer->prev;
            bool found = false;
            for (; opener && opener != bottom && opener != stop; opener = opener->prev) {
                if (opener->ch != closer->ch || !opener->canOpen)
                    continue;
                if (closer->ch == u'~') {
                    // Tildes pair at equal length only: "~~a~" is not struck through.
                    found = opener->length == closer->length;
                } else {
                    const int sum = opener->originalLength + closer->originalLength;
                    // The multiple-of-three rule: in "*a**b*" the "**" could both open and close,
                    // and 1 + 2 = 3, so it pairs with neither star. The outer stars pair with each
                    // other, since 1 + 1 = 2, and "a**b" becomes italic.
                    found = !((opener->canClose || closer->canOpen) && sum % 3 == 0
                              && !(opener->originalLength % 3 == 0 && closer->originalLength % 3 == 0));
                }
                if (found)
                    break;
            }
            if (!found) {
                Delimiter *const next = closer->next;
                openersBottom[key] = closer->prev;
                // A run that can also open stays, as a later closer may still match it.
                if (!closer->canOpen)
                    removeDelimiter(closer);
                closer = next;
                continue;
            }
            // Stars and underscores go two at a time while both sides have two. "***a***" first
            // makes a Strong with 2 of 3 markers, then the same closer comes round again and wraps
            // that in an Emph with the last one.
            const int used = closer->ch == u'~' ? closer->length : (closer->length >= 2 && opener->length >= 2 ? 2 : 1);
            opener->length -= used;
            closer->length -= used;
            opener->node->text.chop(used);
            closer->node->text.chop(used);
            const Kind kind = closer->ch == u'~' ? Kind::Strike : used == 2 ? Kind::Strong : Kind::Emph;
            Node *wrapper = newNode(kind);
            // Placed right after the opener's node, so markers left over stay outside: "**a*"
            // gives a literal "*" and an italic "a".
            insertAfter(opener->node, wrapper);
            adoptFollowing(wrapper, closer->node);
            // Runs between the two found no partner within the pair, and matching them across its
            // edge would overlap, so they remain as text.
            while (opener->next != closer)
                removeDelimiter(opener->next);
            if (opener->length == 0) {
                unlink(opener->node);
                removeDelimiter(opener);
            }
            // A closer with markers left stays current and looks for another opener.
            if (closer->length == 0) {
                Delimiter *const next = closer->next;
                unlink(closer->node);
                removeDelimiter(closer);
                closer = next;
            }
        }
        // What is left must not pair with a marker that comes after the link.
        while (m_lastDelimiter && m_lastDelimiter != bottom)
            removeDelimiter(m_lastDelimiter);
    }

    void closeBracket()
    {
        ++m_pos;
        if (m_brackets.empty()) {
            addText(QStringLiteral("]"));
            return;
        }
        // Taken off the stack whether or not a link follows, so each "]" answers to the nearest
        // open bracket.
        const Bracket opener = m_brackets.back();
        m_brackets.pop_back();
        const auto link = opener.active ? inlineLink(m_pos) : std::nullopt;
        // The cursor is just past the "]", so a "(" that starts no valid target is read on as
        // normal text.
        if (!link) {
            addText(QStringLiteral("]"));
            return;
        }
        Node *node = newNode(opener.image ? Kind::Image : Kind::Link);
        node->url = QUrl(unescaped(link->destination));
        insertAfter(opener.node, node);
        // All that follows the bracket is the link's content, because nothing after the "]" has
        // been read yet.
        adoptFollowing(node, nullptr);
        // Must come before later text is read: emphasis in a link binds first, and no marker may
        // reach across its edge.
        processEmphasis(opener.delimiterBelow);
        unlink(opener.node);
        m_pos = link->end;
        // In "[a [b](u) c](v)" the inner link closes first and the outer "[" becomes inactive, so
        // "](v)" stays text. An image may still hold a link.
        if (!opener.image) {
            for (Bracket &earlier : m_brackets)
                if (!earlier.image)
                    earlier.active = false; // links never nest
        }
    }

    qsizetype skipSpace(qsizetype at) const
    {
        while (at < m_s.size() && (m_s.at(at) == u' ' || m_s.at(at) == u'\t' || m_s.at(at) == u'\n'))
            ++at;
        return at;
    }

    // "(destination "title")" starting at `at`.
    std::optional<InlineLink> inlineLink(qsizetype at) const
    {
        const qsizetype n = m_s.size();
        if (at >= n || m_s.at(at) != u'(')
            return std::nullopt;
        qsizetype i = skipSpace(at + 1);
        QString destination;
        if (i < n && m_s.at(i) == u'<') {
            qsizetype j = i + 1;
            for (; j < n && m_s.at(j) != u'>'; ++j) {
                if (m_s.at(j) == u'\n' || m_s.at(j) == u'<')
                    return std::nullopt;
                if (m_s.at(j) == u'\\' && j + 1 < n)
                    ++j;
            }
            if (j >= n)
                return std::nullopt;
            destination = m_s.mid(i + 1, j - i - 1);
            i = j + 1;
        } else {
            // Balanced parentheses belong to the destination: in "(a(b)c)" the depth goes to 1 and
            // back, and the last ")" at depth 0 ends it, giving "a(b)c". An empty destination is
            // accepted.
            int depth = 0;
            qsizetype j = i;
            for (; j < n; ++j) {
                const QChar c = m_s.at(j);
                if (c.unicode() <= 0x20 || c.unicode() == 0x7F)
                    break;
                if (c == u'\\' && j + 1 < n && isAsciiPunctuation(m_s.at(j + 1))) {
                    ++j;
                } else if (c == u'(') {
                    if (++depth > 32)
                        return std::nullopt; // as CommonMark readers do, which also keeps this scan short
                } else if (c == u')') {
                    if (depth == 0)
                        break;
                    --depth;
                }
            }
            if (depth != 0)
                return std::nullopt;
            destination = m_s.mid(i, j - i);
            i = j;
        }
        const qsizetype afterDestination = i;
        i = skipSpace(i);
        // A title needs whitespace before it. It is only checked for its closing mark and then
        // dropped, as nothing in the result holds it.
        if (i > afterDestination && i < n) {
            const QChar open = m_s.at(i);
            const QChar close = open == u'(' ? QChar(u')') : open;
            if (open == u'"' || open == u'\'' || open == u'(') {
                qsizetype j = i + 1;
                for (; j < n && m_s.at(j) != close; ++j) {
                    if (m_s.at(j) == u'\\' && j + 1 < n)
                        ++j;
                }
                if (j >= n)
                    return std::nullopt;
                i = skipSpace(j + 1);
            }
        }
        // Anything else before the ")" rejects the link, so "[x](a b)" stays literal.
        if (i >= n || m_s.at(i) != u')')
            return std::nullopt;
        return InlineLink{destination, i + 1};
    }

    void autolink()
    {
        // No autolink holds a "<", a space or a control character, so the search for its ">" stops at the first of
        // them: each "<" then costs only the characters up to the next one (searching on to the ">" from every "<"
        // made a reply of many "<" and one ">" quadratic).
        qsizetype close = -1;
        if (!m_noClosingAngle) {
            qsizetype i = m_pos + 1;
            while (i < m_s.size() && m_s.at(i) != u'>' && m_s.at(i) != u'<' && m_s.at(i).unicode() > 0x20)
                ++i;
            m_noClosingAngle = i == m_s.size();
            close = i < m_s.size() && m_s.at(i) == u'>' ? i : -1;
        }
        const QString inner = close > 0 ? m_s.mid(m_pos + 1, close - m_pos - 1) : QString();
        // A scheme has 2 to 32 characters, so "<a:b>" is no link.
        static const QRegularExpression uri(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]{1,31}:[^\\x00-\\x20<>]*$"));
        static const QRegularExpression email(QStringLiteral(
            "^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~\\-]+@[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?"
            "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9\\-]{0,61}[A-Za-z0-9])?)*$"));
        QUrl target;
        if (close > 0 && uri.match(inner).hasMatch())
            target = QUrl(inner);
        else if (close > 0 && email.match(inner).hasMatch())
            target = QUrl(QStringLiteral("mailto:") + inner);
        // Covers both text that matches neither pattern and an address that QUrl cannot use. Just
        // the "<" is consumed, and the rest is read as usual.
        if (target.isEmpty()) {
            addText(QStringLiteral("<"));
            ++m_pos;
            return;
        }
        Node *node = newNode(Kind::Link);
        node->url = target;
        // The text is the address as written, so markers in it are not read as emphasis, and an
        // email address shows without "mailto:".
        appendChild(node, newNode(Kind::Text, inner));
        appendChild(&m_root, node);
        m_pos = close + 1;
    }

    void entity()
    {
        if (const auto ref = characterReference(m_s, m_pos)) {
            // Added as text, the result cannot act as syntax: "&#42;a&#42;" shows its two stars.
            addText(ref->first);
            m_pos = ref->second;
            return;
        }
        addText(QStringLiteral("&"));
        ++m_pos;
    }

    // The runs in document order, each with the styles of the nodes around it. A walk over the tree by its links,
    // with a list of the open styles: a run of 200,000 stars nests as many nodes, a stack frame each if recursive.
    static void flatten(const Node *root, StyledText &out)
    {
        // One entry for each open level, beginning with the plain style of the root's children;
        // the last entry belongs to the siblings of the current node.
        std::vector<TextRun> styles{TextRun{}};
        const Node *node = root->first;
        while (node) {
            // A copy of the surrounding style, so what a node adds ends with it.
            TextRun run = styles.back();
            bool container = true;
            switch (node->kind) {
            case Kind::Text:
                run.text = node->text;
                out.append(run);
                container = false;
                break;
            case Kind::Code:
                run.code = true;
                run.text = node->text;
                out.append(run);
                container = false;
                break;
            case Kind::Emph: run.italic = true; break;
            case Kind::Strong: run.bold = true; break;
            case Kind::Strike: run.strikethrough = true; break;
            case Kind::Link: run.link = node->url; break;
            // An image adds no style, so its children come out as alt text in the style around it.
            case Kind::Image:
            case Kind::Root: break;
            }
            // A container without children, as from "[](u)", yields no run.
            if (container && node->first) {
                styles.push_back(std::move(run));
                node = node->first;
                continue;
            }
            // Climbs out of each level that has ended and drops its style. On reaching the root
            // the base style goes too, and the walk ends.
            while (node != root && !node->next) {
                node = node->parent;
                styles.pop_back();
            }
            node = node == root ? nullptr : node->next;
        }
    }

    const QString &m_s;
    qsizetype m_pos = 0;
    Node m_root;
    std::deque<Node> m_nodes;
    std::deque<Delimiter> m_delimiters;
    Delimiter *m_lastDelimiter = nullptr;
    std::vector<Bracket> m_brackets;
    // Lengths of tick runs for which a search to the end of the source found no partner.
    QSet<qsizetype> m_unclosedTicks;
    bool m_noClosingAngle = false;
};

} // namespace

// The parser lives within this one expression, so its reference to the source stays valid
// throughout.
StyledText parseInlineMarkdown(const QString &markdown)
{
    return inline_markdown_detail::Parser(markdown).parse();
}

} // namespace pelko
