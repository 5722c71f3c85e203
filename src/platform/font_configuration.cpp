#include "platform/font_configuration.h"

#include "core/file_type.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pelko::font_configuration {
namespace font_configuration_detail {

struct Read {
    std::once_flag started;
    std::shared_future<void> done;
};

Read &read()
{
    static Read state;
    return state;
}

std::atomic<int> &fileMatches()
{
    static std::atomic<int> count{0};
    return count;
}

// Where the fonts of a set stand in it, by file, so a match by file looks at the few faces of one file, not at
// every font installed. Only places are kept, never fontconfig's own pointers: a configuration read anew hands out
// another set, and every place found is checked against the set as it is now before it is used.
struct FilesIndex {
    std::mutex lock;
    const FcFontSet *set = nullptr;
    int count = -1;
    std::unordered_multimap<std::string, int> places;

    void rebuild(FcFontSet *fonts)
    {
        places.clear();
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8 *file = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                places.emplace(reinterpret_cast<const char *>(file), i);
        }
        set = fonts;
        count = fonts->nfont;
    }
};

// Whether `font` is the file and face asked for; a variable font's own entry is passed over, as its named
// instances stand for it.
bool isFace(FcPattern *font, const char *file, int face)
{
    FcChar8 *fontFile = nullptr;
    int fontFace = 0;
    FcBool variable = FcFalse;
    if (FcPatternGetString(font, FC_FILE, 0, &fontFile) != FcResultMatch
        || std::strcmp(reinterpret_cast<const char *>(fontFile), file) != 0)
        return false;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &fontFace) != FcResultMatch || fontFace != face)
        return false;
    return FcPatternGetBool(font, FC_VARIABLE, 0, &variable) != FcResultMatch || !variable;
}

// The font of `fonts` that is the file and face a pattern names, or none.
FcPattern *fontOfFile(FcFontSet *fonts, FilesIndex &index, const FcChar8 *fileName, int face)
{
    if (!fonts)
        return nullptr;
    const char *file = reinterpret_cast<const char *>(fileName);
    const std::lock_guard guard(index.lock);
    if (index.set != fonts || index.count != fonts->nfont)
        index.rebuild(fonts);
    const auto [first, last] = index.places.equal_range(file);
    for (auto it = first; it != last; ++it) {
        if (it->second < fonts->nfont && isFace(fonts->fonts[it->second], file, face))
            return fonts->fonts[it->second];
    }
    return nullptr;
}

FcPattern *libraryFontMatch(FcConfig *config, FcPattern *pattern, FcResult *result)
{
    using Match = FcPattern *(*)(FcConfig *, FcPattern *, FcResult *);
    static const Match library = reinterpret_cast<Match>(dlsym(RTLD_NEXT, "FcFontMatch"));
    if (!library) {
        if (result)
            *result = FcResultNoMatch;
        return nullptr;
    }
    return library(config, pattern, result);
}

int matchesByFile()
{
    return fileMatches().load();
}

bool readFinished()
{
    const std::shared_future<void> &done = read().done;
    return done.valid() && done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

FcBool libraryInit()
{
    using Init = FcBool (*)();
    static const Init library = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "FcInit"));
    return library ? library() : FcFalse;
}

struct BoundValue {
    FcValue value;
    FcValueBinding binding;
};
// A pattern's objects (names from fontconfig's table of objects, which outlive any pattern), each with its values
// in order; the values are the pattern's own and last as long as it does.
using Contents = std::vector<std::pair<const char *, std::vector<BoundValue>>>;

// A substitution made ahead: the pattern substituted and what the substitution made of it, and their contents.
struct Made {
    FcPattern *asked = nullptr;
    FcPattern *made = nullptr;
    Contents askedContents;
    Contents madeContents;
};

// Substitutions made ahead of the text that asks for them, and the patterns this run asked for.
struct Substitutions {
    // A file of ours holds at most this many patterns, each on a line no longer than kLongestLine.
    static constexpr size_t kMaximumPatterns = 256;
    static constexpr size_t kLongestLine = 4096;

