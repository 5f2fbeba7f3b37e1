#pragma once
// Picture resources by numeric id: bitmaps ("BMP") made by a function of the resource library
// (drawn at run time, so no binary files are needed), and raw resources of other types (for
// example "PNG", "JPG", "GIF") as encoded bytes that the picture loaders decode.
//
//     RegisterBitmap(146, [] { return DrawLamp(Qt::darkGray); });
//     QImage lamp = LoadBitmapResource(146);
#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

namespace platform {

using BitmapMaker = std::function<QImage()>;

// A second registration of an id replaces the first.
void RegisterBitmap(unsigned nID, BitmapMaker maker);
// The bitmap; a null image when the id is not registered. It is kept, and later loads of the id
// share it: for pictures that many windows show.
QImage LoadBitmapResource(unsigned nID);
// The bitmap made anew and not kept (a picture of the resource library): for pictures used once,
// or that their user keeps only while it needs them. A null image when the id is not registered.
QImage MakeBitmapResource(unsigned nID);

// Raw resources of a named type ("PNG", "JPG" ...), compared without regard to case.
void RegisterRawResource(unsigned nID, const QString& type, QByteArray bytes);
// The bytes; false when the program has no such resource.
bool FindRawResource(unsigned nID, const QString& type, QByteArray& bytes);

} // namespace platform
