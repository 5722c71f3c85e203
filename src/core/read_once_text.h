#pragma once
// A large text read once from its start to its end, whose memory goes back to the system a stretch at a time
// behind the reader. The change feed's page of a first sync is tens of megabytes, and the payloads copied out of
// it grow to about as much again while it is read: held whole to its end, the text and its copies were in memory
// together. Only a text nobody else shares is given back (a shared one is left whole, as its other owners still
// read it); the part given back reads as zeros, so nothing may read it again.
#include <QByteArray>
#include <QByteArrayView>

namespace pelko {

class ReadOnceText
{
public:
    // Below this a text is never given back: the calls would cost more than they return.
    static constexpr qsizetype kStepBytes = 1024 * 1024;

    explicit ReadOnceText(QByteArray text);

    QByteArrayView view() const { return m_text; }
    // Nothing before `position`, a place inside the text, is read again: the whole pages before it go back once
    // they add up to a step.
    void readUpTo(const char *position);
    // How much has gone back so far.
    qsizetype givenBack() const { return m_givenBack; }

private:
    QByteArray m_text;
    // Where the pages not given back yet start; null when the text is not to be given back.
    const char *m_kept = nullptr;
    qsizetype m_givenBack = 0;
};

} // namespace pelko
