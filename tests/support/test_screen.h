#pragma once
// The screen a test program's windows open on. Offscreen, Qt's platform makes one screen of 800 × 800 unless it is
// told otherwise, smaller than the window the program opens; the tests run on a desktop's screen instead, and a
// class about a smaller screen names its own with PELKO_TEST_SCREEN (test_registry.h). The runner starts every class
// in a process of its own, so each has its screen from its start, as the program has its user's.
#include <QByteArray>
#include <QSize>
#include <vector>

namespace pelko::test {

// The screen of every test program whose class names none.
inline constexpr QSize kDesktopScreen{1920, 1200};

// The program's arguments with the platform argument that puts the offscreen platform on the screen of the classes
// the arguments pick ("-class Name"), when the program runs offscreen; as they were otherwise. Hand argc() and
// argv() to the application, which takes its own arguments out again, then to the runner.
class ScreenArguments
{
public:
    ScreenArguments(int argc, char **argv);
    ScreenArguments(const ScreenArguments &) = delete;
    ScreenArguments &operator=(const ScreenArguments &) = delete;

    int &argc() { return m_count; }
    char **argv() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_arguments;
    std::vector<char *> m_pointers;
    int m_count = 0;
};

} // namespace pelko::test
