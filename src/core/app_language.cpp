/*
 * Chooses the interface language, stores it and serves string lookups in it. Settings carry the
 * choice from run to run, while one process-wide state holds the live override, the cached launch
 * language and the override's string bundle. applyAtLaunch() has to run before the launch language
 * is first read, because that value is computed once from "AppleLanguages" and then kept.
 * applyLive() updates the settings, the override, the bundle and Qt's own texts before it posts
 * the notification, so listeners already read the new language.
 */
#include "core/app_language.h"

#include "core/notification_hub.h"
#include "core/settings.h"
#include "core/string_bundle.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QTranslator>
#include <algorithm>
#include <atomic>

namespace pelko {

namespace app_language_detail {

// The language of a tag such as "en-GB" or "pt_BR": what comes before the first hyphen or underscore.
QStringView primarySubtag(QStringView tag)
{
    // Without a separator the search ends at the tag's end, so "ja" comes back whole.
    const auto end = std::find_if(tag.begin(), tag.end(), [](QChar c) { return c == u'-' || c == u'_'; });
    return tag.left(end - tag.begin());
}

// Lies outside the language values, which start at 0 for English, so one int can hold either a
// language or "not set".
constexpr int kUnset = -1;

// The two atomics let current() answer without the lock, as it is read on every lookup; the bundle
// pointer and the test list need the mutex.
struct LanguageState {
    std::atomic<int> liveOverride{kUnset};
    std::atomic<int> launch{kUnset};
    QMutex mutex; // guards the launch computation and the fields below
    std::optional<QStringList> systemLanguages;
    std::shared_ptr<const StringBundle> overrideBundle;
    bool overrideInstalled = false;
};

LanguageState &state()
{
    static LanguageState s;
    return s;
}

const QString kLanguageKey = QStringLiteral("app.language");
const QString kChosenKey = QStringLiteral("ui.languageChosen");
const QString kAppleLanguagesKey = QStringLiteral("AppleLanguages");

QStringList systemLanguages()
{
    QMutexLocker lock(&state().mutex);
    // An empty list set by a test still counts as set, so the system is not asked.
    if (state().systemLanguages)
        return *state().systemLanguages;
    return QLocale::system().uiLanguages();
}

// The first preferred localisation that the application carries, as the platform picks it: the application's
// own "AppleLanguages" first, then the system's list.
QString preferredLocalization()
{
    QStringList candidates = Settings::standard().stringListValue(kAppleLanguagesKey).value_or(QStringList());
    candidates += systemLanguages();
    for (const QString &entry : candidates) {
        QString code = entry;
        // Any Chinese tag, "zh-TW" included, leads to the one Chinese bundle.
        if (entry.startsWith(QLatin1String("zh"))) {
            code = QStringLiteral("zh-Hans");
        } else if (!StringBundle::forCode(entry)) {
            // A tag without a bundle of its own is tried by its first part, so "fr-CA" becomes
            // "fr".
            code = primarySubtag(entry).toString();
        }
        if (StringBundle::forCode(code))
            return code;
    }
    return QStringLiteral("en");
}

// Qt's own texts (the file dialog, a text field's context menu, the standard buttons) come from Qt's translation of
// its base module, installed beside Qt. Main thread only.
struct QtTexts {
    std::optional<AppLanguage> language; // the language asked for last; none: Qt's own English
    QPointer<QTranslator> translator;    // none for English, or where Qt has no translation for the language
};

QtTexts &qtTexts()
{
    static QtTexts texts;
    return texts;
}

// Qt's own texts in `language`: its translator replaces the one installed before. English, and a language Qt does
// not translate, need none; nothing is read while the interface is English.
void showQtTextsIn(std::optional<AppLanguage> language)
{
    QCoreApplication *application = QCoreApplication::instance();
    QtTexts &texts = qtTexts();
    // Without an application object the request is not recorded, so a later call with the same
    // language still takes effect.
    if (!application || texts.language == language)
        return;
    texts.language = language;
    QTranslator *next = nullptr;
    if (language && *language != AppLanguage::en) {
        next = new QTranslator(application);
        if (!next->load(language->locale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            // A language whose file cannot be loaded is still remembered above, so the load is not
            // tried again until another language has been asked for.
            delete next;
            next = nullptr;
        }
    }
    // The new translator goes in before the old one is deleted, so a switch between two translated
    // languages never passes through Qt's English.
    if (next)
        QCoreApplication::installTranslator(next);
    // The pointer is null if the application, as the translator's parent, has already destroyed
    // it; deleting null does nothing.
    delete texts.translator.data(); // leaves the application's translators as it goes
    texts.translator = next;
}

} // namespace

std::optional<AppLanguage> AppLanguage::fromRaw(QStringView code)
{
    for (AppLanguage language : allCases()) {
        if (language.toRaw() == code)
            return language;
    }
    return std::nullopt;
}

QString AppLanguage::toRaw() const
{
    // Indexed by the enum's number, en being 0 and ur 11, so the order must match the enum. The
    // codes are also what the settings store and what bundles are looked up by, so changing one
    // would make a saved choice unknown.
    static const std::array<QString, 12> codes = {
        QStringLiteral("en"), QStringLiteral("zh-Hans"), QStringLiteral("ja"), QStringLiteral("ko"),
        QStringLiteral("fr"), QStringLiteral("nl"),      QStringLiteral("es"), QStringLiteral("ru"),
        QStringLiteral("vi"), QStringLiteral("id"),      QStringLiteral("sw"), QStringLiteral("ur")};
    return codes[m_value];
}

QString AppLanguage::nativeName() const
{
    // Indexed like the codes in toRaw(), so a new language needs its entry at the same place in
    // both arrays.
    static const std::array<QString, 12> names = {
        QStringLiteral("English"),  QStringLiteral("简体中文"),      QStringLiteral("日本語"),
        QStringLiteral("한국어"),   QStringLiteral("Français"),      QStringLiteral("Nederlands"),
        QStringLiteral("Español"),  QStringLiteral("Русский"),       QStringLiteral("Tiếng Việt"),
        QStringLiteral("Bahasa Indonesia"), QStringLiteral("Kiswahili"), QStringLiteral("اردو")};
    return names[m_value];
}

const std::array<AppLanguage, 12> &AppLanguage::allCases()
{
    // fromRaw() searches this list, so a language left out here would not be recognised by its
    // code.
    static const std::array<AppLanguage, 12> cases = {en, zhHans, ja, ko, fr, nl, es, ru, vi, id, sw, ur};
    return cases;
}

QLocale AppLanguage::locale() const
{
    switch (m_value) {
    case zhHans: {
        static const QLocale chinese(QStringLiteral("zh_CN"));
        return chinese;
    }
    case en: return QLocale(QStringLiteral("en_US"));
    default: return QLocale(toRaw());
    }
}

AppLanguage AppLanguage::current()
{
    const int live = app_language_detail::state().liveOverride.load(std::memory_order_relaxed);
    if (live != app_language_detail::kUnset)
        return AppLanguage(Value(live));
    return launchLanguage();
}

AppLanguage AppLanguage::launchLanguage()
{
    app_language_detail::LanguageState &s = app_language_detail::state();
    const int known = s.launch.load(std::memory_order_acquire);
    if (known != app_language_detail::kUnset)
        return AppLanguage(Value(known));
    const QString first = app_language_detail::preferredLocalization();
    AppLanguage language = en;
    if (first.startsWith(QLatin1String("zh")))
        language = zhHans;
    else
        language = fromRaw(app_language_detail::primarySubtag(first)).value_or(en);
    // Threads arriving together may each compute a language, but only the first store succeeds.
    // Each then returns the stored value rather than its own, so they agree.
    int expected = app_language_detail::kUnset;
    s.launch.compare_exchange_strong(expected, int(language.value()), std::memory_order_acq_rel);
    return AppLanguage(Value(s.launch.load(std::memory_order_acquire)));
}

AppLanguage AppLanguage::fromPreferredLanguages(const QStringList &languages)
{
    for (const QString &entry : languages) {
        if (entry.startsWith(QLatin1String("zh")))
            return zhHans;
        // An entry in a language the application does not have is passed over: {"de-DE", "ja-JP"}
        // gives ja, not English.
        if (auto language = fromRaw(app_language_detail::primarySubtag(entry)))
            return *language;
    }
    return en;
}

AppLanguage AppLanguage::fromSystemPreferences()
{
    return fromPreferredLanguages(app_language_detail::systemLanguages());
}

AppLanguage AppLanguage::stored()
{
    const auto code = Settings::standard().stringValue(app_language_detail::kLanguageKey);
    return code ? fromRaw(*code).value_or(en) : en;
}

void AppLanguage::applyAtLaunch()
{
    Settings &settings = Settings::standard();
    // Until the user has chosen, the stored code is rewritten from the system's list at each
    // launch; applyLive() sets the flag that ends this.
    if (!settings.boolValue(app_language_detail::kChosenKey).value_or(false))
        settings.setString(app_language_detail::kLanguageKey, fromSystemPreferences().toRaw());
    // Goes through stored(), so an unknown code in the settings has become "en" before
    // preferredLocalization() reads the list.
    settings.setStringList(app_language_detail::kAppleLanguagesKey, {stored().toRaw()});
    // current() computes and keeps the launch language if nothing has yet, so it has to follow the
    // write above.
    app_language_detail::showQtTextsIn(current());
}

void AppLanguage::applyLive(AppLanguage language)
{
    Settings &settings = Settings::standard();
    settings.setBool(app_language_detail::kChosenKey, true);
    settings.setString(app_language_detail::kLanguageKey, language.toRaw());
    settings.setStringList(app_language_detail::kAppleLanguagesKey, {language.toRaw()});
    app_language_detail::state().liveOverride.store(int(language.value()), std::memory_order_relaxed);
    {
        QMutexLocker lock(&app_language_detail::state().mutex);
        app_language_detail::state().overrideInstalled = true;
        // If no bundle is found the pointer stays null, and mainBundleLookup() falls back to the
        // launch language's bundle.
        app_language_detail::state().overrideBundle = StringBundle::forCode(language.toRaw());
    }
    app_language_detail::showQtTextsIn(language);
    NotificationHub::shared().post(QString::fromLatin1(kLanguageChangedNotification));
}

void AppLanguage::setSystemLanguagesForTesting(std::optional<QStringList> languages)
{
    QMutexLocker lock(&app_language_detail::state().mutex);
    app_language_detail::state().systemLanguages = std::move(languages);
}

void AppLanguage::resetForTesting()
{
    app_language_detail::LanguageState &s = app_language_detail::state();
    s.liveOverride.store(app_language_detail::kUnset);
    s.launch.store(app_language_detail::kUnset);
    // No language means no translator, so the installed one is deleted and the next request starts
    // afresh.
    app_language_detail::showQtTextsIn(std::nullopt);
    QMutexLocker lock(&s.mutex);
    s.overrideBundle.reset();
    s.overrideInstalled = false;
}

QString mainBundleLookup(const QString &key, const QString &defaultValue, const QString &table)
{
    std::shared_ptr<const StringBundle> bundle;
    {
        // The lock covers only the copying of the pointer. The copy keeps the bundle alive even if
        // applyLive() replaces it during the lookup.
        QMutexLocker lock(&app_language_detail::state().mutex);
        bundle = app_language_detail::state().overrideBundle;
    }
    if (!bundle)
        bundle = StringBundle::forCode(AppLanguage::launchLanguage().toRaw());
    return bundle ? bundle->lookup(key, defaultValue, table) : defaultValue;
}

QStringList relaunchArguments(const QStringList &arguments, qint64 pid)
{
    QStringList kept;
    // Dropping earlier waits keeps them from piling up over several relaunches: with pid 42,
    // {"--after-exit=17", "a.txt"} becomes {"a.txt", "--after-exit=42"}.
    for (const QString &argument : arguments)
        if (!argument.startsWith(QLatin1StringView(kAfterExitArgument)))
            kept.append(argument);
    kept.append(QLatin1StringView(kAfterExitArgument) + QString::number(pid));
    return kept;
}

bool relaunchApplication(const std::function<void()> &quit, const ProcessStarter &start)
{
    // The first argument is the program's name, which is passed to the starter separately.
    const QStringList arguments =
        relaunchArguments(QCoreApplication::arguments().mid(1), QCoreApplication::applicationPid());
    const QString program = QCoreApplication::applicationFilePath();
    const bool started = start ? start(program, arguments) : QProcess::startDetached(program, arguments);
    if (!started)
        return false;
    // Queued, so the quit runs from the event loop of the application's thread, after this call if
    // it was made on that thread.
    if (quit)
        QMetaObject::invokeMethod(QCoreApplication::instance(), quit, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    return true;
}

} // namespace pelko
