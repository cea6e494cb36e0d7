#include "support/RemovalFixture.h"

#include "removal/UnlinkedFileReleaser.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using UnlinkedFileReleaserTest = RemovalFixture;

// More files than may wait at once, so that handing over also waits for the closing threads:
// every one is let go of by the time the releaser is gone, and none before it was handed over.
TEST_F(UnlinkedFileReleaserTest, EveryFileHandedOverIsClosedByTheTimeTheReleaserGoes)
{
    constexpr int count = 300;
    {
        UnlinkedFileReleaser releaser;
        for (int index = 0; index < count; ++index) {
            const QByteArray path = QFile::encodeName(file(u"f%1"_s.arg(index), "content")->path());
            const int descriptor = ::open(path.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            ASSERT_GE(descriptor, 0);
            ASSERT_EQ(::unlink(path.constData()), 0);
            if (index == 0) {
                ASSERT_EQ(deletedFilesHeldOpen().size(), 1);
            }
            releaser.release(descriptor);
        }
    }
    EXPECT_EQ(deletedFilesHeldOpen(), QStringList());
}
