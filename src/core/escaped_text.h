#pragma once
#include <QChar>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace pelko {

// The text with each listed character written as its escape and every other character kept: the one loop behind
// the quoted texts of the stored and exported formats, each with its own table.
QString escapedText(QStringView text, std::initializer_list<std::pair<QChar, QStringView>> escapes);

} // namespace pelko
