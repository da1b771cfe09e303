// Rows with more than one picture, reused for another record while the
// pictures of the record before are still on their way: whenever those
// arrive, the row shows none of them, asks nothing more for that record,
// and a tap acts on the record it shows now.

#include "tests/content/content_support.h"

#include "content/runway/TStageCell.h"
#include "content/talents/TalentCells.h"
#include "outfits/feeds/ImpressHotCell.h"

#include "core/QOVASuitData.h"
#include "core/QOVATalentData.h"
#include "core/QOVATStageData.h"
#include "platform/base/dispatch.h"
#include "platform/net/image_downloader.h"
#include "platform/views/touch_simulator.h"
#include "tests/ui/picture_support.h"
#include "ui/QOVAImageView.h"


#include <gtest/gtest.h>

namespace {

using Pictures = QList<std::shared_ptr<QOVAImageView>>;

// A picture address of a record: the record's folder names whether it is
// the one shown first ("old…") or the one the row is reused for.
QString pic(const QString& folder, int n)
{
    return QStringLiteral("http://img.test/%1/%2.jpg").arg(folder).arg(n);
}

std::shared_ptr<QOVASuitData> suit(const QString& folder, qint64 id, int n, const QString& avatar = {})
{
    auto s = std::make_shared<QOVASuitData>();
    s->suitId = id * 10 + n;
    s->userId = 9;
    s->picUrl = pic(folder, n);
    s->setPicWidth(600);
    s->setPicHeight(800);
    s->avatar = avatar;
    return s;
}

std::shared_ptr<QOVATalentData> talent(const QString& folder, qint64 id, bool withAvatar)
{
    auto t = std::make_shared<QOVATalentData>();
    t->userId = id;
    t->userNickname = QStringLiteral("达人%1").arg(id);
    t->userAvatar = withAvatar ? pic(folder, 9) : QString();
    t->imageHotArray = {pic(folder, 1)};
    t->imageNewArray = {pic(folder, 2), pic(folder, 3), pic(folder, 4)};
    return t;
}

struct RowOwner : QOVAGridCellDelegate {
    bool implements(Op) const override { return true; }
    void touchInSuitPic(const std::shared_ptr<QOVASuitData>& s) override { tapped = s->suitId; }
    qint64 tapped = 0;
};

// One kind of row: how it is made, laid out for a record (the new record
// has no head picture where the row shows one), its pictures, and, for a
// row with a tap of its own, a tap on its last picture answering the id it
// acted on.
struct RowCase {
    const char* name;
    std::function<std::shared_ptr<ui::TableViewCell>()> make;
    std::function<void(ui::TableViewCell&, const QString& folder, qint64 id, bool first)> show;
    std::function<Pictures(ui::TableViewCell&)> pictures;
    std::function<qint64(ui::TableViewCell&, ui::TouchSimulator&)> tap;
    qint64 tappedNew = 0;
};

std::shared_ptr<QOVAImageView> inner(const QOVARoundAvatarView& avatar)
{
    return avatar.avatarView.lock();
}

const QList<RowCase>& rowCases()
{
    static const QList<RowCase> cases{
        {"runway outfit pair", [] { return std::make_shared<TStageCell>(); },
         [](ui::TableViewCell& c, const QString& folder, qint64 id, bool) {
             auto& row = static_cast<TStageCell&>(c);
             row.setSuitArray(suit(folder, id, 1), suit(folder, id, 2), 200);
         },
         [](ui::TableViewCell& c) {
             auto& row = static_cast<TStageCell&>(c);
             return Pictures{row.leftImageView, row.rightImageView};
         },
         [](ui::TableViewCell& c, ui::TouchSimulator& fingers) {
             auto& row = static_cast<TStageCell&>(c);
             auto owner = std::make_shared<RowOwner>();
             row.delegate = owner;
             fingers.tap(row.rightImageView->convertPointTo({20, 20}, nullptr));
             return owner->tapped;
         },
         22},
        {"style talent card", [] { return std::make_shared<StyleTalentCell>(); },
         [](ui::TableViewCell& c, const QString& folder, qint64 id, bool first) {
             static_cast<StyleTalentCell&>(c).setTalentData(talent(folder, id, first));
         },
         [](ui::TableViewCell& c) {
             auto& card = static_cast<StyleTalentCell&>(c);
             return Pictures{card.bigCoverImageView, card.leftCoverImageView, card.rightCoverImageView};
         },
         {}},
        {"ranking talent card", [] { return std::make_shared<RankingTalentCell>(8); },
         [](ui::TableViewCell& c, const QString& folder, qint64 id, bool first) {
             static_cast<RankingTalentCell&>(c).layoutWithTalentData(talent(folder, id, first), 8);
         },
         [](ui::TableViewCell& c) {
             auto& card = static_cast<RankingTalentCell&>(c);
             return Pictures{card.leftImageView, card.middleImageView, card.rightImageView, inner(*card.avatarView)};
         },
         {}},
        {"hot outfit row", [] { return std::make_shared<ImpressHotCell>(); },
         [](ui::TableViewCell& c, const QString& folder, qint64 id, bool first) {
             static_cast<ImpressHotCell&>(c).setSuitData(suit(folder, id, 1, first ? pic(folder, 9) : QString()));
         },
         [](ui::TableViewCell& c) {
             auto& row = static_cast<ImpressHotCell&>(c);
             return Pictures{row.impressImageView, inner(*row.avatarView)};
         },
         {}},
    };
    return cases;
}

class ReusedRowPicturesTest : public contenttest::ContentScreenTest {
protected:
    void SetUp() override
    {
        ContentScreenTest::SetUp();
        // The first record's pictures red, the later record's blue.
        pictures->setResponder([](const net::HttpRequest& request) {
            const bool old = request.url.path().contains(QStringLiteral("/old"));
            return std::optional(uitest::ScriptedPictures::picture(old ? ui::Color::red() : ui::Color::blue()));
        });
        pictures->setHolding(true);
        // Held requests are work that never ends by itself: the loop does
        // not wait for them (pictures let through are waited for below).
        loop().setIdleWaitLimit(0);
    }
    void TearDown() override
    {
        loop().setIdleWaitLimit(30);
        pictures->setHolding(false);
        pictures->releaseAll();
        ContentScreenTest::TearDown();
    }
    // The held picture requests, oldest first (as the transport holds them).
    QList<QUrl> held()
    {
        const auto all = pictures->requests();
        for (int i = seen_; i < all.size(); ++i)
            held_ << all.at(i).url;
        seen_ = int(all.size());
        return held_;
    }
    // Lets the oldest held request whose address has `part` go and waits
    // until its picture has been handed out; false when none is held.
    bool letOneThrough(const QString& part)
    {
        const QList<QUrl> waiting = held();
        for (int i = 0; i < waiting.size(); ++i) {
            if (!waiting.at(i).path().contains(part))
                continue;
            held_.removeAt(i);
            pictures->release(i);
            const auto downloader = net::ImageDownloader::shared();
            while (downloader->memoryImage(waiting.at(i)).isNull()) {
                runUntilIdle();
                base::waitForBackgroundWork();
            }
            EXPECT_FALSE(downloader->memoryImage(waiting.at(i)).isNull()) << waiting.at(i).toString().toStdString();
            runUntilIdle();
            return true;
        }
        return false;
    }
    static bool shows(const QOVAImageView& view, const ui::Color& colour)
    {
        const QImage image = view.image().qimage();
        return !image.isNull() && image.pixelColor(image.width() / 2, image.height() / 2).name() == colour.toQColor().name();
    }
    QList<QUrl> held_;
    int seen_ = 0;
};

TEST_F(ReusedRowPicturesTest, ARowReusedWhileItsPicturesLoadShowsOnlyTheNewRecord)
{
    int kind = 0;
    for (const RowCase& c : rowCases()) {
        ++kind;
        // Reused after the first `done` pictures of the first record arrived
        // (the others still on their way, later ones of a chain not asked yet).
        for (int done = 0; done <= 3; ++done) {
            SCOPED_TRACE(testing::Message() << c.name << ", reused after " << done << " pictures");
            // Addresses of their own (a picture in memory would come at once).
            const QString old = QStringLiteral("old%1-%2").arg(kind).arg(done);
            const QString fresh = QStringLiteral("new%1-%2").arg(kind).arg(done);
            auto row = c.make();
            row->setFrame({{0, 0}, {375, 300}});
            window->addSubview(row);
            c.show(*row, old, 1, true);
            runUntilIdle();
            for (int i = 0; i < done; ++i)
                letOneThrough(QStringLiteral("/old"));
            const int askedBefore = pictures->requestCount();

            c.show(*row, fresh, 2, false); // its first picture is slow
            runUntilIdle();
            while (letOneThrough(QStringLiteral("/old"))) {
            }
            for (const auto& view : c.pictures(*row))
                EXPECT_FALSE(shows(*view, ui::Color::red())) << "the first record's picture while the new one loads";
            const auto asked = pictures->requests();
            for (int i = askedBefore; i < asked.size(); ++i)
                EXPECT_FALSE(asked.at(i).url.path().contains(QStringLiteral("/old"))) << asked.at(i).url.toString().toStdString();

            while (letOneThrough(QStringLiteral("/new"))) {
            }
            const Pictures views = c.pictures(*row);
            EXPECT_TRUE(shows(*views.first(), ui::Color::blue())) << "the new record's first picture";
            for (const auto& view : views)
                EXPECT_FALSE(shows(*view, ui::Color::red()));
            if (c.tap) {
                ui::TouchSimulator fingers(window);
                EXPECT_EQ(c.tap(*row, fingers), c.tappedNew);
                advance(1);
            }
            row->removeFromSuperview();
        }
    }
}

} // namespace
