#include "records/RecordPictures.h"

#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "video/Frame.h"

#include <QColor>
#include <QPainter>

QPixmap PlaceholderPicture(int width, int height)
{
    QPixmap p(width, height);
    p.fill(QColor(236, 236, 236));
    QPainter g(&p);
    g.setPen(QColor(150, 150, 150));
    // drawRect paints one pixel beyond the rectangle's width and height, so both shrink by 1: at
    // 100 x 80 the frame ends at x 99, y 79.
    g.drawRect(p.rect().adjusted(0, 0, -1, -1));
    g.drawLine(0, 0, p.width() - 1, p.height() - 1);
    g.drawLine(0, p.height() - 1, p.width() - 1, 0);
    return p;
}

bool LoadRecordPicture(const QString &file, QPixmap &picture, QString *error)
{
    if (file.isEmpty()) {
        if (error) *error = QStringLiteral("No picture file");
        return false;
    }
    const video::MutableFramePtr frame = video::loadPictureFile(file, error);
    if (!frame) return false;
    picture = QPixmap::fromImage(frame->toImage());
    return !picture.isNull();
}

bool ChooseRecordPicture(const QString &filter, QPixmap &picture)
{
    TVariabili &v = Variabili;
    v.EditPictureFile.clear();
    forms::FileDialogRequest req;
    req.filter = filter;
    const forms::FileDialogResult chosen = forms::dialogs().openFile(req);
    if (!chosen.accepted()) return false;
    // Set before loading, so the name stays even when the picture does not load.
    v.EditPictureFile = chosen.fileName;
    QString error;
    if (!LoadRecordPicture(chosen.fileName, picture, &error)) {
        forms::dialogs().message(error, v.ProgramTitle, forms::MsgButtons::Ok, forms::MsgIcon::Error);
        return false;
    }
    return true;
}
