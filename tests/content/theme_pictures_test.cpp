// Pictures of the theme screens for people to look at (QOVA_SHOTS_DIR keeps
// them), each beside checks of what it shows: the list, the collection form
// of the card, and the three kinds of theme at the top and at the comments.

#include "tests/content/content_support.h"

#include "content/themes/FashionContentViewController.h"
#include "content/themes/FashionExpressCell.h"
#include "content/themes/SubjectViewController.h"

#include "core/QOVAExpressData.h"
#include "core/QOVAStyleDataSource.h"
#include "platform/host/renderer.h"
#include "platform/views/label.h"
#include "ui/QOVARichTextLabel.h"
#include "ui/TouchAbleTableView.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using contenttest::hasContent;

class ThemePicturesTest : public contenttest::ContentScreenTest {
protected:
    void SetUp() override
    {
        ContentScreenTest::SetUp();
        QOVARichTextLabel::install(); // comment texts, as the app shows them
    }
    void loadPictures()
    {
        runUntilIdle();
        advance(0.5);
        runUntilIdle();
    }
};

TEST_F(ThemePicturesTest, TheListAndTheCollectionCard)
{
    answer("media.getList", contenttest::demoFile("media.getList"));
    auto list = std::make_shared<SubjectViewController>();
    show(list);
    settle();
    loadPictures();
    ASSERT_GE(list->dataSource()->listArray().size(), 12);
    EXPECT_TRUE(hasContent(savePicture("themes-list.png")));

    auto cell = std::make_shared<FashionExpressCell>(FashionExpressCell::kReuseIdentifier, true);
    auto item = std::static_pointer_cast<QOVAExpressData>(list->dataSource()->listArray().at(7));
    cell->setFrame({{0, 0}, {375, FashionExpressCell::heightForCellWithFashionExpress(*item)}});
    cell->setFashionExpress(item);
    loadPictures();
    host::Renderer renderer(2);
    const QString path = base::tmpPath() + "/themes-card-collection.png";
    const QString folder = qEnvironmentVariableIsSet("QOVA_SHOTS_DIR") ? qEnvironmentVariable("QOVA_SHOTS_DIR") : base::tmpPath();
    renderer.savePng(*cell, folder + "/themes-card-collection.png");
    EXPECT_TRUE(hasContent(folder + "/themes-card-collection.png"));
    EXPECT_TRUE(cell->dataLabel->isHidden());
}

TEST_F(ThemePicturesTest, EachKindOfThemeAtTheTopAndAtTheComments)
{
    answer("media.getCommentList", contenttest::demoFile("media.getCommentList"));
    for (const qint64 id : {301, 302, 303}) {
        SCOPED_TRACE(id);
        answer("media.getMedia", contenttest::demoFile(QStringLiteral("media.getMedia@mediaId=%1").arg(id)));
        auto detail = std::make_shared<FashionContentViewController>();
        detail->setMediaId(id);
        show(detail);
        loadPictures();
        ASSERT_TRUE(detail->mediaData);
        EXPECT_TRUE(hasContent(savePicture(QStringLiteral("theme-%1-top.png").arg(id))));
        auto table = detail->detailTableView.lock();
        const double y = table->rectForHeaderInSection(FashionContentViewController::CommentCount).origin.y;
        table->setContentOffset({0, y - 100});
        loadPictures();
        EXPECT_DOUBLE_EQ(detail->textInputTip->top(), 667 - FashionContentViewController::kCommentBarHeight)
            << "the comment bar is in";
        EXPECT_TRUE(hasContent(savePicture(QStringLiteral("theme-%1-comments.png").arg(id))));
    }
}

} // namespace
