#pragma once

// The vocabulary by which outfits and goods are sorted: goods tags in tag
// types, outfit tags with their shown titles and aliases, tag combinations
// and body-fit tags, the entries of the outfit category page, brand groups
// and the items of the how-to-dress browser.

#include "platform/base/object.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class ExtraImageData;

// One goods tag.
class QOVATagData : public base::Object {
public:
    QOVATagData() = default;
    explicit QOVATagData(const QVariantMap& dict);

    // "alias" only when there are aliases; typeName is not written.
    QVariantMap outputAsDictionary() const;

    int tagId = 0;
    QString tagName;
    QString tagPicUrl;
    QStringList aliasArray; // other names a search finds the tag under
    // The name the tag was found under: its own, or one of its aliases.
    QString selectedTagName;
    QString typeName; // of the tag type holding it; set by the type
};

// One tag type: a group of goods tags.
class QOVATagTypeData : public base::Object {
public:
    QOVATagTypeData() = default;
    explicit QOVATagTypeData(const QVariantMap& dict);

    QVariantMap outputAsDictionary() const;

    int categoryId = 0;
    QString typeName;
    QList<std::shared_ptr<QOVATagData>> fixTagsArray;
    QList<std::shared_ptr<QOVATagData>> flowTagsArray;
    // Kept only when it has a picture address.
    std::shared_ptr<ExtraImageData> weeklyHotImage;
};

// A name of an outfit tag: the name that searches and requests use and the
// title shown.
class QOVASuitTagName : public base::Object {
public:
    QOVASuitTagName() = default;
    QOVASuitTagName(QString name, QString shown) : tagName(std::move(name)), showName(std::move(shown)) {}

    // The shown title when the service gives none: the name followed by 怎么搭.
    static QString defaultShowName(const QString& tagName);

    QString tagName;
    QString showName;
};

// One outfit tag.
class QOVASuitTag : public base::Object {
public:
    QOVASuitTag() = default;
    explicit QOVASuitTag(const QVariantMap& dict);

    // "tag" and "showName" (a made default included), "keypoint" and the aliases.
    QVariantMap outputAsDictionary() const;

    std::shared_ptr<QOVASuitTagName> suitTagName;
    QString keyPoint; // styling hint
    QList<std::shared_ptr<QOVASuitTagName>> aliasArray;
    // Which of the tag's own name records was matched: suitTagName after
    // reading, or one of aliasArray's records after a look-up by text.
    std::shared_ptr<QOVASuitTagName> selectedTagName;
};

// One tag of a combination.
class CombinationTag : public base::Object {
public:
    CombinationTag() = default;
    explicit CombinationTag(const QVariantMap& dict);
    QVariantMap outputAsDictionary() const;

    QString tagName;
};

// A combination of outfit tags with a picture.
class QOVASuitTagCombination : public base::Object {
public:
    QOVASuitTagCombination() = default;
    explicit QOVASuitTagCombination(const QVariantMap& dict);
    QVariantMap outputAsDictionary() const;

    QString keyPoint;
    QString image;
    QList<std::shared_ptr<CombinationTag>> tagArray;
};

// An outfit tag for a body shape, with a picture.
class QOVABodyFitTag : public base::Object {
public:
    QOVABodyFitTag() = default;
    explicit QOVABodyFitTag(const QVariantMap& dict);
    QVariantMap outputAsDictionary() const;

    QString image;
    QString tagName;
};

// One entry of the outfit category page: a category (type 1, named by
// categoryId) or a tag (type 2, named by tagId and tagName).
class QOVACategoryData : public base::Object {
public:
    enum Kind { Category = 1, Tag = 2 };

    QOVACategoryData() = default;
    explicit QOVACategoryData(const QVariantMap& dict);

    QVariantMap outputAsDictionary() const;

    // Equal to entries of this class (or a subclass) of the same type and
    // name (entries without a name are never equal), with the same
    // categoryId for type 1 and the same tagId for any other type.
    bool isEqual(const base::Object& other) const override;
    bool isEqualToAnotherCategoryData(const QOVACategoryData& other) const;

    // The parameters naming this entry in a subscription request: "type",
    // and "tagId" for type 2, "categoryId" for any other type.
    QVariantMap subscribeDict() const;

    QString categoryName;
    QString socialTitle;
    QString image;
    QString socialDescription;
    bool isSocialShow = false;
    bool isOnTop = false;
    int sort = 0;
    int categoryId = 0;
    bool isSubscribe = false; // the user has subscribed to it
    bool canSubscribe = false;
    int categoryType = 0;
    QString tagName;
    int tagId = 0;
    int subscribeIndex = 0;
};

// One group of brands with up to five pictures (three survive a cache).
class QOVABrandGroupData : public base::Object {
public:
    QOVABrandGroupData() = default;
    explicit QOVABrandGroupData(const QVariantMap& dict);

    // "images" holds image1 to image3, and only when image1 is not empty.
    QVariantMap outputAsDictionary() const;

    int groupId = 0;
    bool isSelected = false; // the chosen group
    QString groupName;
    QString image1;
    QString image2;
    QString image3;
    QString image4;
    QString image5;
};

// One item of the how-to-dress browser. Not written.
class QOVACategoryTagData : public base::Object {
public:
    QOVACategoryTagData() = default;
    explicit QOVACategoryTagData(const QVariantMap& dict);

    QString image;
    float width = 0;
    float height = 0;
    QString content;
    QStringList tagArray;
};
