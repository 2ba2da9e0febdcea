// Renders the main window with a project open. With KIV2_SCREENSHOT set to a file name the
// picture is kept there (scripts/screenshot.sh uses it for the README).
#include "support/ProjectFixture.h"

#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Screenshot, MainWindowWithAProjectRendersItsTree) {
    ProjectFixture project(QStringLiteral("TMyEdit"), QStringLiteral("TEdit"));
    TfrmMain& form = project.Form;
    form.show();
    ASSERT_NE(ClassNode(form), nullptr);
    form.tvExplore->setCurrentItem(SectionNode(form, 2)->child(0)); // Create: code in the editor

    const QImage image = form.grab().toImage();
    ASSERT_EQ(image.size(), form.size());
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 20) << "the window rendered nearly blank";

    if (const char* path = std::getenv("KIV2_SCREENSHOT")) {
        EXPECT_TRUE(image.save(QString::fromLocal8Bit(path), "PNG"));
    }
}

} // namespace
