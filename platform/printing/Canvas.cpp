#include "printing/Canvas.h"
#include "printing/QtCanvas.h"

#include <QByteArray>

#include <cstdlib>

namespace printing {

namespace {
Canvas *installed = nullptr;
}

Canvas &printer()
{
    if (installed) return *installed;
    static QtCanvas *standard = [] {
        auto *c = new QtCanvas;   // lives as long as the program, like the printer it draws on
        const QByteArray pdf = qgetenv("STATION_PRINT_PDF");
        if (!pdf.isEmpty()) c->setPdfOutput(QString::fromLocal8Bit(pdf));
        return c;
    }();
    return *standard;
}

void setPrinter(Canvas *canvas) { installed = canvas; }

QString substituteFace(const QString &name)
{
    // The bitmap face of the original platform is not here; DejaVu Sans (fonts-dejavu-core)
    // is the sans-serif face every station has.
    if (name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0) return QStringLiteral("DejaVu Sans");
    return name;
}

} // namespace printing
