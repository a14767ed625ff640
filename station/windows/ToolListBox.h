#pragma once
// The owner-drawn tool list: fixed item height, the list's font and cursor, the four item
// pictures, each item's kind kept with it, and the list's events handed to the window: mouse
// up, double click, drawing an item, a drag passing over the list and the end of a drag
// started in it. The drag starts by itself once the mouse moves a few pixels with the left
// button held down on an item.
#include "records/ToolTree.h"

#include <QObject>
#include <QPixmap>
#include <functional>

class QListWidget;
class QPainter;

// The item pictures, drawn once.
const QPixmap &GrMacchina();   // 16 x 16: a filled blue dot
const QPixmap &GrLista();      // 50 x 16: green elbow from half-way, stacked folders at the right
const QPixmap &GrAssUte();     // 80 x 16: green elbow to the right edge
const QPixmap &GrUtensile();   // 80 x 16: red elbow near the right edge
const QPixmap &ToolItemPicture(ToolItemKind kind);
const QPixmap &MultiDragCursor();   // the cursor of a drag from the list

class ToolListBox : public QObject {
    Q_OBJECT
public:
    static constexpr int ItemHeight = 18;

    // Takes over the drawing and the events of the list; lives as long as the list.
    explicit ToolListBox(QListWidget *list);
    ~ToolListBox() override;
    QListWidget *List() const { return list_; }

    // The items replace the old ones; none is highlighted afterwards.
    void SetItems(const ToolList &items);
    ToolList Items() const;
    ToolItemKind ItemKind(int index) const;
    int Highlighted() const;   // -1: none
    void SetHighlighted(int index);

    std::function<void(Qt::MouseButton)> onMouseUp;
    std::function<void()> onDblClick;
    // Draws item `index` into `rect`; the painter already holds the item's colours and font,
    // and the background is painted.
    std::function<void(QPainter &canvas, int index, const QRect &rect, bool selected)> onDrawItem;
    // A drag over the list; true accepts the drop.
    std::function<bool(QObject *source)> onDragOver;
    // A drag started in the list ended on `target` (nullptr: dropped where nothing took it).
    std::function<void(QObject *target)> onEndDrag;
    // Runs the drag and returns the widget that took the drop; tests replace it.
    std::function<QObject *()> runDrag;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QObject *defaultDrag();
    void Detach();   // the filter off and the list forgotten
    QListWidget *list_;
    QWidget *viewport_;
    int highlightBeforePress_ = -1;
    QPoint pressPos_;
    bool dragCandidate_ = false;
    bool swallowRelease_ = false;
};
