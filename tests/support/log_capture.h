#pragma once
// Collects every log line written while it lives, as "category|message", for tests of what reaches the log.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace pelko::test {

class LogCapture
{
public:
    LogCapture()
    {
        s_lines.clear();
        s_warnings.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList lines() { return s_lines; }
    static QString all() { return s_lines.join(u'\n'); }
    // The warnings and criticals only, for tests that nothing went wrong on the way.
    static QStringList warnings() { return s_warnings; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        s_lines.append(QString::fromLatin1(context.category) + u'|' + message);
        if (type == QtWarningMsg || type == QtCriticalMsg)
            s_warnings.append(message);
    }
    static inline QStringList s_lines;
    static inline QStringList s_warnings;
    QtMessageHandler m_previous;
};

} // namespace pelko::test
