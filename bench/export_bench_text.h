#pragma once
// The export Markdown of a six-hour transcript with translations, as the export benchmarks measure it: a time
// stamp, a speaker and a line of English with code and emphasis, then its Chinese translation.
#include <QString>

namespace pelko::bench {

inline QString transcriptMarkdown(int lines)
{
    using namespace Qt::StringLiterals;
    QString text = u"# Six-hour lecture\n\n*December 17, 2026 at 09:00 · 6 hr*\n\n## Transcript\n\n"_s;
    for (int i = 0; i < lines; ++i) {
        const int seconds = i * 4;
        text += u"**%1:%2:%3**\u3000Speaker %4：So the entropy of the system, **as we saw**, grows with `dS >= 0` "
                "whenever heat flows from hot to cold.\n\n*所以系统的熵，正如我们看到的，随着热量从热流向冷而增加。*\n\n"_s
                    .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                    .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 3 + 1);
    }
    return text;
}

} // namespace pelko::bench
