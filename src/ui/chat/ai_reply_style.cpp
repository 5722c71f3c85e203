/*
 * Builds three shared constant styles, each a function-local static filled by position, so the
 * values depend on the order in which the struct declares its fields.
 */
#include "ui/chat/ai_reply_style.h"

#include "ui/kit/theme_colors.h"

namespace pelko {

namespace ai_reply_style_detail {

AdaptiveColor clear()
{
    return AdaptiveColor::fixed(Qt::transparent);
}

} // namespace ai_reply_style_detail

const AIReplyStyle &AIReplyStyle::panel()
{
    static const AIReplyStyle style{0, 0, ai_reply_style_detail::clear(), 0, false,
                                    std::numeric_limits<qreal>::infinity(), ai_reply_style_detail::clear(), 0, 6};
    return style;
}

const AIReplyStyle &AIReplyStyle::card()
{
    static const AIReplyStyle style{0, 0, ai_reply_style_detail::clear(), 0, false,
                                    std::numeric_limits<qreal>::infinity(), themeBrandColor().withOpacity(0.1),
                                    16, 14};
    return style;
}

const AIReplyStyle &AIReplyStyle::bubble()
{
    // In a row 320 wide, the trailing 28 leaves 292 for the bubble and the padding of 14 on both
    // sides leaves 264 for the text.
    static const AIReplyStyle style{14, 12, primaryTextColor().withOpacity(0.05), 28, true,
                                    std::numeric_limits<qreal>::infinity(), themeBrandColor().withOpacity(0.1),
                                    16, 14};
    return style;
}

} // namespace pelko
