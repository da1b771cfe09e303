// Pictures of the runway screens for people to look at (QOVA_SHOTS_DIR keeps
// them): the home, a show collapsed and expanded with the brand's other
// shows, and the viewer with and without its chrome.

#include "tests/content/runway_support.h"
#include "tests/support/layout_checks.h"

#include "content/runway/TStageDetailViewController.h"
#include "content/runway/TStageFullSlideViewController.h"
#include "content/runway/TStageListViewController.h"

#include "core/QOVATStageData.h"
#include "core/QOVATagData.h"
#include "platform/host/renderer.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "ui/QOVAImageView.h"
#include "ui/TouchAbleTableView.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using contenttest::hasContent;

class RunwayPicturesTest : public runwaytest::RunwayScreenTest {
protected:
    // Three rounds of idle running and half-second advances give picture loads and animations 1.5
    // seconds to finish before a shot.
    void loadPictures()
    {
        for (int i = 0; i < 3; ++i) {
            runUntilIdle();
            advance(0.5);
        }
        runUntilIdle();
    }
};

TEST_F(RunwayPicturesTest, TheHome)
{
    // Same demo reply as the home test; nine of its ten shows pass the logo filter.
    answer("tstage.getHot", contenttest::demoFile("tstage.getHot"));
    auto home = std::make_shared<TStageListViewController>();
    auto category = std::make_shared<QOVACategoryData>();
    category->categoryName = QStringLiteral("T台秀");
    category->categoryId = 1003;
    home->setCategoryData(category);
    show(home);
    loadPictures();
    // Checked before saving so the picture is never of a short or empty list.
    ASSERT_EQ(home->hotShows().size(), 9);
    EXPECT_TRUE(hasContent(savePicture("runway-home.png")));
}

TEST_F(RunwayPicturesTest, AShowCollapsedExpandedAndItsOtherShows)
{
    // The long text repeated four times is long enough to collapse, so the collapsed and expanded
    // shots differ.
    const QString text = QString(QStringLiteral("本季系列以城市清晨的光线为灵感，廓形利落的大衣与柔软的针织层叠，色彩从炭灰过渡到燕麦色。")).repeated(4);
    answer("media.getMedia", runwaytest::okReply(runwaytest::showDetail(801, 9, text)));
    // The demo file is keyed by user 8801, which matches showDetail's default userId.
    answer("media.getListByUserId", contenttest::demoFile("media.getListByUserId@viewUserId=8801"));
    auto detail = std::make_shared<TStageDetailViewController>();
    detail->setMediaId(801);
    show(detail);
    loadPictures();
    ASSERT_TRUE(detail->tStageData);
    auto table = detail->tableView.lock();
    EXPECT_EQ(table->numberOfRowsInSection(TStageDetailViewController::Outfits), 5);
    // The brand's list gives four rows once show 801 itself is left out.
    EXPECT_EQ(table->numberOfRowsInSection(TStageDetailViewController::Related), 4) << "the current show left out";
    EXPECT_TRUE(hasContent(savePicture("runway-show-collapsed.png")));
    detail->expandContent();
    loadPictures();
    EXPECT_TRUE(hasContent(savePicture("runway-show-expanded.png")));
    // Scrolls to the bottom: offset is content height minus table height, e.g. 1500 − 667 = 833,
    // or 0 when the content is shorter than the table.
    table->setContentOffset({0, std::max(0.0, table->contentSize().height - table->height())});
    loadPictures();
    EXPECT_TRUE(hasContent(savePicture("runway-show-related.png")));
}

TEST_F(RunwayPicturesTest, TheViewerWithAndWithoutItsChrome)
{
    // Named with an underscore so it does not hide the fixture's show() method.
    TStageMediaData show_(runwaytest::showDetail(801, 5));
    auto viewer = std::make_shared<TStageFullSlideViewController>();
    // The liked outfit is also the start index, so its heart is on screen in the shot.
    show_.suitListArray.at(1)->isCollected = true; // a red heart
    viewer->setSuitArray(show_.suitListArray);
    viewer->setStartIndex(1);
    show(viewer);
    loadPictures();
    EXPECT_TRUE(hasContent(savePicture("runway-viewer-chrome.png")));

    // The three round buttons stand apart inside the screen, the like
    // button with its heart.
    const auto& buttons = {viewer->saveButton, viewer->commentButton, viewer->collectButton};
    for (const auto& b : buttons) {
        EXPECT_TRUE(testsupport::inside(*b, *viewer->view()));
        for (const auto& other : buttons)
            EXPECT_TRUE(b == other || !testsupport::overlapping(*b, *other));
    }
    // Each round button's picture fits it as drawn, not shrunk from a wider one.
    for (const auto& b : buttons) {
        // The image's own size is compared with the frame, so a picture larger than its button
        // fails here.
        const ui::Size drawn = b->imageForState(ui::ControlStates::Normal).size();
        EXPECT_LE(drawn.width, b->frame().size.width);
        EXPECT_LE(drawn.height, b->frame().size.height);
    }
    ASSERT_FALSE(viewer->collectImageView->image().isNull());
    EXPECT_TRUE(testsupport::inside(*viewer->collectImageView, *viewer->collectButton));
    // The window is rendered to an image so pixel colours can be read at points from root frames.
    const QImage shot = host::Renderer(1).render(*window);
    const ui::Point heart = testsupport::rootFrame(*viewer->collectImageView).center();
    const QColor red = shot.pixelColor(int(heart.x), int(heart.y));
    // A red heart has far more red than green; grey or white pixels give a difference near zero.
    EXPECT_GT(red.red() - red.green(), 80) << "the red heart of a liked outfit";

    // The picture is fitted on the viewer's black: no white strip under it.
    auto page = viewer->photoViewsArray.value(1);
    ASSERT_TRUE(page);
    const ui::Size picture = page->imageView->image().size();
    ASSERT_GT(picture.width, 0);
    const ui::Rect pageFrame = testsupport::rootFrame(*page);
    // Aspect fit height, capped at the page height: e.g. a 600 × 900 picture on a 375 × 667 page
    // shows 562.5 high, ending at 333.5 + 281.25 = 614.75.
    const double shownHeight = std::min(pageFrame.size.height, pageFrame.size.width * picture.height / picture.width);
    const double below = pageFrame.midY() + shownHeight / 2;
    ASSERT_GT(pageFrame.maxY() - below, 6) << "room under the fitted picture";
    // The sample is 20 points in from the page's left, halfway between the picture's bottom and
    // the page's bottom; a channel sum below 200 means dark.
    const QColor strip = shot.pixelColor(int(pageFrame.minX() + 20), int((below + pageFrame.maxY()) / 2));
    EXPECT_LT(strip.red() + strip.green() + strip.blue(), 200);
    // Hiding the chrome is expected to leave isChromeHidden set before the bare shot.
    viewer->toggleChromeDisplay();
    loadPictures();
    EXPECT_TRUE(viewer->isChromeHidden);
    EXPECT_TRUE(hasContent(savePicture("runway-viewer-bare.png")));
}

} // namespace