    std::mutex lock;
    std::string path;
    // The configuration the substitutions were made in, held so that it cannot go and another take its place.
    FcConfig *config = nullptr;
    // By the hash of the pattern substituted.
    std::unordered_multimap<FcChar32, Made> made;
    std::vector<std::string> asked;
    std::unordered_set<std::string> askedSet;
    std::vector<std::string> kept;
    std::unordered_set<std::string> keptSet;
    bool changed = false;
    std::atomic<int> answered{0};

    void clearMade()
    {
        for (auto &[hash, entry] : made) {
            FcPatternDestroy(entry.asked);
            FcPatternDestroy(entry.made);
        }
        made.clear();
        if (config)
            FcConfigDestroy(config);
        config = nullptr;
    }
};

Substitutions &substitutions()
{
    static Substitutions state;
    return state;
}

FcBool librarySubstitute(FcConfig *config, FcPattern *pattern, FcMatchKind kind)
{
    using Substitute = FcBool (*)(FcConfig *, FcPattern *, FcMatchKind);
    static const Substitute library = reinterpret_cast<Substitute>(dlsym(RTLD_NEXT, "FcConfigSubstitute"));
    return library ? library(config, pattern, kind) : FcFalse;
}

int substitutionsAnswered()
{
    return substitutions().answered.load();
}

// Calls `visit` with each object of the pattern, in the pattern's order, as long as it returns true; whether it
// always did. (fontconfig's iterator stays on the last object when it is moved past it.)
template<typename Visit>
bool everyObject(const FcPattern *pattern, Visit visit)
{
    FcPatternIter it;
    FcPatternIterStart(pattern, &it);
    if (!FcPatternIterIsValid(pattern, &it))
        return true;
    do {
        if (!visit(it))
            return false;
    } while (FcPatternIterNext(pattern, &it));
    return true;
}

// Calls `visit` with each value of the object under `it` and its binding, as long as it returns true.
template<typename Visit>
bool everyValue(const FcPattern *pattern, FcPatternIter &it, Visit visit)
{
    for (int i = 0, count = FcPatternIterValueCount(pattern, &it); i < count; ++i) {
        FcValue value{};
        FcValueBinding binding{};
        if (FcPatternIterGetValue(pattern, &it, i, &value, &binding) != FcResultMatch || !visit(value, binding))
            return false;
    }
    return true;
}

Contents contentsOf(const FcPattern *pattern)
{
    Contents contents;
    everyObject(pattern, [&](FcPatternIter &it) {
        auto &[object, values] = contents.emplace_back(FcPatternIterGetObject(pattern, &it), std::vector<BoundValue>{});
        return everyValue(pattern, it, [&values](const FcValue &value, FcValueBinding binding) {
            values.push_back({value, binding});
            return true;
        });
    });
    return contents;
}

bool sameContents(const Contents &left, const Contents &right)
{
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (std::strcmp(left[i].first, right[i].first) != 0 || left[i].second.size() != right[i].second.size())
            return false;
        for (size_t j = 0; j < left[i].second.size(); ++j) {
            const BoundValue &x = left[i].second[j];
            const BoundValue &y = right[i].second[j];
            if (x.value.type != y.value.type || x.binding != y.binding || !FcValueEqual(x.value, y.value))
                return false;
        }
    }
    return true;
}

bool sameWithBindings(const FcPattern *a, const FcPattern *b)
{
    return FcPatternObjectCount(a) == FcPatternObjectCount(b) && sameContents(contentsOf(a), contentsOf(b));
}

// Whether every value of the pattern is bound strongly or weakly, the two bindings a value can be given again.
bool bindingsRepeatable(const FcPattern *pattern)
{
    return everyObject(pattern, [pattern](FcPatternIter &it) {
        return everyValue(pattern, it, [](const FcValue &, FcValueBinding binding) {
            return binding == FcValueBindingStrong || binding == FcValueBindingWeak;
        });
    });
}

