#pragma once

#include "platform/views/alert_view.h"
#include "platform/views/view.h"

#include <QList>

#include <memory>

class LinkAppData;
class QOVAImageView;
namespace ui {
class Label;
}

// Asks before leaving the app for a recommended app: "是" (index 0) hands
// its address to the system, "否" does nothing.
class LinkAppAsker : public ui::AlertViewDelegate, public std::enable_shared_from_this<LinkAppAsker> {
public:
    static inline const QString kYes = QStringLiteral("是");
    static inline const QString kNo = QStringLiteral("否");

    void ask(const std::shared_ptr<LinkAppData>& app);
    std::shared_ptr<ui::AlertView> alert;
    std::shared_ptr<LinkAppData> asked;

    bool implements(ui::AlertViewDelegate::Op op) const override
    {
        return op == ui::AlertViewDelegate::Op::ClickedButtonAtIndex;
    }
    void clickedButtonAtIndex(ui::AlertView& alert, int index) override;
};

// One tile of the grid: icon, name and the reason it is recommended.
class LinkAppGridCell : public ui::View {
public:
    explicit LinkAppGridCell(const ui::Rect& frame);
    ~LinkAppGridCell() override;

    std::shared_ptr<QOVAImageView> imageView;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<LinkAppData> linkAppData;
    std::shared_ptr<LinkAppAsker> asker = std::make_shared<LinkAppAsker>();

    void layoutWithLinkAppData(const std::shared_ptr<LinkAppData>& app);
    void appTapped();
};

// Four recommended apps in two rows of two, for the "my" tab. Tiles stay
// hidden until the apps come, and those the reply has no app for stay
// hidden.
class LinkAppGridView : public ui::View {
public:
    static constexpr int kTiles = 4;

    static std::shared_ptr<LinkAppGridView> create(const ui::Rect& frame);
    explicit LinkAppGridView(const ui::Rect& frame);
    ~LinkAppGridView() override;

    QList<std::shared_ptr<LinkAppGridCell>> cellArray;
    // Asks the service once: page 1 of 4 apps.
    void requestLinkAppData();
    bool isRequested = false;
};
