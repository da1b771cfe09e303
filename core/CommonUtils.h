#pragma once

#include <QString>
#include <QVariant>

// Stateless helpers shared across the app.
class CommonUtils {
public:
    // Posts the named notification with the object (may be absent) on the
    // default notification centre, synchronously on the calling thread.
    static void postNotifyCenterName(const QString& name, const QVariant& object = QVariant());
    // True when the device reports the tablet idiom.
    static bool isDeviceIPad();

    // The rank of a goods category in lists (skirts before trousers); 7 for a
    // category without a rank.
    static int getSortByCategoryId(int categoryId);
};
