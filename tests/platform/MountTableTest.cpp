/*
 * Tests MountTable in two ways. The live table is checked by mounting a small tmpfs on a folder
 * whose name holds a space and then finding it in mounts(). Fixed lines are fed to mountOfLine().
 * The live test needs the right to mount and skips without it.
 */
#include "platform/MountTable.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <sys/mount.h>

using namespace Qt::StringLiterals;

// The table of this process lists a mount made a moment ago, with where it shows, what and of
// which type, a space in its path included.
TEST(MountTableTest, ListsAMountJustMade)
{
    const TemporaryFolder folder;
    const QByteArray point = QFile::encodeName(folder.makeFolder(u"a volume"_s));
    if (::mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "this process may not mount a file system";

    // The table is read while the mount still stands; the lazy detach right after frees the folder
    // so the temporary folder can be removed.
    const std::vector<MountTable::Mount> mounts = MountTable::mounts();
    ::umount2(point.constData(), MNT_DETACH);

    const auto found = std::find_if(mounts.cbegin(), mounts.cend(), [&point](const auto &mount) {
        return mount.point == point;
    });
    ASSERT_NE(found, mounts.cend());
    EXPECT_EQ(found->type, QByteArray("tmpfs"));
    EXPECT_EQ(found->root, QByteArray("/"));
    EXPECT_NE(found->id, 0u);
}

TEST(MountTableTest, ReadsTheLinesOfTheTable)
{
    // "\040" is the table's escape for a space and must come back as "/mnt/parent b"; the optional
    // field "master:1" is passed over, and the type is taken after the "-".
    const auto bind = MountTable::mountOfLine("36 35 98:0 /mnt1 /mnt/parent\\040b rw,noatime master:1 - ext3 /dev/root rw");
    ASSERT_TRUE(bind.has_value());
    EXPECT_EQ(bind->id, 36u);
    EXPECT_EQ(bind->root, QByteArray("/mnt1"));
    EXPECT_EQ(bind->point, QByteArray("/mnt/parent b"));
    EXPECT_EQ(bind->type, QByteArray("ext3"));
    // An empty line, a line without the "-" separator and type, and a line whose id is not a
    // number each give no mount.
    for (const QByteArray &line : {QByteArray(), QByteArray("36 35 98:0 / /mnt rw"), QByteArray("x 35 98:0 / /mnt rw - ext4 a b")})
        EXPECT_FALSE(MountTable::mountOfLine(line).has_value()) << line.constData();
}
