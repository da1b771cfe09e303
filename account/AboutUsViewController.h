#pragma once

#include "ui/QOVAViewController.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
}

// "关于": the installed version and, when the service announced a newer
// one ("newVersion"), a button to the app's store page. Three taps on the
// bar tell the channel the build is distributed through.
class AboutUsViewController : public QOVAViewController {
public:
    static inline const QString kChannel = QStringLiteral("App Store");
    // Tags of the page's fixed views, placed on every appearance.
    enum Tag { LogoTag = 100, NameTag = 101, VersionTag = 102, SloganTag = 103, CopyrightTag = 104, UpdateTag = 105 };

    AboutUsViewController();
    ~AboutUsViewController() override;

    std::shared_ptr<ui::Label> labVersionNumber;
    std::shared_ptr<ui::Button> btnUpdate;
    std::shared_ptr<NaviBarView> naviBar;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The installed version.
    static QString installedVersion();
    void goUpdate();
    void showChannel();

private:
    void placeTaggedViews();
};
