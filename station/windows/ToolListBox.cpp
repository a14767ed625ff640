/*
 * Turns a plain QListWidget into the tool list with a delegate that paints through onDrawItem and
 * an event filter on the viewport. The filter follows a press until it becomes a click, a double
 * click or a drag; the press position, the earlier highlight and two flags carry the state from
 * one event to the next. Text and kind are stored in the list's own items, so Items and ItemKind
 * read them back from there. Once the list is being destroyed the box detaches itself and ignores
 * further events.
 */
#include "windows/ToolListBox.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

// Lies in the range Qt leaves to applications, so the kind does not collide with the text, font or
// other data of the item.
constexpr int KindRole = Qt::UserRole + 1;

// A new QPixmap has undefined content, so it has to be filled before anything is drawn on it.
QPixmap blank(int w, int h)
{
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

// The elbow of the tree: down from the top at x, then right to `to`.
void elbow(QPainter &g, const QColor &colour, int x, int to)
{
    // The flat cap ends the line exactly at `to` and the mitre join keeps the corner square. The
    // turn at y 8 is the middle of a picture 16 high.
    g.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    QPainterPath path;
    path.moveTo(x, 0);
    path.lineTo(x, 8);
    path.lineTo(to, 8);
    g.drawPath(path);
}

QPixmap drawMachine()
{
    QPixmap p = blank(16, 16);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0, 0, 128), 1));
    g.setBrush(QColor(0, 64, 255));
    g.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return p;
}

QPixmap drawList()
{
    QPixmap p = blank(50, 16);
    QPainter g(&p);
    elbow(g, QColor(0, 160, 0), 25, 35);
    // Stacked folders.
    for (int k = 0; k < 2; ++k) {
        // The second folder starts at x 39, y 5, three pixels right of and below the first, and is
        // drawn over it. Its outline ends at x 48, y 13, inside the 50 x 16 picture.
        const int x = 36 + 3 * k, y = 2 + 3 * k;
        g.setPen(QColor(128, 96, 0));
        g.setBrush(k ? QColor(255, 214, 80) : QColor(230, 180, 40));
        g.drawRect(x, y + 2, 9, 6);
        g.drawRect(x, y, 4, 2);
    }
    return p;
}

QPixmap drawSingleAssembly()
{
    QPixmap p = blank(80, 16);
    QPainter g(&p);
    elbow(g, QColor(0, 160, 0), 25, 80);
    return p;
}

QPixmap drawTool()
{
    QPixmap p = blank(80, 16);
    QPainter g(&p);
    // The elbow starts at x 64, while those of the two assembly pictures start at 25, so a tool
    // hangs further to the right.
    elbow(g, QColor(220, 0, 0), 64, 80);
    return p;
}

// Reads onDrawItem at each paint, so the window may set it after the box is built; until then a
// row shows only its background. The box is the delegate's parent, so box_ stays valid as long as
// the delegate exists.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(ToolListBox *box) : QStyledItemDelegate(box), box_(box) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // What the list prepares for an item: its background and colours.
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = option.palette;
        painter->save();
        painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
        painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        painter->setFont(option.font);
        // The handler may change pen, font or brush freely, since the save and restore around it
        // keep that from the next row.
        if (box_->onDrawItem) box_->onDrawItem(*painter, index.row(), option.rect, selected);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), ToolListBox::ItemHeight);
    }

private:
    ToolListBox *box_;
};

} // namespace

// A static inside the function, as in the three below: a QPixmap needs the application object,
// which does not exist yet when file-level objects are built. The reference stays valid until the
// program ends.
const QPixmap &GrMacchina()
{
    static const QPixmap p = drawMachine();
    return p;
}
const QPixmap &GrLista()
{
    static const QPixmap p = drawList();
    return p;
}
const QPixmap &GrAssUte()
{
    static const QPixmap p = drawSingleAssembly();
    return p;
}
const QPixmap &GrUtensile()
{
    static const QPixmap p = drawTool();
    return p;
}

const QPixmap &MultiDragCursor()
{
    static const QPixmap p = [] {
        QPixmap c = blank(32, 32);
        QPainter g(&c);
        // The arrow with three stacked sheets below it.
        const QPoint arrow[] = {{0, 0}, {0, 14}, {4, 10}, {7, 16}, {9, 15}, {6, 9}, {11, 9}};
        g.setPen(Qt::white);
        g.setBrush(Qt::black);
        g.drawPolygon(arrow, 7);
        g.setPen(Qt::black);
        g.setBrush(Qt::white);
        // Drawn from the rearmost sheet forward, so the upper left one lies on top. The rearmost
        // starts at 16, 22 and ends at 25, 29, inside the 32 x 32 cursor.
        for (int k = 2; k >= 0; --k) g.drawRect(10 + 3 * k, 16 + 3 * k, 9, 7);
        return c;
    }();
    return p;
}

// Tool leaves the switch and shares the last return with any value outside the enum, so there is a
// picture for every input.
const QPixmap &ToolItemPicture(ToolItemKind kind)
{
    switch (kind) {
    case ToolItemKind::Machine: return GrMacchina();
    case ToolItemKind::AssemblyWithTools: return GrLista();
    case ToolItemKind::SingleAssembly: return GrAssUte();
    case ToolItemKind::Tool: break;
    }
    return GrUtensile();
}