// Makes `pattern` hold exactly what `from` holds. Each object's values are put in from the last one on, each in
// front of the others: a value appended walks the whole list before it, and a configuration's fallback families
// make lists of a hundred.
bool replaceContents(FcPattern *pattern, const Contents &from)
{
    for (const auto &[object, values] : contentsOf(pattern))
        FcPatternDel(pattern, object);
    for (const auto &[object, values] : from) {
        for (auto bound = values.crbegin(); bound != values.crend(); ++bound) {
            const FcBool added = bound->binding == FcValueBindingStrong
                                     ? FcPatternAdd(pattern, object, bound->value, FcFalse)
                                     : FcPatternAddWeak(pattern, object, bound->value, FcFalse);
            if (!added)
                return false;
        }
    }
    return true;
}

// Notes a pattern this run asks to substitute, in fontconfig's own written form, for the file.
void noteAsked(Substitutions &state, FcPattern *pattern)
{
    {
        const std::lock_guard guard(state.lock);
        if (state.path.empty() || state.asked.size() >= Substitutions::kMaximumPatterns)
            return;
    }
    FcChar8 *written = FcNameUnparse(pattern);
    if (!written)
        return;
    std::string line(reinterpret_cast<const char *>(written));
    FcStrFree(written);
    if (line.empty() || line.size() > Substitutions::kLongestLine || line.find('\n') != std::string::npos)
        return;
    const std::lock_guard guard(state.lock);
    if (state.asked.size() >= Substitutions::kMaximumPatterns || !state.askedSet.insert(line).second)
        return;
    if (!state.keptSet.contains(line))
        state.changed = true;
    state.asked.push_back(std::move(line));
}

// Answers the substitution with one made ahead, when one was made of the same pattern in this configuration.
bool answerAhead(Substitutions &state, FcConfig *config, FcPattern *pattern)
{
    const std::lock_guard guard(state.lock);
    if (state.made.empty() || (config ? config : FcConfigGetCurrent()) != state.config)
        return false;
    const auto [first, last] = state.made.equal_range(FcPatternHash(pattern));
    if (first == last)
        return false;
    const Contents asked = contentsOf(pattern);
    for (auto it = first; it != last; ++it) {
        if (sameContents(asked, it->second.askedContents))
            return replaceContents(pattern, it->second.madeContents);
    }
    return false;
}

void resetSubstitutionsForTesting()
{
    Substitutions &state = substitutions();
    const std::lock_guard guard(state.lock);
    state.clearMade();
    state.path.clear();
    state.asked.clear();
    state.askedSet.clear();
    state.kept.clear();
    state.keptSet.clear();
    state.changed = false;
}

// The patterns kept at `path`, at most kMaximumPatterns non-empty lines no longer than kLongestLine. Only a regular
// file is read: another program may have left a named pipe there, whose open would wait for a writer.
std::vector<std::string> keptLines(const std::string &path)
{
    std::vector<std::string> lines;
    const int fd = openRegularFileForReading(path.c_str());
    if (fd < 0)
        return lines;
    // The most a file of ours holds; past it the rest is not read.
    constexpr size_t kMaximumBytes = Substitutions::kMaximumPatterns * (Substitutions::kLongestLine + 1);
    std::string text;
    char chunk[16384];
    while (text.size() < kMaximumBytes) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(chunk, size_t(got));
    }
    ::close(fd);
    size_t start = 0;
    while (start < text.size() && lines.size() < Substitutions::kMaximumPatterns) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start && end - start <= Substitutions::kLongestLine)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += size_t(wrote);
    }
    return true;
}

} // namespace font_configuration_detail

void keepSubstitutionsIn(const std::string &path)
{
    font_configuration_detail::Substitutions &state = font_configuration_detail::substitutions();
    const std::lock_guard guard(state.lock);
    state.path = path;
}

