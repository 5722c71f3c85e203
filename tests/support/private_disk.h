#pragma once
// A small disk of the test's own, for what only a real file system shows: a disk that fills up, a disk mounted
// read-only. The current test function (its current data row) runs again in a child process inside a mount namespace
// of its own (`unshare`, as root or through a user namespace), whose TMPDIR is a fresh tmpfs of the given size; the
// test root and so every folder the test uses live on it. Nothing outside the child sees the mount.
//
//     if (!test::onPrivateDisk(30))
//         return; // the parent: the child ran the test and passed
//     ... the test, on the small disk ...
#include <QString>

namespace pelko::test {

// In the parent: runs the child, fails the test unless the child's run of it passed, and returns false. In the child:
// returns true.
bool onPrivateDisk(int megabytes);
// In the child: the small disk becomes read-only (remounted in place; files open for writing keep failing).
bool remountPrivateDiskReadOnly();
// The small disk's mount point (the child's TMPDIR).
QString privateDiskPath();

} // namespace pelko::test
