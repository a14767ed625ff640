#include "PrintRoutines.h"

#include "forms/DialogService.h"

#include <QLocale>

int SetPrintFont(printing::Canvas &canvas)
{
    canvas.setFontName(QString::fromLatin1(PrintFontName));
    canvas.setFontSize(PrintFontSize);
    const int h = canvas.textHeight(QStringLiteral("Ag"));
    return h + h / 5;
}

bool BeginPrintJob(printing::Canvas &canvas, const QString &title)
{
    canvas.setTitle(title);
    if (canvas.beginDoc()) return true;
    forms::dialogs().showMessage(canvas.error());
    return false;
}

QString PageLineText(int page, const QDate &today)
{
    return QStringLiteral("  Pag: ") + QString::number(page) + QStringLiteral("    ")
        + QLocale::system().toString(today, QLocale::ShortFormat) + QStringLiteral("    ");
}

int PrintPageHeader(printing::Canvas &canvas, const QString &title, int hlinea, const QDate &today)
{
    const int size = canvas.fontSize();
    canvas.setFontSize(PrintHeaderSize);
    canvas.setBold(true);
    canvas.textOut(canvas.pageWidth() - canvas.textWidth(title), hlinea, title);
    int hstampato = canvas.textHeight(QStringLiteral("Ag")) + hlinea;
    canvas.setFontSize(size);
    const QString page = PageLineText(canvas.pageNumber(), today);
    canvas.textOut(0, hstampato, page);
    canvas.moveTo(canvas.textWidth(page), hstampato);
    canvas.lineTo(canvas.pageWidth(), hstampato);
    hstampato += hlinea + hlinea / 2;
    return hstampato;
}
