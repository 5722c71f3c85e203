#pragma once
// Text rules of the realtime cloud engines: whether a text is only hesitation sounds, whether it holds CJK
// characters, and the removal of the spaces engines put between Chinese characters. Safe on any thread.
#include "core/space_trim.h"

#include <QString>

class QRegularExpression;

namespace pelko {

// True when every word of the text is a filler ("um", "uh-huh", "嗯啊", …); false for a text without words.
bool isFillerOnly(const QString &text);
// Some character in CJK symbols and punctuation, CJK extension A, the unified ideographs or the half-width and
// full-width forms.
bool containsCJKText(const QString &text);
// Whether one character is in those ranges.
bool isCJKCharacter(char32_t c);
// Some character in hiragana, katakana or the Hangul syllables.
bool containsKanaOrHangul(const QString &text);
// Whitespace between two Han characters, CJK punctuation or full-width forms; compiled once for the process.
const QRegularExpression &cjkSpacingPattern();
// The text without the whitespace between CJK characters; texts without CJK text come back unchanged.
QString removingCJKSpacing(const QString &text);

} // namespace pelko
