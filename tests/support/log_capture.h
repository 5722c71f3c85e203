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
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList lines() { return s_lines; }
    static QString all() { return s_lines.join(u'\n'); }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        s_lines.append(QString::fromLatin1(context.category) + u'|' + message);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace pelko::test
