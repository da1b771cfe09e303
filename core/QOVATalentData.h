#pragma once

#include "platform/base/object.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The card of a style talent: a user the service ranks or recommends for
// their outfits, with counts, a short description, profile details and the
// pictures of their newest and hottest outfits. Equal only to itself.
class QOVATalentData : public base::Object {
public:
    QOVATalentData() = default;
    explicit QOVATalentData(const QVariantMap& dict);
    // A talent of a reply keyed by user id: the id is the argument.
    QOVATalentData(const QVariantMap& dict, qint64 userId);

    // "score", the picture lists, isTalent and isSelf are not written.
    QVariantMap outputAsDictionary() const;

    static inline const QString kDefaultTalentDescription = QStringLiteral("搭配爱好者，社区活跃用户");

    qint64 userId = 0;
    int sort = 0;
    QString userNickname;
    QString userAvatar;
    bool isTalent = true;
    int joinTime = 0; // when the user became a talent, seconds since 1970
    int score = 0;
    int goodCount = 0;
    QStringList imageNewArray; // pictures of the newest outfits
    QStringList imageHotArray; // pictures of the hottest outfits
    int commentCount = 0;
    int suitCount = 0;
    int registerTime = 0; // seconds since 1970
    int voteCount = 0;
    int fansCount = 0;
    QString userHomePage;
    QString recommendComment;
    QString talentDescription; // never empty for a talent
    QString userSignature;
    QString userJob;
    QString userLocation;
    int userHeight = 0;
    int userWeight = 0;
    qint64 userQQ = 0;
    bool isFollowed = false; // the signed-in user follows this talent
    bool isFans = false;     // this talent follows the signed-in user
    bool isSelf = false;     // the signed-in user
    int userType = 1;
    bool brandAuth = false; // a certified brand

private:
    void updateIsSelf();
};
