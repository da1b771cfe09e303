#pragma once

#include "ui/QOVAViewController.h"

#include <QString>

// The empty base screen that stands in for a screen whose folder has not
// filled its slot of the screen directory yet: the bar with the title, and
// nothing else.
class PlaceholderScreen : public QOVAViewController {
public:
    explicit PlaceholderScreen(const QString& title);
    void viewDidLoad() override;
    const QString& placeholderTitle() const { return placeholderTitle_; }

private:
    QString placeholderTitle_;
};
