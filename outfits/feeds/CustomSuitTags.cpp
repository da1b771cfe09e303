/*
 * Holds the fixed tag names for the three picker steps, each name paired with a picture file at
 * the same index. It also reads the user's stored names back from user defaults and checks whether
 * a name belongs to any group.
 */
#include "outfits/feeds/CustomSuitTags.h"

#include "app/QOVAAppDelegate.h"

#include "platform/base/user_defaults.h"

const QList<CustomSuitTagGroup>& customSuitTagGroups()
{
    // Built once on first call. Group order is step order, since setIndex reads group index - 1,
    // and tags and pictures must stay the same length and order for tiles to show the right
    // picture.
    static const QList<CustomSuitTagGroup> groups{
        {QStringLiteral("风格"),
         {"日系", "欧美", "韩系", "森系", "清新", "轻熟", "学院", "休闲", "BF风", "复古风"},
         {"japanese.jpg", "europe.jpg", "korea.jpg", "sen.jpg", "fresh.jpg", "qingshu.jpg", "college.jpg", "relax.jpg",
          "bfstyle.jpg", "fugu.jpg"}},
        {QStringLiteral("场合"),
         {"逛街", "上学", "职场", "聚会", "出行", "约会"},
         {"street.jpg", "school.jpg", "workSpace.jpg", "party.jpg", "travel.jpg", "date.jpg"}},
        {QStringLiteral("体型"),
         {"显瘦", "显白", "显高", "遮粗腿", "遮PP", "遮肚腩", "遮粗臂"},
         {"lookShin.jpg", "lookWhite.jpg", "lookTall.jpg", "coverLeg.jpg", "coverPP.jpg", "coverPaunch.jpg",
          "converHand.jpg"}},
    };
    return groups;
}

QStringList storedCustomSuitTags()
{
    QStringList tags;
    // Each stored value is read back through toString.
    for (const QVariant& tag : base::UserDefaults::standard().arrayForKey(QOVAAppDelegate::kCustomSuitTagsKey))
        tags << tag.toString();
    return tags;
}

// Scans every group in turn, so a name matches whichever step offers it.
bool isCustomSuitTag(const QString& name)
{
    for (const CustomSuitTagGroup& group : customSuitTagGroups())
        if (group.tags.contains(name))
            return true;
    return false;
}
