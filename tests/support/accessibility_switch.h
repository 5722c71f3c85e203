#pragma once
// Qt sends its accessibility events (and an update handler hears them) only once the platform's accessibility is
// switched on, which the desktop's bridge does when a screen reader starts; the offscreen platform the tests run on
// has no bridge. This switches it the way the bridge does: the platform integration's accessibility object, reached
// by the exported (Itanium) names of Qt's platform interface, whose headers the build does not have.
#include <dlfcn.h>

namespace pelko::test {

// Switches the platform's accessibility on or off; false when this Qt offers no such switch.
inline bool switchPlatformAccessibility(bool on)
{
    using Accessibility = void *(*)(const void *integration);
    using SetActive = void (*)(void *accessibility, bool active);
    auto **integration = static_cast<void **>(dlsym(RTLD_DEFAULT, "_ZN22QGuiApplicationPrivate20platform_integrationE"));
    auto accessibility = reinterpret_cast<Accessibility>(dlsym(RTLD_DEFAULT, "_ZNK20QPlatformIntegration13accessibilityEv"));
    auto setActive = reinterpret_cast<SetActive>(dlsym(RTLD_DEFAULT, "_ZN22QPlatformAccessibility9setActiveEb"));
    if (!integration || !*integration || !accessibility || !setActive)
        return false;
    void *platform = accessibility(*integration);
    if (!platform)
        return false;
    setActive(platform, on);
    return true;
}

} // namespace pelko::test