void substituteAhead()
{
    using font_configuration_detail::Substitutions;
    Substitutions &state = font_configuration_detail::substitutions();
    std::string path;
    {
        const std::lock_guard guard(state.lock);
        path = state.path;
    }
    if (path.empty())
        return;
    const std::vector<std::string> lines = font_configuration_detail::keptLines(path);
    if (lines.empty())
        return;
    awaitRead();
    FcConfig *config = FcConfigReference(nullptr);
    if (!config)
        return;
    {
        const std::lock_guard guard(state.lock);
        if (state.config && state.config != config) {
            FcConfigDestroy(config);
            return;
        }
        if (state.config)
            FcConfigDestroy(config);
        else
            state.config = config;
        for (const std::string &line : lines) {
            if (state.keptSet.insert(line).second)
                state.kept.push_back(line);
        }
    }
    for (const std::string &line : lines) {
        FcPattern *asked = FcNameParse(reinterpret_cast<const FcChar8 *>(line.c_str()));
        if (!asked)
            continue;
        FcPattern *made = FcPatternDuplicate(asked);
        if (!made || !font_configuration_detail::librarySubstitute(config, made, FcMatchPattern)
            || !font_configuration_detail::bindingsRepeatable(made)) {
            FcPatternDestroy(asked);
            if (made)
                FcPatternDestroy(made);
            continue;
        }
        font_configuration_detail::Made entry{asked, made, font_configuration_detail::contentsOf(asked),
                                              font_configuration_detail::contentsOf(made)};
        const std::lock_guard guard(state.lock);
        state.made.emplace(FcPatternHash(asked), std::move(entry));
    }
}


bool saveSubstitutions()
{
    using font_configuration_detail::Substitutions;
    Substitutions &state = font_configuration_detail::substitutions();
    std::vector<std::string> lines;
    std::string path;
    {
        const std::lock_guard guard(state.lock);
        if (state.path.empty() || !state.changed)
            return false;
        path = state.path;
        // This run's first, in the order it asked for them (the first screen's before the rest), then the others.
        lines = state.asked;
        for (const std::string &line : state.kept) {
            if (lines.size() >= Substitutions::kMaximumPatterns)
                break;
            if (!state.askedSet.contains(line))
                lines.push_back(line);
        }
    }
    std::error_code error;
    const std::filesystem::path target(path);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    const std::string written = path + ".new";
    {
        std::string text;
        for (const std::string &line : lines)
            text += line + '\n';
        // A new file of its own: whatever stands at that name (a named pipe would hold the quit until a reader
        // came, a link would write elsewhere) is removed rather than opened.
        std::remove(written.c_str());
        const int fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const bool complete = font_configuration_detail::writeAll(fd, text);
        if (::close(fd) != 0 || !complete) {
            std::remove(written.c_str());
            return false;
        }
    }
    if (std::rename(written.c_str(), path.c_str()) != 0) {
        std::remove(written.c_str());
        return false;
    }
    const std::lock_guard guard(state.lock);
    state.changed = false;
    return true;
}

void readInBackground()
{
    font_configuration_detail::Read &state = font_configuration_detail::read();
    std::call_once(state.started, [&state] {
        // FcInit makes the process's current configuration, which every later fontconfig call (Qt's among them)
        // takes as it is.
        state.done = std::async(std::launch::async, [] { (void)font_configuration_detail::libraryInit(); }).share();
    });
}

void awaitRead()
{
    font_configuration_detail::Read &state = font_configuration_detail::read();
    if (state.done.valid())
        state.done.wait();
}

