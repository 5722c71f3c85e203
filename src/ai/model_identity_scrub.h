#pragma once
// Model replies must not name the model or the service behind them.
#include <QString>
#include <QStringList>

namespace pelko {

// `text` with every model name longer than three characters replaced by "AI" and every non-empty host name
// removed, both matched in any letter case; names first, then hosts, each in list order.
QString scrubModelIdentity(const QString &text, const QStringList &modelNames, const QStringList &hostNames);

} // namespace pelko
