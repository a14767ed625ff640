#pragma once
// What the archive windows' edits share: the focus colour and the reading of a typed
// decimal number.
#include <QChar>
#include <QString>
#include <functional>
#include <initializer_list>

class QLineEdit;
class QObject;

// Lime while the edit has the focus, the window's colour again when it leaves.
void ShowEditFocus(QLineEdit *edit, bool focused);

// Runs enter and leave on an edit as the focus comes into it and goes out of it. The watcher
// lives as long as owner.
void WatchEditFocus(QObject *owner, std::initializer_list<QLineEdit *> edits, std::function<void(QLineEdit *)> enter,
                    std::function<void(QLineEdit *)> leave);

// A typed number with the locale's decimal separator or the point, blanks around it allowed.
// False when the text is no number; value is then left alone.
bool ReadDecimalText(const QString &text, QChar localeSeparator, double &value);
