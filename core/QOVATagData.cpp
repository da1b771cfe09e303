/*
 * Reads and writes the tag, tag-type, outfit-tag, combination, body-fit, category and brand-group
 * records of the service's nested maps. Most records map one key to one field each way; lists pass
 * through readKeyedList and safeSetKeyedList, while alias lists go through objectValues, which
 * ignores the keys and takes the values in the map's iteration order. QOVATagTypeData stamps its
 * own name into each tag it reads, and QOVASuitTag fills missing show names from defaultShowName
 * before sharing its main name object with selectedTagName. QOVACategoryData decides equality and
 * the subscribe request by its type, a category or a tag.
 */
#include "core/QOVATagData.h"

#include "core/KeyedList.h"
#include "core/QOVAGoodsData.h"
#include "core/RecordSupport.h"

namespace {

// The values of an object in the object's own order (its keys are neither
// read nor sorted).
QVariantList objectValues(const QVariantMap& dict, const QString& key)
{
    QVariantList values;
    // A missing or non-object key gives an empty list. QVariantMap iterates in its keys' string
    // order, so a value under "10" comes before one under "2".
    if (const auto object = safeDictionaryForKey(dict, key)) {
        for (auto it = object->cbegin(); it != object->cend(); ++it)
            values.append(it.value());
    }
    return values;
}

QVariantMap suitTagNameForm(const QOVASuitTagName& name, const char* nameKey)
{
    QVariantMap out;
    // The caller picks the key for the name: "tag" for an outfit tag's main name and "name" for an
    // alias, matching what QOVASuitTag's constructor reads.
    safeSetObject(out, nameKey, name.tagName);
    safeSetObject(out, "showName", name.showName);
    return out;
}

} // namespace

// QOVATagData -----------------------------------------------------------------------

QOVATagData::QOVATagData(const QVariantMap& dict)
    : tagId(safeIntForKey(dict, "tagId"))
    , tagName(safeStringForKey(dict, "name"))
    , tagPicUrl(safeStringForKey(dict, "pic"))
    , selectedTagName(safeStringForKey(dict, "selectedTagName"))
{
    // Alias texts; values that are no text (objects, null) are left out.
    for (const QVariant& value : objectValues(dict, "alias")) {
        const QString alias = stringFromValue(value);
        // Empty texts are dropped, so the alias list never holds an empty string.
        if (!alias.isEmpty())
            aliasArray.append(alias);
    }
    // Only a null string falls back to tagName; an empty but non-null selectedTagName is kept as
    // it is.
    if (selectedTagName.isNull())
        selectedTagName = tagName;
}

QVariantMap QOVATagData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "name", tagName);
    safeSetObject(out, "pic", tagPicUrl);
    safeSetObject(out, "tagId", tagId);
    safeSetObject(out, "selectedTagName", selectedTagName);
    // Aliases go out as a keyed text list, and reading them back goes through objectValues.
    safeSetObject(out, "alias", writeKeyedTextList(aliasArray));
    return out;
}

// QOVATagTypeData -------------------------------------------------------------------

QOVATagTypeData::QOVATagTypeData(const QVariantMap& dict)
    : categoryId(safeIntForKey(dict, "categoryId"))
    , typeName(safeStringForKey(dict, "name"))
{
    // Both tag lists sit inside a nested "tags" object; when it is missing, both are read from an
    // empty map.
    const QVariantMap tags = safeDictionaryForKey(dict, "tags").value_or(QVariantMap());
    fixTagsArray = readKeyedList<QOVATagData>(tags, "fixedTags");
    flowTagsArray = readKeyedList<QOVATagData>(tags, "flowTags");
    // typeName is not taken from each tag's own map; every fixed and flow tag gets the type's name
    // copied in here.
    for (const auto& tag : fixTagsArray)
        tag->typeName = typeName;
    for (const auto& tag : flowTagsArray)
        tag->typeName = typeName;
    // A picture without an address is treated like no picture, and weeklyHotImage stays null.
    if (auto picture = readRecordIfPresent<ExtraImageData>(dict, "weeklyHotImage"); picture && !picture->imageUrl.isEmpty())
        weeklyHotImage = picture;
}

