/*
 * Registers a builder for each fashion-content screen in the shared screen directory, so other
 * code can open these screens through the directory's slots without including their controllers.
 * Each fill call stores a lambda that creates a new controller, gives it the id or flag it needs,
 * and returns it as a generic screen. Two slots build nothing: one tests whether a screen is a
 * theme detail, and the other flags such a screen to show the cart hint. The slots only produce
 * these screens once installContent has filled them.
 */
#include "content/ContentInstall.h"

#include "content/activities/ActivityDetailViewController.h"
#include "content/activities/ActivityListViewController.h"
#include "content/activities/SuitAddActivityViewController.h"
#include "content/activity_theme/MediaActivityViewController.h"
#include "content/benefit/FashionBenefitViewController.h"
#include "content/runway/BrandStarViewController.h"
#include "content/runway/TStageBrandListViewController.h"
#include "content/runway/TStageDetailViewController.h"
#include "content/runway/TStageListViewController.h"
#include "content/stars/StarViewController.h"
#include "content/talents/StyleTalentListViewController.h"
#include "content/themes/FashionContentViewController.h"
#include "content/themes/SubjectViewController.h"

#include "ui/ScreenDirectory.h"

void installContent()
{
    // A reference, so each fill writes into the shared directory rather than into a copy.
    auto& content = screens::directory().content;

    // The theme list: every theme (discovery menu, links) or one tag's.
    content.subject.fill([](bool haveNewSubject) -> screens::Screen {
        auto list = std::make_shared<SubjectViewController>();
        // The flag is handed straight to the new list; the lambda keeps no state, so every call
        // makes an independent screen.
        list->haveNewSubject = haveNewSubject;
        return list;
    });
    // The tag-filtered theme list is kept in the outfit feeds part of the directory, not in
    // content, but uses the same controller built with the tag name.
    screens::directory().outfitFeeds.tagSubjects.fill(
        [](const QString& tagName) -> screens::Screen { return std::make_shared<SubjectViewController>(tagName); });

    // The theme detail of kinds 1, 2 and 4, and the outfit-buy page's cart hint.
    content.fashionContent.fill([](qint64 mediaId) -> screens::Screen {
        auto detail = std::make_shared<FashionContentViewController>();
        // The media id is set through a setter after construction, so the caller gets a screen
        // that already carries it.
        detail->setMediaId(mediaId);
        return detail;
    });
    // Answers by a dynamic cast, so a subclass of the theme detail also counts, and any other
    // screen, or a null one, gives false.
    content.isFashionContent.fill(
        [](const screens::Screen& screen) { return bool(std::dynamic_pointer_cast<FashionContentViewController>(screen)); });
    content.setShouldShowCartTip.fill([](const screens::Screen& screen) {
        // Screens of any other type are left untouched; here the flag is only ever set, never
        // cleared.
        if (auto detail = std::dynamic_pointer_cast<FashionContentViewController>(screen))
            detail->shouldShowCartTip = true;
    });

    // The runway home and a runway show.
    content.tStageList.fill([](const std::shared_ptr<QOVACategoryData>& categoryData) -> screens::Screen {
        auto list = std::make_shared<TStageListViewController>();
        list->setCategoryData(categoryData);
        return list;
    });
    content.tStageDetail.fill([](qint64 mediaId) -> screens::Screen {
        auto detail = std::make_shared<TStageDetailViewController>();
        detail->setMediaId(mediaId);
        return detail;
    });

    // Star, brand and runway brand pages.
    content.star.fill([](qint64 userId, int userType) -> screens::Screen {
        // The user id and type go to the constructor unchanged; the star and brand pages take the
        // same two arguments.
        return std::make_shared<StarViewController>(userId, userType);
    });
    content.brandStar.fill([](qint64 userId, int userType) -> screens::Screen {
        return std::make_shared<BrandStarViewController>(userId, userType);
    });
    content.tStageBrandList.fill([]() -> screens::Screen { return std::make_shared<TStageBrandListViewController>(); });

    // The talent lists of a style, role or interest category.
    content.styleTalentList.fill([](const QString& titleStr, int styleType) -> screens::Screen {
        return std::make_shared<StyleTalentListViewController>(titleStr, styleType);
    });
    // The benefit theme (type 32).
    content.fashionBenefit.fill([](qint64 mediaId) -> screens::Screen {
        auto benefit = std::make_shared<FashionBenefitViewController>();
        benefit->setMediaId(mediaId);
        return benefit;
    });

    // The activity theme (type 64).
    content.mediaActivity.fill([](qint64 mediaId) -> screens::Screen {
        auto theme = std::make_shared<MediaActivityViewController>();
        theme->setMediaId(mediaId);
        return theme;
    });

    // Outfit activities: the list, an activity's page and the publish form's picker.
    content.activityList.fill([]() -> screens::Screen { return std::make_shared<ActivityListViewController>(); });
    content.activityDetail.fill([](qint64 activityId) -> screens::Screen {
        auto page = std::make_shared<ActivityDetailViewController>();
        page->setActivityId(activityId);
        return page;
    });
    content.suitAddActivity.fill(
        [](qint64 selectedActivityId,
           std::function<void(const std::shared_ptr<QOVAActivityData>&)> didSelect) -> screens::Screen {
            // The picker receives the id currently chosen, and the callback is moved in so the
            // picker holds it.
            auto picker = std::make_shared<SuitAddActivityViewController>();
            picker->selectedActivityId = selectedActivityId;
            picker->didSelectActivityData = std::move(didSelect);
            return picker;
        });
}
