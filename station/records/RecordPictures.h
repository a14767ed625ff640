#pragma once
// Picture files of the records (tool list, tool store) and the placeholder shown when a
// record has none that loads.
#include <QPixmap>
#include <QString>

// A grey frame with a cross, `width` x `height`.
QPixmap PlaceholderPicture(int width, int height);

// A picture file; false (with the reason) when the name is empty, the file is missing or it
// holds no picture.
bool LoadRecordPicture(const QString &file, QPixmap &picture, QString *error = nullptr);

// The picture choice of a record: `EditPictureFile` := the chosen file (empty when the dialog is
// cancelled). True with the picture when a file was chosen and loads; a file that does not load
// is reported in the error box.
bool ChooseRecordPicture(const QString &filter, QPixmap &picture);
