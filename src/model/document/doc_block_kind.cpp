/*
 * Looks up a kind's menu label and symbol in one table, using the kind's numeric value as the row
 * index; the label then goes through the catalogue for the in-app language.
 */
#include "model/document/doc_block_kind.h"

#include "core/bilingual_text.h"

namespace pelko {

namespace doc_block_kind_detail {

// Rows must keep the order of DocBlockKindCase. For example h2 has value 2 and so takes the third
// row, 章节 with textformat.
struct KindLabel {
    const char16_t *label; // catalogue key
    const char16_t *symbol;
};

// Indexed by the kind.
constexpr std::array<KindLabel, 14> kLabels = {{
    {u"正文", u"text.alignleft"},
    {u"标题", u"textformat.size.larger"},
    {u"章节", u"textformat"},
    {u"小节", u"textformat.size.smaller"},
    {u"标题 4", u"textformat.alt"},
    {u"标题 5", u"textformat.alt"},
    {u"说明文字", u"text.below.photo"},
    {u"项目符号列表", u"list.bullet"},
    {u"编号列表", u"list.number"},
    {u"待办事项", u"checklist"},
    {u"引用", u"text.quote"},
    {u"代码块", u"chevron.left.forwardslash.chevron.right"},
    {u"页眉", u"rectangle.topthird.inset.filled"},
    {u"页脚", u"rectangle.bottomthird.inset.filled"},
}};

} // namespace

QString DocBlockKind::title() const
{
    return appLocalized(CatalogueKey(doc_block_kind_detail::kLabels[size_t(value())].label));
}

QString DocBlockKind::symbolName() const
{
    return QString::fromUtf16(doc_block_kind_detail::kLabels[size_t(value())].symbol);
}

} // namespace pelko
