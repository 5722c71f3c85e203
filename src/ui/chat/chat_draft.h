#pragma once
// The question being typed in a chat composer. One per chat page; it goes when the page goes.
#include <QObject>
#include <QString>

namespace pelko {

class ChatDraft : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const QString &text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        Q_EMIT textChanged(m_text);
    }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString m_text;
};

} // namespace pelko
