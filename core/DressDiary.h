#pragma once

#include <QByteArray>
#include <QString>

#include <QtGlobal>

// An outfit diary entry of the per-user store (storage/QOVADressDesignStore.h
// keeps them; only the migration of a version 1.0 store makes them). A plain
// value, so that drawing code can take one without seeing the store.
struct DressDiary {
    qint64 feedId = 0;
    qint64 picId = 0;
    qint64 uId = 0;
    qint64 vId = 0;
    qint64 created = 0;
    qint64 updated = 0;
    int picWidth = 0;
    int picHeight = 0;
    int moodId = 0;
    int status = 0;
    qint64 feedFlags = 0;
    QString picUrl;
    QString content;
    QString tags;     // percent-escaped, separated by commas
    QString colorIds; // 0xRRGGBB values in decimal, separated by commas
    QString style;
    QByteArray picData;
};
