#pragma once

#include <memory>

namespace ui {

// Delegate protocols with optional operations
// --------------------------------------------
// Every delegate (and data-source) protocol of the view layer is an abstract
// class with one virtual per operation and one
//
//     virtual bool implements(Op op) const = 0;
//
// where Op is the protocol's own enum of its optional operations. An optional
// operation the delegate does not name in implements() is never called, and
// the behaviour the platform has without it applies ("sent only when the
// delegate answers it"). Operations that are not optional are plain pure
// virtuals. implements() is pure, so a delegate class states what it
// answers next to its overrides. A class that adopts several protocols
// overrides one implements() per protocol (the Op enums tell them apart).
//
// Views hold their delegates weakly (std::weak_ptr); the delegate object is
// owned elsewhere, in a std::shared_ptr.
//
// The one way to ask:
//
//     if (auto d = ui::answering(delegate_, Delegate::Op::ShouldBegin))
//         allowed = d->shouldBegin(*this);

// The delegate when it is still alive and implements `op`; else null.
template <class Delegate, class Op>
std::shared_ptr<Delegate> answering(const std::weak_ptr<Delegate>& delegate, Op op)
{
    auto alive = delegate.lock();
    return alive && alive->implements(op) ? alive : nullptr;
}

template <class Delegate, class Op>
std::shared_ptr<Delegate> answering(const std::shared_ptr<Delegate>& delegate, Op op)
{
    return delegate && delegate->implements(op) ? delegate : nullptr;
}

} // namespace ui
