#pragma once
// The interface language: its twelve values, how it is chosen at launch, where it is stored and how it is
// switched while the application runs or by a relaunch. It overrides the system language of the process.
#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace pelko {

class AppLanguage
{
public:
    enum Value : quint8 { en, zhHans, ja, ko, fr, nl, es, ru, vi, id, sw, ur };

    constexpr AppLanguage(Value value) : m_value(value) {}
    constexpr Value value() const { return m_value; }
    constexpr bool operator==(const AppLanguage &) const = default;

    // Exactly one of the twelve codes, case-sensitive.
    static std::optional<AppLanguage> fromRaw(QStringView code);
    QString toRaw() const;
    QString nativeName() const;
    static const std::array<AppLanguage, 12> &allCases();
    // The locale that formats catalogue texts: zh_CN, en_US, else the code's own.
    QLocale locale() const;
    bool isRightToLeft() const { return m_value == ur; }

    // The effective language: the live override when set, else the launch language. Read on every lookup.
    static AppLanguage current();
    static AppLanguage launchLanguage();
    // The language the system's preferred languages suggest (QLocale::uiLanguages()).
    static AppLanguage fromSystemPreferences();
    // The rule behind it: the first entry starting "zh" gives zhHans; else the part before the first "-" or "_"
    // that is one of the codes; else en.
    static AppLanguage fromPreferredLanguages(const QStringList &languages);
    // "app.language" read as a code; missing or unknown gives en.
    static AppLanguage stored();

    // Settles the language before anything is shown: follows the system until the user has chosen, writes the
    // choice to "AppleLanguages" for the launch language to read, and gives Qt's own texts (its dialogs, a text
    // field's context menu) that language.
    static void applyAtLaunch();
    // Switches the running application (main thread): stores the choice, sets the override, points string
    // lookups at the language's folder, switches Qt's own texts with it and posts "pelko.languageChanged".
    static void applyLive(AppLanguage language);

    // Tests: replace the system's language list (nothing goes back to QLocale), and forget the launch language,
    // the live override, the override folder and Qt's translation, as in a new process.
    static void setSystemLanguagesForTesting(std::optional<QStringList> languages);
    static void resetForTesting();

private:
    Value m_value;
};

// Starts a program on its own; true when the new process started.
using ProcessStarter = std::function<bool(const QString &program, const QStringList &arguments)>;

// The argument that makes a new instance wait for the process of the given id to end before it looks for a
// running instance, so it does not hand itself to the one that is quitting.
inline constexpr auto kAfterExitArgument = "--after-exit=";
// `arguments` (without the program's name) with any earlier wait replaced by a wait for `pid`.
QStringList relaunchArguments(const QStringList &arguments, qint64 pid);
// Starts a fresh instance of this program with the same arguments (through `start`, QProcess::startDetached when
// empty) and, only once it started, asks this one to quit through `quit` (QCoreApplication::quit when empty), so a
// failed start never leaves the user without the application. Answers whether the new instance started.
bool relaunchApplication(const std::function<void()> &quit = {}, const ProcessStarter &start = {});

} // namespace pelko
