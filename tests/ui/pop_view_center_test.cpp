/*
 * Tests QOVAPopViewCenter, a shared centre that shows one pop-up at a time above a black mask in
 * the key window, and the height and weight form that QOVAPopViewFactory builds. Because the
 * centre lives for the whole process, TearDown hides any pop-up and waits for the fade so the next
 * test finds no mask. FormRecorder serves as the form's delegate and records confirmations and
 * cancels.
 */
#include "ui/QOVAPopViewCenter.h"

#include "platform/views/label.h"
#include "platform/views/text_field.h"
#include "platform/views/touch_simulator.h"
#include "platform/views/window.h"
#include "tests/support/main_loop_test.h"

#include <gtest/gtest.h>

namespace {

class PopViewCenterTest : public testsupport::MainLoopTest {
protected:
    void SetUp() override
    {
        MainLoopTest::SetUp();
        // The mask is expected to cover exactly this 375x667 frame.
        window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {375, 667}});
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Leaves the centre empty for the next test: no pop-up, no mask.
        center().hidePopViewWithAnimation(1);
        // One second lets the hide fade finish, after which the centre holds no mask.
        advance(1);
        EXPECT_FALSE(center().hasMaskView());
        MainLoopTest::TearDown();
    }
    static QOVAPopViewCenter& center() { return QOVAPopViewCenter::defaultCenter(); }
    int popUpsInWindow(const std::vector<std::shared_ptr<ui::View>>& popUps) const
    {
        int n = 0;
        for (const auto& v : popUps)
            n += v->superview() == window;
        return n;
    }
    bool maskInWindow() const { return center().hasMaskView() && const_cast<QOVAPopViewCenter&>(center()).maskView()->superview() == window; }
    std::shared_ptr<ui::Window> window;
};

TEST_F(PopViewCenterTest, OnePopUpAtATimeOverTheMask)
{
    auto first = std::make_shared<ui::View>(ui::Rect{{30, 210}, {100, 100}});
    auto second = std::make_shared<ui::View>(ui::Rect{{30, 210}, {100, 100}});
    center().popViewWithPopView(first, 1);
    auto mask = center().maskView();
    EXPECT_EQ(mask->frame(), (ui::Rect{{0, 0}, {375, 667}}));
    EXPECT_EQ(mask->backgroundColor(), ui::Color::black());
    // The pop-up is placed topmost in the window.
    EXPECT_EQ(window->subviews().back(), first);
    advance(0.15);
    // Partway through, the mask is between 0 and 0.3; by 0.35 seconds it has settled at 0.3.
    EXPECT_GT(mask->presentationAlpha(), 0);
    EXPECT_LT(mask->presentationAlpha(), 0.3);
    advance(0.2);
    EXPECT_DOUBLE_EQ(mask->presentationAlpha(), 0.3);

    // A second show takes the place of the first pop-up, leaving exactly one in the window.
    center().popViewWithPopView(second, 1);
    EXPECT_EQ(popUpsInWindow({first, second}), 1);
    EXPECT_EQ(second->superview(), window);
    EXPECT_EQ(center().popView(), second);

    // A tap on the dimmed area lands on the mask and changes nothing.
    EXPECT_EQ(ui::TouchSimulator(window).tap({300, 100}), mask);
    EXPECT_EQ(center().popView(), second);
}

TEST_F(PopViewCenterTest, HideRunsTheCompletionOnceTheMaskHasLeft)
{
    auto view = std::make_shared<ui::View>(ui::Rect{{30, 210}, {100, 100}});
    center().popViewWithPopView(view, 1);
    advance(1);
    auto mask = center().maskView();
    bool maskGoneWhenCompleted = false;
    int completions = 0;
    // The completion runs once the mask fade ends, between 0.1 and 0.4 seconds, and by then the
    // mask is out of the window.
    center().hidePopViewWithAnimation(1, [&] {
        ++completions;
        maskGoneWhenCompleted = mask->superview() == nullptr;
    });
    EXPECT_EQ(view->superview(), nullptr); // at once
    EXPECT_FALSE(center().popView());
    advance(0.1);
    EXPECT_EQ(completions, 0);
    advance(0.3);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(maskGoneWhenCompleted);
    EXPECT_FALSE(center().hasMaskView()); // the next show makes a new one

    center().hidePopViewWithAnimation(1); // without a completion, nothing shown: no harm
    advance(1);
}

