#include "LineList.h"

namespace forms {

QString LineList::text() const
{
    QString t;
    for (const QString &l : lines_) t += l + QStringLiteral("\r\n");
    return t;
}

} // namespace forms
