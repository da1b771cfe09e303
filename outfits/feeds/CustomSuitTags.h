#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The three groups of custom-outfit tags the user chooses from, with the
// bundle picture of every tag, in tile order.
struct CustomSuitTagGroup {
    QString name;         // "风格", "场合", "体型"
    QStringList tags;     // tag names
    QStringList pictures; // parallel to tags
};
const QList<CustomSuitTagGroup>& customSuitTagGroups();

// The tag names stored on the device ("custom_suit_tag_array"), in their order.
QStringList storedCustomSuitTags();
// Whether one of the groups offers the name (the stored list may hold others,
// kept from the service's list).
bool isCustomSuitTag(const QString& name);
