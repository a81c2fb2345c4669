// The program's own images and texts, embedded with the Qt resource system.
//
// Rules for callers:
// - Every function may be called from any thread once a QCoreApplication (or QGuiApplication)
//   exists; the resource registration itself needs no application object.
// - InitKelvoResources registers the embedded files; the other functions call it themselves, so
//   a caller never has to, but may (it is safe to call any number of times).
// - Ids are the numbers of the resource table: icons 128 to 149 (128 also as 16 x 16), bitmaps
//   139 and 140, string 101. An id with no file gives a path that loads as a null image, and an
//   empty string from StringResource.
#pragma once

#include <QIcon>
#include <QString>

namespace kelvo {

// Registers the embedded files with the resource system once. A resource list compiled into a
// static library is dropped by the linker unless code that is linked registers it.
void InitKelvoResources();

// ":/kelvo/icon-<id>.png": the 32 x 32 icon with that id.
QString IconResource(int id);

// ":/kelvo/icon-<id>-16.png": the 16 x 16 image of an icon; only icon 128 has one.
QString SmallIconResource(int id);

// ":/kelvo/icon-error.png": the 32 x 32 icon of the error box, a white cross on a red disc. The
// program carries its own so that showing an error needs no icon theme.
QString ErrorIconResource();

// ":/kelvo/bitmap-<id>.png": the bitmap with that id (the 16 x 16 clock faces 139 and 140).
QString BitmapResource(int id);

// ":/kelvo/photograph.png": the About box's 64 x 48 photograph (drawn by draw_photograph.py).
QString PhotographResource();

// The text of string <id> (UTF-8), or an empty string when there is no such string.
QString StringResource(int id);

// The application icon: icon 128 with its 32 x 32 and 16 x 16 images.
QIcon ApplicationIcon();

}  // namespace kelvo