// The list is the parent and so deletes the box. Mouse and drag events of a scrolling widget
// arrive at its viewport, which is why the filter, the cursor and the acceptance of drops are set
// there and not on the list.
ToolListBox::ToolListBox(QListWidget *list) : QObject(list), list_(list), viewport_(list->viewport())
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    list->setFont(f);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    list->setItemDelegate(new OwnerDrawDelegate(this));
    list->setDragEnabled(false);   // the drag is ours, see eventFilter
    list->viewport()->setAcceptDrops(true);
    list->viewport()->setCursor(Qt::PointingHandCursor);
    list->viewport()->installEventFilter(this);
    runDrag = [this] { return defaultDrag(); };
    // The list's destruction starts with its own parts: from then on the filter looks at nothing.
    connect(list, &QObject::destroyed, this, [this] { Detach(); });
}

ToolListBox::~ToolListBox() { Detach(); }

// May run twice, from the list's destroyed signal and from the destructor; the second time finds
// null pointers and does nothing. After it, methods that use list_ must not be called.
void ToolListBox::Detach()
{
    if (viewport_) viewport_->removeEventFilter(this);
    viewport_ = nullptr;
    list_ = nullptr;
}

void ToolListBox::SetItems(const ToolList &items)
{
    list_->clear();
    for (const ToolListItem &item : items) {
        auto *w = new QListWidgetItem(item.text);
        w->setData(KindRole, int(item.kind));
        // The list now owns the item, and the clear above deletes the items of the last filling,
        // so pointers to them must not be kept across this call.
        list_->addItem(w);
    }
    SetHighlighted(-1);
}

ToolList ToolListBox::Items() const
{
    ToolList items;
    items.reserve(std::size_t(list_->count()));
    for (int i = 0; i < list_->count(); ++i) {
        const QListWidgetItem *w = list_->item(i);
        items.push_back({w->text(), ToolItemKind(w->data(KindRole).toInt())});
    }
    return items;
}

// An index outside the list also gives Tool, so a caller that must know the difference checks the
// index first.
ToolItemKind ToolListBox::ItemKind(int index) const
{
    const QListWidgetItem *w = list_->item(index);
    return w ? ToolItemKind(w->data(KindRole).toInt()) : ToolItemKind::Tool;
}

// Qt keeps the current item and the selection apart, and clearing the selection leaves the current
// item in place. Only an item that is both counts as highlighted.
int ToolListBox::Highlighted() const
{
    const QListWidgetItem *w = list_->currentItem();
    return w && w->isSelected() ? list_->row(w) : -1;
}

// With three items, -1 and 3 both mean none. Selection and current row are both cleared so that
// nothing stays behind for defaultDrag, which reads the current item alone.
void ToolListBox::SetHighlighted(int index)
{
    if (index < 0 || index >= list_->count()) {
        list_->clearSelection();
        list_->setCurrentRow(-1);
        return;
    }
    list_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

// exec returns only when the drag is over, so the target can be read right after it. The text is
// that of the current item, which eventFilter has already set back to the one highlighted before
// the press.
QObject *ToolListBox::defaultDrag()
{
    auto *drag = new QDrag(list_);
    auto *data = new QMimeData;
    const QListWidgetItem *w = list_->currentItem();
    data->setText(w ? w->text() : QString());
    drag->setMimeData(data);
    for (Qt::DropAction a : {Qt::MoveAction, Qt::CopyAction, Qt::IgnoreAction}) drag->setDragCursor(MultiDragCursor(), a);
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    QObject *target = drag->target();
    drag->deleteLater();
    return target;
}

// Returning true keeps an event from the list, false lets the list handle it too. The press is
// passed on, so the list itself moves the highlight.
bool ToolListBox::eventFilter(QObject *watched, QEvent *event)
{
    if (!list_ || watched != viewport_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        pressPos_ = e->position().toPoint();
        dragCandidate_ = e->button() == Qt::LeftButton && list_->itemAt(pressPos_) != nullptr;
        // Must be read now: once this returns false, the list highlights the pressed item and the
        // earlier one is lost.
        highlightBeforePress_ = Highlighted();
        // A drag can take the release with it and leave the flag set. Clearing it at the next
        // press keeps that click from being lost.
        swallowRelease_ = false;
        return false;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!dragCandidate_ || !(e->buttons() & Qt::LeftButton)) return false;
        // Horizontal and vertical way are added: with a start distance of 10, a move of 6 and 3
        // does nothing and one of 6 and 4 starts the drag.
        if ((e->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance()) return false;
        // Cleared before the drag runs, because further mouse moves may arrive meanwhile and must
        // not start a second one.
        dragCandidate_ = false;
        swallowRelease_ = true;   // the drag took the button's release
        // The press highlighted the item under it, but a drag acts on the item of the last
        // click: that one stays highlighted.
        SetHighlighted(highlightBeforePress_);
        QObject *target = runDrag ? runDrag() : nullptr;
        if (onEndDrag) onEndDrag(target);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        dragCandidate_ = false;
        if (swallowRelease_) {
            swallowRelease_ = false;
            return true;
        }
        // Runs for every button and before the list sees the release; the highlight has already
        // moved with the press.
        if (onMouseUp) onMouseUp(static_cast<QMouseEvent *>(event)->button());
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // The double click's own release is no click of its own: the rebuilt list keeps
        // nothing highlighted and the selection its decoded values.
        dragCandidate_ = false;
        swallowRelease_ = true;
        if (onDblClick) onDblClick();
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A drag-enter event is a kind of drag-move event in Qt, so one cast serves both. The
        // source is null for a drag from another application, and onDragOver must cope with that.
        auto *e = static_cast<QDragMoveEvent *>(event);
        if (onDragOver && onDragOver(e->source())) e->acceptProposedAction();
        else e->ignore();
        return true;
    }
    case QEvent::Drop: {
        // Nothing is inserted here. The list where the drag began learns the target through its
        // onEndDrag, and the window acts on that.
        static_cast<QDropEvent *>(event)->acceptProposedAction();
        return true;
    }
    default: return false;
    }
}
