/*
 * Tests how PreviewView picks what to show for a path. contentForFile() turns a path and a pane
 * size into a Content: a Kind plus a scaled image or the start of the text. The widget's
 * setPreviewItem() shows that content and reports its kind, summary text and shown image size. The
 * test files are made in a temporary folder: images of one colour, text, a FIFO, huge sparse files
 * and an unreadable file. Reads are counted per process to show that a huge file is only sampled.
 */
#include "platform/gui/PreviewView.h"

#include "support/ProcessReads.h"
#include "support/ScreenCapture.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QCoreApplication>
#include <QImage>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Writes five bytes, then grows the file by resize alone, so its size can reach gigabytes without
// the test writing them. EXPECT is used rather than ASSERT because the helper returns a value.
QString sparseFile(const TemporaryFolder &folder, const QString &name, qint64 size)
{
    const QString path = folder.writeFile(name, "start");
    QFile file(path);
    EXPECT_TRUE(file.resize(size));
    return path;
}

// The format follows the name's suffix, and the single colour lets a later check compare a pixel
// with it.
QString filledImage(const TemporaryFolder &folder, const QString &name, QSize size, Qt::GlobalColor colour)
{
    const QString path = folder.filePath(name);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    EXPECT_TRUE(picture.save(path));
    return path;
}

} // namespace

TEST(PreviewViewTest, EachKindOfFileShowsWhatItCan)
{
    TemporaryFolder folder;
    const QString image = filledImage(folder, u"wide.png"_s, {2000, 1000}, Qt::darkCyan);
    const QString text = folder.writeFile(u"notes.txt"_s, QByteArray(5000, 'a'));
    const QString pipe = folder.filePath(u"pipe.txt"_s);
    // A FIFO blocks a reader until a writer comes, so only a preview that never opens it can
    // return a Summary.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString broken = folder.writeFile(u"broken.png"_s, "not an image at all");

    struct Case
    {
        const char *what;
        QString path;
        PreviewView::Kind kind;
        QSize imageSize;
        qsizetype textLength;
    };
    // 2000x1000 in a 400x300 pane scales by min(0.2, 0.3) to 400x200; the 5000-byte text file
    // comes back cut to 4096 characters.
    const Case cases[] = {
        {"an image, scaled to fit", image, PreviewView::Kind::Image, {400, 200}, 0},
        {"the start of a text file", text, PreviewView::Kind::Text, {}, 4096},
        {"a pipe is never opened", pipe, PreviewView::Kind::Summary, {}, 0},
        {"an image that does not decode", broken, PreviewView::Kind::Summary, {}, 0},
        {"a folder", folder.makeFolder(u"folder"_s), PreviewView::Kind::Summary, {}, 0},
        {"nothing there", folder.filePath(u"missing.txt"_s), PreviewView::Kind::Summary, {}, 0},
    };
    for (const Case &testCase : cases) {
        const PreviewView::Content content = PreviewView::contentForFile(testCase.path, {400, 300});
        EXPECT_EQ(content.kind, testCase.kind) << testCase.what;
        // A null image is compared as an empty QSize, so cases with no picture expect {}.
        EXPECT_EQ(content.image.isNull() ? QSize() : content.image.size(), testCase.imageSize) << testCase.what;
        EXPECT_EQ(content.text.size(), testCase.textLength) << testCase.what;
    }
}

TEST(PreviewViewTest, AHugeFileIsNeverReadWhole)
{
    TemporaryFolder folder;
    // Each suffix (text, image, unknown) must cost under 1 MiB of reads on a 2 GiB file.
    constexpr qint64 twoGigabytes = 2LL * 1024 * 1024 * 1024;
    for (const QString &name : {u"huge.txt"_s, u"huge.png"_s, u"huge.bin"_s}) {
        const QString path = sparseFile(folder, name, twoGigabytes);
        const qint64 before = bytesReadByProcess();
        const PreviewView::Content content = PreviewView::contentForFile(path, {400, 300});
        const qint64 read = bytesReadByProcess() - before;
        EXPECT_LT(read, 1024 * 1024) << name.toStdString();
        EXPECT_LE(content.text.size(), PreviewView::textPreviewBytes) << name.toStdString();
    }
}

TEST(PreviewViewTest, AFileThatCannotBeReadIsNamedWithItsSize)
{
    TemporaryFolder folder;
    const QString path = folder.writeFile(u"secret.txt"_s, "hidden");
    // Mode 0 removes every permission, but a user such as root may still read the file, which the
    // access() check detects.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    if (::access(QFile::encodeName(path).constData(), R_OK) == 0)
        GTEST_SKIP() << "this user reads every file";
    PreviewView view;
    // The size 6 matches the length of "hidden"; the summary must begin with the name on its own
    // line.
    view.setPreviewItem(path, u"secret.txt"_s, 6);
    EXPECT_EQ(view.kind(), PreviewView::Kind::Summary);
    EXPECT_TRUE(view.summaryText().startsWith(u"secret.txt\n"_s));
    // An empty path clears the view back to Nothing.
    view.setPreviewItem({}, {}, 0);
    EXPECT_EQ(view.kind(), PreviewView::Kind::Nothing);
}

// A landscape image is shown whole in a pane of other proportions, scaled with its aspect
// ratio, and again when the pane changes size.
TEST(PreviewViewTest, AnImageIsShownWholeInThePane)
{
    TemporaryFolder folder;
    const QString path = filledImage(folder, u"landscape.png"_s, {800, 600}, Qt::darkGreen);
    PreviewView view;
    view.resize(320, 141);
    view.show();
    view.setPreviewItem(path, u"landscape.png"_s, 1000);
    const struct {
        QSize pane;
        QSize shown;
    } cases[] = {{{320, 141}, {188, 141}}, {{400, 400}, {400, 300}}, {{1000, 900}, {800, 600}}};
    for (const auto &test : cases) {
        view.resize(test.pane);
        // Lets the resize event be handled before the shown size is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(view.shownImageSize(), test.shown) << test.pane.width() << "x" << test.pane.height();
    }
}

// The common kinds of pictures preview as pictures, TIFF among them: each needs its reader
// installed (the image-format plug-ins), or its preview would be the name alone.
TEST(PreviewViewTest, TheCommonKindsOfPicturePreview)
{
    TemporaryFolder folder;
    // Each suffix is both written and read through Qt's image formats, so a missing reader fails
    // the Image kind.
    for (const char *kind : {"tiff", "webp", "bmp", "jpg", "png"}) {
        const QString name = u"scan."_s + QLatin1StringView(kind);
        const QString path = filledImage(folder, name, {300, 200}, Qt::darkMagenta);
        const PreviewView::Content content = PreviewView::contentForFile(path, {300, 300});
        EXPECT_EQ(content.kind, PreviewView::Kind::Image) << kind;
        EXPECT_EQ(content.image.size(), QSize(300, 200)) << kind;
    }

    PreviewView view;
    view.resize(360, 300);
    view.show();
    view.setPreviewItem(folder.filePath(u"scan.tiff"_s), u"scan.tiff"_s, 1000);
    const auto [single, twice] = ScreenCapture::save(view, u"preview-tiff"_s);
    for (const QImage &image : {single, twice}) {
        const QPoint centre = image.rect().center();
        // The centre pixel must keep the fill colour in both captures.
        EXPECT_EQ(image.pixelColor(centre), QColor(Qt::darkMagenta)) << image.devicePixelRatio();
    }
}
