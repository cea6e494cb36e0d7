#include "windows/RemovalListModel.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Each path gives up first the folders it shares with the path most like it, so that what tells
// it apart stays in sight.
TEST(RemovalListModelTest, EachPathSharesTheFoldersOfThePathMostLikeIt)
{
    const struct {
        const char *what;
        QStringList paths;
        QStringList shared;
    } cases[] = {
        {"a path alone shares nothing", {u"/data/a.txt"_s}, {QString()}},
        {"two paths apart in a middle folder",
         {u"/docs/tex-base/us/AUTHORS"_s, u"/docs/tex-extra/us/AUTHORS"_s},
         {u"/docs/"_s, u"/docs/"_s}},
        {"the nearest of three decides, whatever the order",
         {u"/x/photos/2019/a.jpg"_s, u"/y/b.jpg"_s, u"/x/photos/2020/a.jpg"_s},
         {u"/x/photos/"_s, u"/"_s, u"/x/photos/"_s}},
        {"a folder and a file inside it share the folder's parent",
         {u"/data/tree"_s, u"/data/tree/x.txt"_s},
         {u"/data/"_s, u"/data/"_s}},
    };
    for (const auto &test : cases)
        EXPECT_EQ(RemovalListModel::sharedFolders(test.paths), test.shared) << test.what;
}
