/*
 * Runs an outside program on exported data, feeds it through standard input and reports its exit
 * code and merged output.
 */
#pragma once
// Other programs that read what an export wrote: python3's json.tool for JSON and unzip for archives.
#include "support/hang_limit.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace pelko::test {

struct ToolRun {
    // Stays -1 when the program does not start, runs past the limit or crashes, so 0 means a
    // normal, successful end.
    int exitCode = -1;
    QByteArray output;
};

inline ToolRun runExportTool(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // Tells the tool that its input is complete; json.tool reads to the end and would otherwise
    // wait until the limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(kHangLimitMs))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

inline bool readsBackAsJson(const QByteArray &json)
{
    return runExportTool(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("json.tool")}, json).exitCode
        == 0;
}

} // namespace pelko::test
