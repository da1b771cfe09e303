#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace net {
struct Error;
}
namespace ui {
class Image;
}

// The upload of a new avatar or cover of the signed-in user, for every screen
// that changes them (the "我的" tab, the own user page, the profile editor).
// The picked picture is kept at once: the field's change bit, the account's
// stored record (saved) and, when the screen asks for it, the shared upload
// file in the documents folder; then one "user.modifyInfo" carries it.
//
// The uploads of one field by one account that are out at the same time (a
// second picture picked before the first one's reply) form a run:
//
//   kept     the picture to put back: what the account held when the run
//            began, replaced by each accepted upload newer than the one it
//            came from
//   latest   the last upload started; only its refusal puts a picture back
//   out      the uploads still waiting for their reply
//
// A refusal of the latest upload tells the screen that started it at once
// (`refused`); once nothing of the run is out any more, `kept` goes back into
// the record of the account that started the run and, while that account is
// still signed in, into the shared file (when an upload of the run wrote it)
// and to that screen (`putBack`). So an older upload accepted after the
// latest was refused is the one put back, and the device ends with what the
// service kept. A reply for an account no longer signed in touches only that
// account's own store. Refusals of older uploads and every success put
// nothing back.
//
// Main thread only.
class ProfilePictureUpload {
public:
    enum class Field { Avatar, Cover };

    // The shared upload files in the documents folder, one per field.
    static inline const QString kAvatarFile = QStringLiteral("upload_avatar_image_name");
    static inline const QString kCoverFile = QStringLiteral("upload_background_image_name");
    static const QString& sharedFileName(Field field);

    // What the screen that started the latest upload of a run is told, only
    // while the account that started it is signed in. Either may be empty;
    // a screen holds itself weakly in them.
    struct Screen {
        // The picture now in the record again (empty: the account holds none).
        std::function<void(const QByteArray& picture)> putBack;
        // The service refused the upload.
        std::function<void(const net::Error& error)> refused;
    };

    // Keeps `picture` as the signed-in account's avatar or cover and sends
    // it. Answers the bytes stored in the record, for the screen to show.
    static QByteArray start(Field field, const ui::Image& picture, bool writesSharedFile, Screen screen);

    // The signed-in account's stored avatar or cover (empty: none stored):
    // the picture kept at once on a change, which every screen showing the
    // signed-in user's own picture shows before the service's address (that
    // one names the old picture until the upload is taken).
    static QByteArray signedInPicture(Field field);

    // How many uploads of the field, started while `accountId` was signed in
    // (core/SignedInUser.h), wait for their reply.
    static int uploadsOut(qint64 accountId, Field field);
};
