#pragma once

#include "platform/base/notification_center.h"
#include "platform/views/table_view_cell.h"
#include "platform/views/view.h"

#include <memory>

namespace ui {
class ActivityIndicatorView;
class Label;
}
class QOVAIndicatorView;
class QOVAImageView;

// Posted when the refresh picture named by the service has been fetched;
// every refresh header lays its picture out again.
inline const QString kDownloadRefreshImageDone = QStringLiteral("DOWNLOAD_REFRESH_IMAGE_DONE");

// The pull-to-refresh header above a list's first row: a prompt, a small
// spinning sapling and a large picture the screens fade in. Made with zero
// height, everything lies above its top edge and shows when the list is pulled.
class QOVARefreshHeaderView : public ui::View {
public:
    explicit QOVARefreshHeaderView(const ui::Rect& frame);
    ~QOVARefreshHeaderView() override;

    void setFrame(const ui::Rect& frame) override;
    // The service's picture when one is named, else the built-in one.
    void layoutLoadingImage();
    // Follows the list's pull at content offset `y`: pulled above
    // `releaseBelow` (while the picture is hidden), the prompt says a release
    // updates and the picture fades in; back at `resetFrom` or lower (while
    // it shows), the prompt asks for a pull again and the picture fades out.
    void followPull(double y, double releaseBelow = -40, double resetFrom = -40);

    std::shared_ptr<ui::Label> refreshPromptLabel;
    std::shared_ptr<QOVAIndicatorView> aivInR;
    std::shared_ptr<QOVAImageView> loadingMMView;

private:
    void placePicture(double pictureWidth, double pictureHeight);
    base::ScopedObserver observer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The load-more row below a list's last row: a spinner and a prompt.
class QOVALoadMoreCell : public ui::TableViewCell {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("QOVALoadMoreCell");
    explicit QOVALoadMoreCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                              const QString& reuseIdentifier = kReuseIdentifier);
    std::shared_ptr<ui::ActivityIndicatorView> aivInM;
    std::shared_ptr<ui::Label> morePromptLabel;
};
