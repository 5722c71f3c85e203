#include "model/document/doc_block_kind.h"

#include "core/bilingual_text.h"

#include <QHashFunctions>

namespace pelko {

namespace {

struct KindInfo {
    const char16_t *raw;
    const char16_t *label; // catalogue key
    const char16_t *symbol;
};

// Indexed by DocBlockKind::Value.
constexpr std::array<KindInfo, 14> kKinds = {{
    {u"text", u"正文", u"text.alignleft"},
    {u"h1", u"标题", u"textformat.size.larger"},
    {u"h2", u"章节", u"textformat"},
    {u"h3", u"小节", u"textformat.size.smaller"},
    {u"h4", u"标题 4", u"textformat.alt"},
    {u"h5", u"标题 5", u"textformat.alt"},
    {u"h6", u"说明文字", u"text.below.photo"},
    {u"bullet", u"项目符号列表", u"list.bullet"},
    {u"numbered", u"编号列表", u"list.number"},
    {u"todo", u"待办事项", u"checklist"},
    {u"quote", u"引用", u"text.quote"},
    {u"code", u"代码块", u"chevron.left.forwardslash.chevron.right"},
    {u"header", u"页眉", u"rectangle.topthird.inset.filled"},
    {u"footer", u"页脚", u"rectangle.bottomthird.inset.filled"},
}};

} // namespace

std::optional<DocBlockKind> DocBlockKind::fromRaw(QStringView raw)
{
    for (DocBlockKind kind : allCases()) {
        if (raw == QStringView(kKinds[kind.m_value].raw))
            return kind;
    }
    return std::nullopt;
}

QString DocBlockKind::toRaw() const
{
    return QString::fromUtf16(kKinds[m_value].raw);
}

const std::array<DocBlockKind, 14> &DocBlockKind::allCases()
{
    static const std::array<DocBlockKind, 14> cases = {text,     h1,   h2,    h3,   h4,     h5,     h6,
                                                        bullet, numbered, todo, quote, code, header, footer};
    return cases;
}

QString DocBlockKind::title() const
{
    return appLocalized(CatalogueKey(kKinds[m_value].label));
}

QString DocBlockKind::symbolName() const
{
    return QString::fromUtf16(kKinds[m_value].symbol);
}

size_t qHash(DocBlockKind kind, size_t seed)
{
    return qHash(kind.toRaw(), seed);
}

} // namespace pelko