QVariantMap QOVATagTypeData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "name", typeName);
    safeSetObject(out, "categoryId", categoryId);
    QVariantMap tags;
    safeSetKeyedList(tags, "fixedTags", fixTagsArray);
    safeSetKeyedList(tags, "flowTags", flowTagsArray);
    safeSetObject(out, "tags", tags);
    safeSetRecord(out, "weeklyHotImage", weeklyHotImage);
    return out;
}

// QOVASuitTag -----------------------------------------------------------------------

QString QOVASuitTagName::defaultShowName(const QString& tagName)
{
    // Appends a fixed suffix to the tag name; an empty tag name yields the suffix alone.
    return tagName + QStringLiteral("怎么搭");
}

QOVASuitTag::QOVASuitTag(const QVariantMap& dict)
    : suitTagName(std::make_shared<QOVASuitTagName>(safeStringForKey(dict, "tag"), safeStringForKey(dict, "showName")))
    , keyPoint(safeStringForKey(dict, "keypoint"))
{
    // The show name falls back whenever it is empty, whether the key was missing or sent empty.
    if (suitTagName->showName.isEmpty())
        suitTagName->showName = QOVASuitTagName::defaultShowName(suitTagName->tagName);
    for (const QVariant& value : objectValues(dict, "alias")) {
        if (value.typeId() != QMetaType::QVariantMap)
            continue; // an alias is an object with a name
        const QVariantMap alias = value.toMap();
        // Each alias gets the same show-name fallback as the main name, so every show name in the
        // record ends up non-empty.
        auto name = std::make_shared<QOVASuitTagName>(safeStringForKey(alias, "name"), safeStringForKey(alias, "showName"));
        if (name->showName.isEmpty())
            name->showName = QOVASuitTagName::defaultShowName(name->tagName);
        aliasArray.append(name);
    }
    // selectedTagName is the same object as suitTagName, not a copy, so changing a field through
    // one changes the other until selectedTagName is reassigned.
    selectedTagName = suitTagName;
}

QVariantMap QOVASuitTag::outputAsDictionary() const
{
    // Without a main name the form starts empty, and only keypoint and alias are written.
    QVariantMap out = suitTagName ? suitTagNameForm(*suitTagName, "tag") : QVariantMap();
    safeSetObject(out, "keypoint", keyPoint);
    QVariantMap aliases;
    // Aliases are keyed by position, "0", "1" and so on, with their show names already filled in.
    for (qsizetype i = 0; i < aliasArray.size(); ++i)
        safeSetObject(aliases, QString::number(i), suitTagNameForm(*aliasArray.at(i), "name"));
    safeSetObject(out, "alias", aliases);
    return out;
}

// Combinations and body-fit tags ------------------------------------------------------

CombinationTag::CombinationTag(const QVariantMap& dict)
    : tagName(safeStringForKey(dict, "tag"))
{
}

QVariantMap CombinationTag::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "tag", tagName);
    return out;
}

// Each combination's tags are read as CombinationTag records, each carrying only its "tag" text.
QOVASuitTagCombination::QOVASuitTagCombination(const QVariantMap& dict)
    : keyPoint(safeStringForKey(dict, "keypoint"))
    , image(safeStringForKey(dict, "image"))
    , tagArray(readKeyedList<CombinationTag>(dict, "tags"))
{
}

QVariantMap QOVASuitTagCombination::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "keypoint", keyPoint);
    safeSetObject(out, "image", image);
    safeSetKeyedList(out, "tags", tagArray);
    return out;
}

QOVABodyFitTag::QOVABodyFitTag(const QVariantMap& dict)
    : image(safeStringForKey(dict, "image"))
    , tagName(safeStringForKey(dict, "tag"))
{
}

QVariantMap QOVABodyFitTag::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "tag", tagName);
    safeSetObject(out, "image", image);
    return out;
}

// QOVACategoryData ------------------------------------------------------------------

QOVACategoryData::QOVACategoryData(const QVariantMap& dict)
    : categoryName(safeStringForKey(dict, "name"))
    , socialTitle(safeStringForKey(dict, "socialTitle"))
    , image(safeStringForKey(dict, "image"))
    , socialDescription(safeStringForKey(dict, "socialDescription"))
    , isSocialShow(safeBoolForKey(dict, "socialShow"))
    , isOnTop(safeBoolForKey(dict, "isOnTop"))
    , sort(safeIntForKey(dict, "sort"))
    , categoryId(safeIntForKey(dict, "categoryId"))
    , isSubscribe(safeBoolForKey(dict, "isSubscribe"))
    , canSubscribe(safeBoolForKey(dict, "canSubscribe"))
    , categoryType(safeIntForKey(dict, "type"))
    , tagName(safeStringForKey(dict, "tagName"))
    , tagId(safeIntForKey(dict, "tagId"))
    , subscribeIndex(safeIntForKey(dict, "subscribeIndex"))
{
}

