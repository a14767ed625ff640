/*
 * Keeps controls marked by a widget property beneath their unmarked siblings. Marking a widget
 * finds or makes one StackKeeper among its parent's children, installs it as event filter on the
 * widget and restacks at once. From then on stacking events reach the keeper, which sorts the
 * siblings again, and a marked widget that changes parent is handed to the new parent's keeper.
 * Image and Label mark themselves in their constructors.
 */
#include "Painted.h"

#include <QChildEvent>
#include <QEvent>

namespace forms {

namespace {

constexpr char PaintedProperty[] = "forms.paintedByParent";

// Keeps the painted children of one parent beneath its windowed children. Watches the parent
// for new children and every child for changes of its stacking or parent.
class StackKeeper : public QObject {
public:
    static StackKeeper *of(QWidget *parent)
    {
        // Without a meta-object of its own the keeper is no type findChild can look for: it
        // would take any child for it.
        for (QObject *c : parent->children())
            if (auto *k = dynamic_cast<StackKeeper *>(c)) return k;
        return new StackKeeper(parent);
    }

    void restack()
    {
        // lower() sends ZOrderChange at once, which comes back here through eventFilter; the flag
        // stops that recursion.
        if (busy_) return;
        auto *parent = static_cast<QWidget *>(this->parent());
        QList<QWidget *> painted;
        bool windowedBelow = false, misplaced = false;
        // Qt lists child widgets from the bottom of the stack to the top, so a painted child found
        // after a windowed one lies too high.
        for (QObject *c : parent->children()) {
            if (!c->isWidgetType()) continue;
            auto *w = static_cast<QWidget *>(c);
            if (w->isWindow()) continue;
            if (IsPaintedByParent(w)) {
                painted << w;
                misplaced = misplaced || windowedBelow;
            } else {
                windowedBelow = true;
            }
        }
        if (!misplaced) return;
        busy_ = true;
        // Each lower() puts its widget at the very bottom, so going from the topmost down keeps
        // their order: edit, A, B becomes B, edit, A and then A, B, edit.
        for (auto it = painted.rbegin(); it != painted.rend(); ++it) (*it)->lower();
        busy_ = false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent()) {
            if (event->type() == QEvent::ChildAdded) {
                QObject *child = static_cast<QChildEvent *>(event)->child();
                if (child->isWidgetType()) child->installEventFilter(this);
            }
            return false;
        }
        if (event->type() == QEvent::ZOrderChange) {
            restack();
        } else if (event->type() == QEvent::ParentChange && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->parent() != parent()) {
                // The old parent's keeper lets go first; marking again then registers the widget
                // with the new parent, if it has one and is no window.
                w->removeEventFilter(this);
                if (IsPaintedByParent(w)) SetPaintedByParent(w);
            }
        }
        return false;
    }

private:
    explicit StackKeeper(QWidget *parent) : QObject(parent)
    {
        parent->installEventFilter(this);
        for (QObject *c : parent->children())
            if (c->isWidgetType()) c->installEventFilter(this);
    }
    bool busy_ = false;
};

} // namespace

void SetPaintedByParent(QWidget *w)
{
    w->setProperty(PaintedProperty, true);
    if (QWidget *parent = w->parentWidget(); parent && !w->isWindow()) {
        StackKeeper *keeper = StackKeeper::of(parent);
        w->installEventFilter(keeper);
        keeper->restack();
    }
}

bool IsPaintedByParent(const QWidget *w) { return w->property(PaintedProperty).toBool(); }

Image::Image(QWidget *parent) : QLabel(parent)
{
    setScaledContents(true);
    SetPaintedByParent(this);
}

void Image::setPicture(const QPixmap &p)
{
    picture_ = p;
    setPixmap(p);
}

void Image::mousePressEvent(QMouseEvent *e)
{
    QLabel::mousePressEvent(e);
    if (onClick) onClick();
}

Label::Label(QWidget *parent) : CaptionLabel(parent) { SetPaintedByParent(this); }

} // namespace forms
