#pragma once

#include <QMetaType>

#include <memory>

namespace base {

// Root of the app's model objects. Lists of mixed records (paged lists, the
// global state's arrays) hold them through this type. Equality is identity
// unless a subclass says otherwise.
class Object {
public:
    virtual ~Object() = default;
    virtual bool isEqual(const Object& other) const { return this == &other; }
};

using ObjectPtr = std::shared_ptr<Object>;

} // namespace base

// A record may travel inside a QVariant tree (QVariant::fromValue(ptr)).
Q_DECLARE_METATYPE(base::ObjectPtr)
