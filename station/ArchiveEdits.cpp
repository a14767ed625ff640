/*
 * Colours line edits, reports their focus changes to callbacks through one shared event filter,
 * and reads typed decimals.
 */
#include "ArchiveEdits.h"

#include "forms/NumberText.h"

#include <QEvent>
#include <QLineEdit>

namespace {

class FocusWatcher : public QObject {
public:
    // Both callbacks are called without a test, so neither may be empty.
    FocusWatcher(std::function<void(QLineEdit *)> enter, std::function<void(QLineEdit *)> leave)
        : enter_(std::move(enter)), leave_(std::move(leave))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
            if (event->type() == QEvent::FocusIn) enter_(edit);
            else if (event->type() == QEvent::FocusOut) leave_(edit);
        }
        // False passes the event on, so the edit still handles its own focus change.
        return false;
    }

private:
    std::function<void(QLineEdit *)> enter_, leave_;
};

} // namespace

void ShowEditFocus(QLineEdit *edit, bool focused)
{
    // An empty style sheet removes the colour along with any other style set on the edit itself.
    edit->setStyleSheet(focused ? QStringLiteral("background-color: lime;") : QString());
}

EditFocusWatch::~EditFocusWatch() = default;   // deleting the watcher takes it off every edit

void EditFocusWatch::watch(std::initializer_list<QLineEdit *> edits, std::function<void(QLineEdit *)> enter,
                           std::function<void(QLineEdit *)> leave)
{
    // Replaces the previous watcher, so edits from an earlier call are no longer watched.
    watcher_ = std::make_unique<FocusWatcher>(std::move(enter), std::move(leave));
    for (QLineEdit *edit : edits) edit->installEventFilter(watcher_.get());
}

bool ReadDecimalText(const QString &text, QChar localeSeparator, double &value)
{
    // The point is tried only after the locale's separator fails, and not when they are the same.
    return forms::TryParseTypedNumber(text, localeSeparator, value) ||
           (localeSeparator != QLatin1Char('.') && forms::TryParseTypedNumber(text, QLatin1Char('.'), value));
}
