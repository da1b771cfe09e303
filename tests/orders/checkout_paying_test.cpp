#include "orders/checkout/CheckoutPaying.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using State = CheckoutPaying::State;

const char* name(State s)
{
    switch (s) {
    case State::Choosing: return "Choosing";
    case State::Placing: return "Placing";
    case State::KitOut: return "KitOut";
    case State::Checking: return "Checking";
    case State::Done: return "Done";
    }
    return "?";
}

// A payment brought to the given state the way the screen gets there, for
// the order "A1" placed with kind 8.
CheckoutPaying broughtTo(State target)
{
    CheckoutPaying p;
    if (target == State::Choosing)
        return p;
    p.startPlacing(8);
    if (target == State::Placing)
        return p;
    p.orderPlaced("A1");
    if (target == State::KitOut)
        return p;
    p.kitAnswered();
    if (target == State::Checking)
        return p;
    p.checked("A1", true);
    return p;
}

struct Event {
    const char* name;
    std::function<bool(CheckoutPaying&)> apply;
};

const Event kPay{"pay", [](CheckoutPaying& p) { return p.startPlacing(2); }};
const Event kPlaced{"placed", [](CheckoutPaying& p) { return p.orderPlaced("A1"); }};
const Event kPlaceFailed{"place failed", [](CheckoutPaying& p) { return p.placingFailed(); }};
const Event kKitAnswer{"kit answer", [](CheckoutPaying& p) { return p.kitAnswered(); }};
const Event kShown{"shown again", [](CheckoutPaying& p) { return p.shownAgain(); }};
const Event kPaid{"checked paid", [](CheckoutPaying& p) { return p.checked("A1", true); }};
const Event kUnpaid{"checked unpaid", [](CheckoutPaying& p) { return p.checked("A1", false); }};
const Event kOtherOrderPaid{"another order checked paid", [](CheckoutPaying& p) { return p.checked("B2", true); }};

TEST(CheckoutPayingTest, EveryEventInEveryState)
{
    // For each state and event: the state afterwards (the same state when the
    // event is not taken).
    const struct {
        State from;
        const Event& event;
        State to;
    } table[] = {
        {State::Choosing, kPay, State::Placing},
        {State::Choosing, kPlaced, State::Choosing},
        {State::Choosing, kPlaceFailed, State::Choosing},
        {State::Choosing, kKitAnswer, State::Choosing}, // a late answer of a payment given up
        {State::Choosing, kShown, State::Choosing},
        {State::Choosing, kPaid, State::Choosing},
        {State::Choosing, kUnpaid, State::Choosing},

        {State::Placing, kPay, State::Placing}, // a second press sends nothing
        {State::Placing, kPlaced, State::KitOut},
        {State::Placing, kPlaceFailed, State::Choosing},
        {State::Placing, kKitAnswer, State::Placing},
        {State::Placing, kShown, State::Placing}, // the reply is still due
        {State::Placing, kPaid, State::Placing},

        {State::KitOut, kPay, State::KitOut}, // no second payment while the kit is out
        {State::KitOut, kPlaced, State::KitOut},
        {State::KitOut, kPlaceFailed, State::Choosing}, // the kit could not start
        {State::KitOut, kKitAnswer, State::Checking},
        {State::KitOut, kShown, State::Choosing}, // back from the web page
        {State::KitOut, kPaid, State::KitOut},

        {State::Checking, kPay, State::Checking},
        {State::Checking, kKitAnswer, State::Checking}, // the wallet's second answer
        {State::Checking, kPlaceFailed, State::Checking},
        {State::Checking, kShown, State::Choosing}, // "pay again"
        {State::Checking, kPaid, State::Done},
        {State::Checking, kUnpaid, State::Choosing},
        {State::Checking, kOtherOrderPaid, State::Checking},

        {State::Done, kPay, State::Done},
        {State::Done, kShown, State::Done},
        {State::Done, kKitAnswer, State::Done},
        {State::Done, kPlaceFailed, State::Done},
        {State::Done, kUnpaid, State::Done},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << name(row.from) << " + " << row.event.name);
        CheckoutPaying p = broughtTo(row.from);
        ASSERT_EQ(p.state(), row.from);
        const bool taken = row.event.apply(p);
        EXPECT_EQ(p.state(), row.to);
        EXPECT_EQ(taken, row.to != row.from) << "an event is taken exactly when it moves the payment on";
    }
}

TEST(CheckoutPayingTest, OnlyChoosingLetsAnythingChangeOrPay)
{
    for (State s : {State::Choosing, State::Placing, State::KitOut, State::Checking, State::Done}) {
        SCOPED_TRACE(name(s));
        const CheckoutPaying p = broughtTo(s);
        EXPECT_EQ(p.mayChange(), s == State::Choosing);
        EXPECT_EQ(p.mayPay(), s == State::Choosing);
    }
}

TEST(CheckoutPayingTest, TheOrderIdStaysThroughFailuresAndNewAttempts)
{
    CheckoutPaying p;
    p.adoptOrderId("");
    EXPECT_TRUE(p.orderId().isEmpty());

    // Placed by the first attempt; the kit fails and the user comes back.
    p.startPlacing(8);
    p.orderPlaced("A1");
    p.kitAnswered();
    p.checked("A1", false);
    EXPECT_EQ(p.orderId(), "A1");

    // A reply without an id, or an empty id adopted, keeps it.
    p.startPlacing(2);
    EXPECT_EQ(p.kind(), 2);
    p.orderPlaced("");
    EXPECT_EQ(p.orderId(), "A1");
    p.shownAgain();
    p.adoptOrderId("");
    EXPECT_EQ(p.orderId(), "A1");

    // An id placed by pay for me is taken.
    p.adoptOrderId("A2");
    EXPECT_EQ(p.orderId(), "A2");
}

} // namespace
