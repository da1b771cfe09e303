#pragma once

#include <functional>
#include <memory>

class QOVAAddressData;

// Told of an address chosen in the list or saved on the editor (checkout).
class SelectAddressInListDelegate {
public:
    enum class Op { DidSelectAddressData };
    virtual ~SelectAddressInListDelegate() = default;
    virtual bool implements(Op op) const = 0;
    virtual void didSelectAddressData(const std::shared_ptr<QOVAAddressData>& /*address*/) {}
};

// The delegate role over a plain function; the screen that is handed one
// keeps it alive.
class AddressSelectedFunction : public SelectAddressInListDelegate {
public:
    explicit AddressSelectedFunction(std::function<void(const std::shared_ptr<QOVAAddressData>&)> f)
        : f_(std::move(f))
    {
    }
    bool implements(Op) const override { return bool(f_); }
    void didSelectAddressData(const std::shared_ptr<QOVAAddressData>& address) override
    {
        if (f_)
            f_(address);
    }

private:
    std::function<void(const std::shared_ptr<QOVAAddressData>&)> f_;
};
