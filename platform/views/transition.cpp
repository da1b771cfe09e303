#include "platform/views/transition.h"

#include "platform/views/view.h"

namespace ui {

void pushTransition(const std::shared_ptr<View>& leaving, const std::shared_ptr<View>& coming, TransitionSide side,
                    double duration, TimingCurve curve, Completion completion)
{
    if (!coming) {
        if (completion)
            completion(true);
        return;
    }
    const double home = coming->left();
    const double shift = side == TransitionSide::FromRight ? coming->width() : -coming->width();
    performWithoutAnimation([&] { coming->setLeft(home + shift); });
    const AnimationOptions options = AnimationOptions(int(curve)) << 16;
    animate(duration, 0, options, [&] {
        coming->setLeft(home);
        if (leaving)
            leaving->setLeft(leaving->left() - shift);
    }, std::move(completion));
}

} // namespace ui
