#pragma once

#include "platform/views/button.h"

#include <QtGlobal>

#include <memory>

class QOVAFansData;

// Told whenever a follow button changes its follow state: at once on a tap,
// and again with the state restored when the service refuses the change.
class QOVAFansDataDelegate {
public:
    enum class Op { UpDataFollowStatus };
    virtual ~QOVAFansDataDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void upDataFollowStatusWithUserId(qint64 /*userId*/, bool /*follow*/) {}
};

// The small follow / unfollow button of user rows and headers: 67 x 24, with
// one look for the signed-in user's own entry, one for a followed user and
// one for a user not followed, each marked by whether that user follows back.
// A tap shows the new state at once, sends the request and waits for its
// reply before it takes another tap; a refused request restores the state.
class QOVAFollowButton : public ui::Button {
public:
    QOVAFollowButton();
    ~QOVAFollowButton() override;

    void layoutWithTargetUserId(qint64 userId, bool isSelf, bool isFollowed, bool isFans, bool enhance,
                                ui::Point origin);
    // Keeps the record (updated after a successful change) and lays out from it.
    void layoutWithFansData(const std::shared_ptr<QOVAFansData>& fansData, bool enhance, ui::Point origin);
    void buttonPressed();

    qint64 targetUserId = 0;
    bool alreadyFollowed = false;
    bool alreadyFans = false;
    bool enhanceStatus = false;
    std::shared_ptr<QOVAFansData> targetFansData;
    std::weak_ptr<QOVAFansDataDelegate> delegate;

    static constexpr double kWidth = 67;
    static constexpr double kHeight = 24;

    // Where the tip after a follow or unfollow shows (its top in the
    // window): just under the button's row, or just over it near the
    // window's bottom, so that it never lies over the bars and tab strips
    // at the top of a screen; the shared tip place when the button is in no
    // window.
    double tipTop() const;

private:
    // What a tap was about: the user and record then shown, and the layout
    // they were shown in (a later layout is another row's).
    struct Tapped {
        qint64 userId = 0;
        std::shared_ptr<QOVAFansData> record;
        unsigned layout = 0;
    };
    void applyLook(bool isSelf, bool isFollowed, bool isFans);
    void tellDelegate(qint64 userId, bool followed);
    void replied(const Tapped& tapped, bool followed, bool failed, const QString& errorText);

    unsigned layout_ = 0; // counts layouts
};
