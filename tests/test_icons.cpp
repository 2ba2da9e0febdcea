// The command pictures: theme icons or drawings, crisp at 1x and 2x, plainly grey when off.
#include "wizard/CommandIcons.h"
#include "wizard/frmKiv.h"

#include <QAction>
#include <QImage>
#include <QPixmap>
#include <QToolBar>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Kept by hand: a picture missing from this list is not drawn or compared by the first test. The
// order is free, since each picture is compared with those before it.
const std::vector<TCommandPicture> AllPictures{
    TCommandPicture::NewDocument,    TCommandPicture::OpenDocument,  TCommandPicture::CloseDocument,
    TCommandPicture::DeleteDocument, TCommandPicture::ExpandAll,     TCommandPicture::CollapseAll,
    TCommandPicture::RemoveItem,     TCommandPicture::EditItem,      TCommandPicture::Cut,
    TCommandPicture::Copy,           TCommandPicture::Paste,         TCommandPicture::Undo,
    TCommandPicture::Save,           TCommandPicture::Font,          TCommandPicture::FillColor,
    TCommandPicture::Preview,        TCommandPicture::Export,        TCommandPicture::About,
    TCommandPicture::HelpContents,   TCommandPicture::ReferenceHelp, TCommandPicture::Exit,
};

// Counts pixels that show at all, so a half-transparent edge pixel counts as much as a solid one.
int OpaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++count;
    return count;
}

// No colour, and faint: what the eye reads as "not available".
void ExpectPlainlyGrey(const QImage& image) {
    // ARGB32 holds colours not multiplied by alpha, so a faint pixel still shows its true red,
    // green and blue.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QColor px = QColor::fromRgba(argb.pixel(x, y));
            // The colour stored under a fully transparent pixel is never seen, so it must not fail
            // the check.
            if (px.alpha() == 0)
                continue;
            // An ASSERT leaves only this helper, at the first bad pixel; the calling test goes on
            // with its next scale.
            ASSERT_EQ(px.red(), px.green()) << x << "," << y;
            ASSERT_EQ(px.green(), px.blue()) << x << "," << y;
            ASSERT_LE(px.alpha(), 116) << x << "," << y;
        }
}

} // namespace

TEST(CommandIcons, EveryDrawingIsItsOwnPictureAtOneAndTwoTimesTheSize) {
    std::vector<QImage> seen;
    for (const TCommandPicture picture : AllPictures) {
        SCOPED_TRACE(CommandIconNames(picture).join(u' ').toStdString());
        EXPECT_FALSE(CommandIconNames(picture).isEmpty());
        const QIcon icon = DrawnCommandIcon(picture);
        for (const int scale : {1, 2}) {
            const QPixmap pm = icon.pixmap(QSize(16, 16), scale);
            // Drawn at the asked size, never scaled from the other one.
            EXPECT_EQ(pm.size(), QSize(16 * scale, 16 * scale));
            // The floor is one sixteenth of the area: more than 16 of 256 pixels at 1x, more than
            // 64 of 1024 at 2x.
            EXPECT_GT(OpaquePixels(pm.toImage()), 16 * scale * scale);
        }
        const QImage image = icon.pixmap(QSize(16, 16), 2).toImage();
        for (const QImage& other : seen)
            EXPECT_NE(image, other);
        seen.push_back(image);
    }
}

TEST(CommandIcons, EveryToolBarButtonHasAPictureThatIsPlainlyGreyWhenDisabled) {
    TfrmMain frm;
    int buttons = 0;
    for (QAction* action : frm.ToolBar1->actions()) {
        if (action->isSeparator())
            continue;
        ++buttons;
        SCOPED_TRACE(action->objectName().toStdString());
        const QIcon icon = action->icon();
        ASSERT_FALSE(icon.isNull());
        for (const int scale : {1, 2}) {
            const QImage normal = icon.pixmap(QSize(16, 16), scale, QIcon::Normal).toImage();
            const QImage disabled = icon.pixmap(QSize(16, 16), scale, QIcon::Disabled).toImage();
            EXPECT_GT(OpaquePixels(normal), 0);
            // Equal counts mean that greying neither drops nor adds visible pixels; the next check
            // rules out an unchanged picture.
            EXPECT_EQ(OpaquePixels(disabled), OpaquePixels(normal));
            EXPECT_NE(disabled, normal);
            ExpectPlainlyGrey(disabled);
        }
    }
    // Without a button the loop would check nothing and still pass.
    EXPECT_GT(buttons, 0);
}