std::string familyForLanguage(const std::string &family, const std::string &language)
{
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8 *>(language.c_str()));
    const auto *tag = reinterpret_cast<const FcChar8 *>(language.c_str());
    // The substitution adds the languages of the process's locale beside the one named, and rules for those (a
    // Chinese locale puts the Chinese faces first for every text) reorder the list: of the fonts in the order the
    // configuration gives, the first that is made for the language wins, and for a language of Latin, Cyrillic or
    // another alphabet one that is no Chinese, Japanese or Korean face (those carry Latin letters too, in their own
    // forms and widths).
    const bool eastAsian = language.starts_with("zh") || language.starts_with("ja") || language.starts_with("ko");
    const auto coversEastAsian = [](const FcLangSet *languages) {
        for (const char *other : {"zh-cn", "zh-tw", "ja", "ko"})
            if (FcLangSetHasLang(languages, reinterpret_cast<const FcChar8 *>(other)) != FcLangDifferentLang)
                return true;
        return false;
    };
    std::string found;
    if (FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcFontSet *fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result)) {
            for (int i = 0; i < fonts->nfont && found.empty(); ++i) {
                FcLangSet *languages = nullptr;
                FcChar8 *name = nullptr;
                if (FcPatternGetLangSet(fonts->fonts[i], FC_LANG, 0, &languages) != FcResultMatch
                    || FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch || !name)
                    continue;
                if (FcLangSetHasLang(languages, tag) == FcLangDifferentLang)
                    continue;
                if (!eastAsian && coversEastAsian(languages))
                    continue;
                found = reinterpret_cast<const char *>(name);
            }
            FcFontSetDestroy(fonts);
        }
    }
    FcPatternDestroy(pattern);
    return found;
}

} // namespace pelko::font_configuration

// A configuration is made by the first FcInit (or any call that needs one) and only one is kept: two threads that
// ask for it at once both read every file and cache, and one reading is thrown away. Qt asks for it on the main
// thread when the first text is measured, which can be while the worker started by readInBackground() is still
// reading; this FcInit, defined in the program so that Qt's calls reach it, waits for that reading instead of making
// a second one.
extern "C" FcBool FcInit(void)
{
    pelko::font_configuration::awaitRead();
    return pelko::font_configuration::font_configuration_detail::libraryInit();
}

// Qt (6.4) opens every size of a font by asking fontconfig for its best match, though it already names the font by
// its file: a full match scores every installed font (a quarter of a millisecond each here), and the first window's
// text opens seventeen sizes. A pattern that names a file and face is matched by that font whatever else it asks
// (a font's file weighs above everything else in fontconfig's scoring), so this program answers it with that font,
// prepared for the pattern exactly as fontconfig prepares its best match; anything else goes to fontconfig. Newer Qt
// takes the same path itself. Defined in the program, this FcFontMatch is the one Qt's calls reach.
extern "C" FcPattern *FcFontMatch(FcConfig *config, FcPattern *pattern, FcResult *result)
{
    using namespace pelko::font_configuration::font_configuration_detail;
    FcChar8 *file = nullptr;
    int index = 0;
    if (pattern && FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch
        && FcPatternGetInteger(pattern, FC_INDEX, 0, &index) == FcResultMatch) {
        static FilesIndex systemFonts, applicationFonts;
        FcPattern *font = fontOfFile(FcConfigGetFonts(config, FcSetSystem), systemFonts, file, index);
        if (!font)
            font = fontOfFile(FcConfigGetFonts(config, FcSetApplication), applicationFonts, file, index);
        if (font) {
            if (FcPattern *prepared = FcFontRenderPrepare(config, pattern, font)) {
                fileMatches().fetch_add(1, std::memory_order_relaxed);
                if (result)
                    *result = FcResultMatch;
                return prepared;
            }
        }
    }
    return libraryFontMatch(config, pattern, result);
}

// Every size of a font that Qt opens is substituted by the configuration's rules (a few dozen files on a desktop:
// 0.15 ms or more each, seventeen sizes before the first window's pages show). The rules give the same answer to
// the same pattern in the same configuration, so a substitution made ahead on a worker (substituteAhead()) answers
// it; anything else goes to fontconfig. Defined in the program, this FcConfigSubstitute is the one Qt's calls reach.
extern "C" FcBool FcConfigSubstitute(FcConfig *config, FcPattern *pattern, FcMatchKind kind)
{
    using namespace pelko::font_configuration::font_configuration_detail;
    if (!pattern || kind != FcMatchPattern)
        return librarySubstitute(config, pattern, kind);
    Substitutions &state = substitutions();
    noteAsked(state, pattern);
    if (answerAhead(state, config, pattern)) {
        state.answered.fetch_add(1, std::memory_order_relaxed);
        return FcTrue;
    }
    return librarySubstitute(config, pattern, kind);
}
