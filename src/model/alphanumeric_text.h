#pragma once
// Texts reduced to their letters and numbers, for comparing names that differ only in spacing, punctuation or
// symbols.
#include <QString>
#include <QStringView>

namespace pelko {

// The text reduced to its letters, marks and digits (Unicode categories L, M, N), in order and unchanged:
// "Uh-huh!" gives "Uhhuh", "好的。" gives "好的".
QString alphanumericsOnly(QStringView text);

// The text lower-cased, then reduced to its letters, marks and digits of any script: "CS-101 Lecture" gives
// "cs101lecture", "线性代数（上）" gives "线性代数上".
QString alphanumericKey(const QString &text);

} // namespace pelko