QVariantMap QOVACategoryData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "name", categoryName);
    safeSetObject(out, "socialTitle", socialTitle);
    safeSetObject(out, "image", image);
    safeSetObject(out, "socialDescription", socialDescription);
    safeSetObject(out, "socialShow", int(isSocialShow));
    // socialShow and isOnTop are written as 0 or 1 rather than as booleans.
    safeSetObject(out, "isOnTop", int(isOnTop));
    safeSetObject(out, "sort", sort);
    safeSetObject(out, "categoryId", categoryId);
    safeSetObject(out, "isSubscribe", isSubscribe);
    safeSetObject(out, "canSubscribe", canSubscribe);
    safeSetObject(out, "type", categoryType);
    safeSetObject(out, "tagName", tagName);
    safeSetObject(out, "tagId", tagId);
    safeSetObject(out, "subscribeIndex", subscribeIndex);
    return out;
}

bool QOVACategoryData::isEqualToAnotherCategoryData(const QOVACategoryData& other) const
{
    // The types must match and the names must be equal and non-empty, so an entry with an empty
    // name equals nothing, not even itself.
    if (categoryType != other.categoryType || categoryName.isEmpty() || categoryName != other.categoryName)
        return false;
    // For a category the category ids decide, and for any other type the tag ids do: two Category
    // entries with the same name and categoryId 3 are equal even when their tagIds differ.
    return categoryType == Category ? categoryId == other.categoryId : tagId == other.tagId;
}

bool QOVACategoryData::isEqual(const base::Object& other) const
{
    const auto* entry = dynamic_cast<const QOVACategoryData*>(&other);
    return entry && isEqualToAnotherCategoryData(*entry);
}

QVariantMap QOVACategoryData::subscribeDict() const
{
    QVariantMap out;
    out.insert("type", categoryType);
    // Only Tag sends tagId; every other type, Category included, sends categoryId.
    if (categoryType == Tag)
        out.insert("tagId", tagId);
    else
        out.insert("categoryId", categoryId);
    return out;
}

// QOVABrandGroupData ------------------------------------------------------------------

QOVABrandGroupData::QOVABrandGroupData(const QVariantMap& dict)
    : groupId(safeIntForKey(dict, "groupId"))
    , isSelected(safeBoolForKey(dict, "isSelected"))
    , groupName(safeStringForKey(dict, "name"))
{
    const QVariantMap images = safeDictionaryForKey(dict, "images").value_or(QVariantMap());
    // Pointers to the five fields let the loop below fill them by position.
    QString* const targets[] = {&image1, &image2, &image3, &image4, &image5};
    const QStringList keys = sortedKeysAscendingArray(images);
    // The first five keys in ascending string order fill image1 to image5; further keys are
    // ignored, and positions without a key stay empty.
    for (qsizetype i = 0; i < keys.size() && i < 5; ++i)
        *targets[i] = safeStringForKey(images, keys.at(i));
}

QVariantMap QOVABrandGroupData::outputAsDictionary() const
{
    QVariantMap out;
    safeSetObject(out, "groupId", groupId);
    safeSetObject(out, "isSelected", isSelected);
    safeSetObject(out, "name", groupName);
    // When image1 is empty nothing is written under "images", so such a group reads back with
    // every picture empty; otherwise image1 to image3 are written.
    if (!image1.isEmpty()) {
        // An empty picture is written too: the pictures are read back by
        // position, and a gap would move the next one forward.
        const QVariantMap images{{"0", image1}, {"1", image2}, {"2", image3}};
        safeSetObject(out, "images", images);
    }
    return out;
}

// QOVACategoryTagData -----------------------------------------------------------------

QOVACategoryTagData::QOVACategoryTagData(const QVariantMap& dict)
    : image(safeStringForKey(dict, "image"))
    , width(float(safeFloatForKey(dict, "width")))
    , height(float(safeFloatForKey(dict, "height")))
    , content(safeStringForKey(dict, "description"))
    , tagArray(readKeyedTextList(safeDictionaryForKey(dict, "tags")))
{
}
