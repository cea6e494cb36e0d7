#include "scanning/RQDuplicateFinder.h"

#include "InstalledApplication.h"
#include "PhotosLibraryFixture.h"
#include "photolibraries/RQPhotosLibrary.h"
#include "scanning/RQDuplicateFiles.h"
#include "scanning/RQFile.h"
#include "support/EventLoop.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <map>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Whole scans with Photos installed, its caches in a folder of the test's own.
class RQDuplicateFinderPhotosTest : public ::testing::Test
{
protected:
    RQDuplicateFinderPhotosTest() : m_previousCacheHome(qgetenv("XDG_CACHE_HOME"))
    {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cacheHome.path()));
        photos().checkIsSupported(registryWithApplication(u"com.apple.Photos"_s, u"5.0"_s));
        photos().reset();
    }
    ~RQDuplicateFinderPhotosTest() override
    {
        photos().checkIsSupported(ApplicationRegistry());
        photos().reset();
        if (m_previousCacheHome.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", m_previousCacheHome);
    }

    static RQPhotosLibrary &photos() { return RQPhotosLibrary::sharedInstance(); }

    // A library in the folder with one shown version of each medium: its path below "Masters"
    // and its content.
    QString writeLibrary(const std::vector<std::pair<QString, QByteArray>> &media) const
    {
        PhotosLibraryFixture::Contents contents;
        for (qint64 index = 1; const auto &[imagePath, content] : media) {
            const QString masterUuid = u"m-%1"_s.arg(index);
            contents.masters.push_back({.modelId = index, .uuid = masterUuid,
                                        .fileName = imagePath.section(u'/', -1), .imagePath = imagePath, .content = content});
            contents.versions.push_back({.modelId = 100 + index, .uuid = u"v-%1"_s.arg(index), .masterUuid = masterUuid});
            ++index;
        }
        return PhotosLibraryFixture::write(m_folder.filePath(u"Family.photoslibrary"_s),
                                           PhotosLibraryFixture::Layout::Newer, contents);
    }

    // The scan's groups, and the last progress value of each step.
    struct Scanned
    {
        std::optional<RQDuplicateFinder::Groups> groups;
        std::map<qint64, double> lastProgress;
    };
    static Scanned scan(const QStringList &roots, double minimumFileSize)
    {
        Scanned scanned;
        bool completed = false;
        auto finder = RQDuplicateFinder::duplicateFinderWithPaths(roots, minimumFileSize);
        finder->setProgressBlock([&](qint64 step, double value) { scanned.lastProgress[step] = value; });
        finder->setCompletionBlock([&](const auto &, const auto &found) {
            scanned.groups = found;
            completed = true;
        });
        finder->start();
        EXPECT_TRUE(processEventsUntil([&] { return completed; }, 60000));
        return scanned;
    }

    const TemporaryFolder m_cacheHome;
    const QByteArray m_previousCacheHome;
    const TemporaryFolder m_folder;
};

} // namespace

// A whole scan whose first root is a Photos library: its media are compared with the files of
// the other roots, and its own databases never are.
TEST_F(RQDuplicateFinderPhotosTest, FirstLibraryRootIsScannedByItsMedia)
{
    const QByteArray picture = "the same picture, three times";
    const QString library = writeLibrary({{u"2015/A.JPG"_s, picture}, {u"B.JPG"_s, picture}, {u"C.JPG"_s, "another"_ba}});
    const QString copy = m_folder.writeFile(u"elsewhere/copy.jpg"_s, picture);

    const Scanned scanned = scan({library, m_folder.filePath(u"elsewhere"_s)}, 0);

    EXPECT_EQ(photos().currentLibraryPath(), library + u'/');
    ASSERT_TRUE(scanned.groups.has_value());
    ASSERT_EQ(scanned.groups->size(), 1u);
    QStringList members;
    for (const auto &member : scanned.groups->front()->duplicates()) {
        members.append(member->path());
        // Media keep the URL the reader made them from; the walk's file answers its path's.
        EXPECT_EQ(member->fileURL().toLocalFile(), member->path());
    }
    members.sort();
    EXPECT_EQ(members, (QStringList{library + u"/Masters/2015/A.JPG"_s, library + u"/Masters/B.JPG"_s, copy}));
}

// A medium under the minimum size is taken out of the tree, but the digests and the grouping
// still count it among all the files and all the items: the two steps end short of their ends.
TEST_F(RQDuplicateFinderPhotosTest, MediaUnderTheMinimumCountInTheProgressTotals)
{
    const QByteArray picture(3000, 'p');
    const QString library = writeLibrary({{u"A.JPG"_s, picture}, {u"B.JPG"_s, picture}, {u"C.JPG"_s, "small"_ba}});

    const Scanned scanned = scan({library}, 1000);

    ASSERT_TRUE(scanned.groups.has_value());
    EXPECT_EQ(scanned.groups->size(), 1u);
    // Files: three media, two digested. Items: the root, the library in it and three media, of
    // which the grouping meets four.
    EXPECT_DOUBLE_EQ(scanned.lastProgress.at(1), (2.0 + 2.0 / 3.0) / 6.0);
    EXPECT_DOUBLE_EQ(scanned.lastProgress.at(2), (3.0 + 4.0 / 5.0) / 6.0);
}
