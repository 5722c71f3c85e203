#include "platform/font_configuration.h"

#include <dlfcn.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <unordered_map>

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

} // namespace font_configuration_detail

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
