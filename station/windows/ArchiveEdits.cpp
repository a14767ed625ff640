/*
 * Turns focus and double-click events of line edits into callbacks through Qt event filters, and
 * colours the focused edit. Each watch() call makes one filter object, owned by the watch, and
 * installs it on the edits passed in, so an edit given to two calls has both sets of handlers.
 */
#include "windows/ArchiveEdits.h"

#include "forms/NumberText.h"

#include <QEvent>
#include <QLineEdit>

namespace {

class FocusWatcher : public QObject {
public:
    using Handler = std::function<void(QLineEdit *)>;
    FocusWatcher(Handler enter, Handler leave, Handler doubleClick)
        : enter_(std::move(enter)), leave_(std::move(leave)), doubleClick_(std::move(doubleClick))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        if (!edit) return false;
        if (event->type() == QEvent::FocusIn) {
            if (enter_) enter_(edit);
        } else if (event->type() == QEvent::FocusOut) {
            if (leave_) leave_(edit);
        } else if (event->type() == QEvent::MouseButtonDblClick && doubleClick_) {
            doubleClick_(edit);
            // True ends the event here: the edit does not see the double-click and so selects no
            // word.
            return true;
        }
        return false;
    }

private:
    Handler enter_, leave_, doubleClick_;
};

} // namespace

void ShowEditFocus(QLineEdit *edit, bool focused)
{
    // The empty sheet removes every style set on the edit itself, not just the colour.
    edit->setStyleSheet(focused ? QStringLiteral("background-color: lime;") : QString());
}

EditFocusWatch::EditFocusWatch() = default;
EditFocusWatch::~EditFocusWatch() = default;   // deleting a watcher takes it off every edit

void EditFocusWatch::watch(std::initializer_list<QLineEdit *> edits, std::function<void(QLineEdit *)> enter,
                           std::function<void(QLineEdit *)> leave, std::function<void(QLineEdit *)> doubleClick)
{
    // installEventFilter takes no ownership, so the vector has to keep the filter alive.
    watchers_.push_back(std::make_unique<FocusWatcher>(std::move(enter), std::move(leave), std::move(doubleClick)));
    for (QLineEdit *edit : edits) edit->installEventFilter(watchers_.back().get());
}