TEST_F(PopViewCenterTest, ShowDuringTheHideFadeKeepsItsMask)
{
    auto first = std::make_shared<ui::View>(ui::Rect{{30, 210}, {100, 100}});
    auto second = std::make_shared<ui::View>(ui::Rect{{30, 210}, {100, 100}});
    center().popViewWithPopView(first, 1);
    advance(1);
    int completions = 0;
    // A show during the hide fade still lets the earlier completion run once, and the new pop-up
    // gets a mask at full 0.3.
    center().hidePopViewWithAnimation(1, [&] { ++completions; });
    advance(0.1);
    center().popViewWithPopView(second, 1);
    advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(second->superview(), window);
    ASSERT_TRUE(maskInWindow());
    EXPECT_DOUBLE_EQ(center().maskView()->presentationAlpha(), 0.3);
}

class FormRecorder : public HeightWeightPopViewDelegate {
public:
    // Claiming every operation lets the form call both confirm and cancel.
    bool implements(Op) const override { return true; }
    void HeightWeightPopViewConfirm(const QVariantMap& values) override { confirmed.push_back(values); }
    void HeightWeightpopViewCancel() override { ++cancels; }
    std::vector<QVariantMap> confirmed;
    int cancels = 0;
};

TEST_F(PopViewCenterTest, HeightAndWeightFormChecksItsNumbers)
{
    auto form = QOVAPopViewFactory::heightWeightPopView();
    EXPECT_EQ(form->frame(), (ui::Rect{{0, 0}, {305, 305 * 1.04}}));
    EXPECT_EQ(form->heightInputTextField->frame(), (ui::Rect{{50, 65}, {150, 45}}));
    EXPECT_EQ(form->weightInputTextField->frame(), (ui::Rect{{50, 120}, {150, 45}}));
    EXPECT_EQ(form->heightInputTextField->keyboardType, ui::KeyboardType::NumberPad);
    auto recorder = std::make_shared<FormRecorder>();
    form->thisDelegate = recorder;
    struct Case {
        QString height, weight, warning;
        bool sent;
    } cases[] = {
        {"255", "500", "", true},
        {"256", "50", "你确定你有这么高?", false},
        {"170", "501", "请输入正常体重.", false},
        {"0", "50", "身高或体重不能为空", false},
        {"", "", "身高或体重不能为空", false},
        {"abc", "50", "身高或体重不能为空", false},
        {"0170", "48", "", true},
        {"99999999999", "50", "你确定你有这么高?", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height.toStdString() + "/" + c.weight.toStdString());
        // The warning is cleared first so one left over from the previous case cannot make this
        // case pass.
        form->warningLabel->setText("");
        recorder->confirmed.clear();
        form->heightInputTextField->setText(c.height);
        form->weightInputTextField->setText(c.weight);
        form->confirmAction();
        EXPECT_EQ(form->warningLabel->text(), c.warning);
        ASSERT_EQ(recorder->confirmed.size(), size_t(c.sent));
        if (c.sent)
            EXPECT_EQ(recorder->confirmed[0], (QVariantMap{{"height", c.height}, {"weight", c.weight}}));
    }

    // Through the buttons, shown in the window as its user shows it.
    form->setOrigin({35, 210});
    center().popViewWithPopView(form, 1);
    advance(1);
    ui::TouchSimulator fingers(window);
    // Two 110-wide buttons leave 305 - 220 = 85 for three equal gaps, about 28.3 each; the taps
    // aim at each button's centre.
    const double gap = (305 - 220) / 3.0;
    fingers.tap({35 + gap + 55, 210 + form->height() - 79 + 17 + 22});
    EXPECT_EQ(recorder->cancels, 1);
    form->heightInputTextField->setText("165");
    form->weightInputTextField->setText("50");
    fingers.tap({35 + 2 * gap + 110 + 55, 210 + form->height() - 79 + 17 + 22});
    ASSERT_EQ(recorder->confirmed.size(), 1u);
    // Confirming reports to the delegate but leaves the form in place.
    EXPECT_EQ(center().popView(), form); // the form stays until its user hides it
}

} // namespace
