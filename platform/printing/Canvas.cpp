#include "printing/Canvas.h"

namespace printing {

QString substituteFace(const QString &name)
{
    // The bitmap face of the original platform is not here; DejaVu Sans (fonts-dejavu-core)
    // is the sans-serif face every station has.
    if (name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0) return QStringLiteral("DejaVu Sans");
    return name;
}

} // namespace printing
