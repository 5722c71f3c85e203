#pragma once
#include "core/styled_text.h"

namespace pelko {

// Reads inline Markdown the CommonMark way: *emphasis*, **strong**, ~~strike~~, `code`, [links](url "title"),
// <autolinks>, backslash escapes and character references. Block syntax (headings, lists, quotes, rules) is not
// read: such lines stay literal text, and every space and line break is kept as written. Images become their
// alt text. The reader never fails.
StyledText parseInlineMarkdown(const QString &markdown);

} // namespace pelko
