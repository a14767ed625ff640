// Databases and tool list of the main window.
#include "common/Variabili.h"
#include "records/RecordPictures.h"
#include "records/TableFields.h"
#include "windows/main/main.h"

#include <QPainter>

namespace {

void enableAll(std::initializer_list<QWidget *> controls, bool on)
{
    for (QWidget *c : controls) c->setEnabled(on);
}

} // namespace

bool TFormMain::OpenDatabases() { return Databases.Open(Variabili.WorkDir); }

void TFormMain::CloseTables() { Databases.CloseTables(); }

void TFormMain::BuildEmptyToolList()
{
    // The list box, the picture panel and the edit panel are built once. A later call skips this
    // block and only fills the list again.
    if (!ListaTabellaBox) {
        ListaTabellaBox = new ToolListBox(ListaTabella);
        ListaTabellaBox->onMouseUp = [this](Qt::MouseButton b) { ListaTabellaMouseUp(b); };
        ListaTabellaBox->onDblClick = [this] { ListaTabellaDblClick(); };
        ListaTabellaBox->onDrawItem = [this](QPainter &c, int i, const QRect &r, bool s) {
            ListaTabellaDrawItem(c, i, r, s);
        };
        // Turns the handler's reference parameter into the return value the list box expects;
        // without a decision by the handler the drop is refused.
        ListaTabellaBox->onDragOver = [this](QObject *source) {
            bool accept = false;
            ListaTabellaDragOver(source, accept);
            return accept;
        };
        ListaTabellaBox->onEndDrag = [this](QObject *target) { ListaTabellaEndDrag(target); };
        PannelloDB = new QWidget(this);
        PannelloDB->setObjectName(QStringLiteral("PannelloDB"));
        // Beside the list, at its left.
        PannelloDB->setGeometry(ListaTabella->x() - 126, ListaTabella->y(), 120, 120);
        ImmagineDB = new TImage(PannelloDB);
        ImmagineDB->setGeometry(0, 0, 120, 120);
        PannelloDB->hide();
        buildEditPanel();
    }
    // Empty names mean that no machine and no assembly is chosen for the tree.
    BuildToolTree(QString(), QString());
}

void TFormMain::BuildToolTree(const QString &Machine, const QString &Assembly)
{
    // The leading :: is needed: without it the name would find this member and not the free
    // function.
    ListaTabellaBox->SetItems(::BuildToolTree(TabellaUtensili, Machine, Assembly));
}

void TFormMain::DecodeListSelection()
{
    // Copies the highlighted row into Variabili, where the other handlers read the selection. It
    // has to run before the tree is rebuilt, because it reads the present items.
    const ToolSelection s = ::DecodeListSelection(ListaTabellaBox->Items(), ListaTabellaBox->Highlighted());
    Variabili.SelectedMachine = s.machine;
    Variabili.SelectedAssembly = s.assembly;
    Variabili.SelectedTool = s.tool;
}

bool TFormMain::LocateToolRecord(const QString &Machine, const QString &Assembly, const QString &Tool)
{
    return ::LocateToolRecord(TabellaUtensili, Machine, Assembly, Tool);
}

void TFormMain::ListaTabellaMouseUp(Qt::MouseButton Button)
{
    TVariabili &v = Variabili;
    // The right button leaves the selection as it is and opens the machines archive. That window
    // is modal, so CmdClearClick runs after it has been closed.
    if (Button == Qt::RightButton) {
        CMdMacchinaClick();
        CmdClearClick();
        return;
    }
    // 1
    enableAll({CmdPrint, CmdInvioCnc, CMdMacchina, CmdDIretta, CmdHome}, false);
    // 2
    if (!AskDiscardEditPanel()) return;
    // 3, 4
    DecodeListSelection();
    // Machine and assembly without a tool is an assembly row, the one kind that can be transferred
    // or printed. The two buttons were switched off above, so other rows leave them off.
    if (!v.SelectedMachine.isEmpty() && !v.SelectedAssembly.isEmpty() && v.SelectedTool.isEmpty())
        enableAll({CmdInvioCnc, CmdPrint}, true);
    // 5, 6
    PannelloDB->show();
    // The search also moves the table to the record, and the picture below is read from that
    // current record. If nothing is found the panel is hidden again.
    if (!LocateToolRecord(v.SelectedMachine, v.SelectedAssembly, v.SelectedTool)) PannelloDB->hide();
    // 7
    if (!v.SelectedAssembly.isEmpty() || !v.SelectedTool.isEmpty()) {
        // When loading fails an empty picture is set, so the one of the row selected before does
        // not stay in view.
        QPixmap picture;
        if (!LoadRecordPicture(TabellaUtensili.FieldByName(ToolListFields::FileImmagine).AsString(), picture))
            picture = QPixmap();
        ImmagineDB->setPicture(picture);
    }
    // 8
    enableAll({CmdCancella, CmdModifica, CmdInserisce}, false);
    // 9
    if (!v.SelectedMachine.isEmpty()) {
        enableAll({CmdCancella, CmdModifica}, true);
        // Active is tested first, so a closed table is not searched. A successful Locate makes the
        // machine's record current, and the two offsets are read from it.
        if (TabellaMacchina.Active() && TabellaMacchina.Locate(MachineFields::Macchina, v.SelectedMachine)) {
            VisMacchina->setCaption(v.SelectedMachine);
            VisMacchinaT->setCaption(v.SelectedMachine);
            v.OffsetD = TabellaMacchina.FieldByName(MachineFields::SpostaX).AsFloat();
            v.OffsetL = TabellaMacchina.FieldByName(MachineFields::SpostaY).AsFloat();
        } else {
            // No machine record: the caption returns to text 45 and the offsets to zero.
            // OpenZeroEdit accepts that caption, so a manual zero is possible in this state.
            VisMacchina->setCaption(v.MessageTexts[45]);
            VisMacchinaT->setCaption(v.MessageTexts[45]);
            v.OffsetD = v.OffsetL = 0;
        }
    }
    // 10, 11
    if (v.SelectedTool.isEmpty() || v.SelectedTool == v.SelectedAssembly) enableAll({CmdInserisce, CmdCancella}, true);
    // A list widget paints its rows in the viewport, so that is what has to be redrawn.
    ListaTabella->viewport()->update();
}

void TFormMain::ListaTabellaDblClick()
{
    const TVariabili &v = Variabili;
    PannelloDB->hide();
    enableAll({CmdCancella, CmdModifica, CmdInvioCnc, CmdPrint}, false);
    // The selection is taken from the rows as they stand, then used to rebuild the tree with that
    // machine and assembly.
    DecodeListSelection();
    if (!v.SelectedMachine.isEmpty() && !v.SelectedAssembly.isEmpty() && v.SelectedTool.isEmpty())
        enableAll({CmdInvioCnc, CmdPrint}, true);
    // With neither a machine nor an assembly chosen the tree stays as it is.
    if (!v.SelectedMachine.isEmpty() || !v.SelectedAssembly.isEmpty())
        BuildToolTree(v.SelectedMachine, v.SelectedAssembly);
    ListaTabella->viewport()->update();
}

void TFormMain::ListaTabellaDrawItem(QPainter &Canvas, int Index, const QRect &Rect, bool)
{
    const QListWidgetItem *item = ListaTabella->item(Index);
    // An index without a row gives null, and there is nothing to draw.
    if (!item) return;
    const QPixmap &picture = ToolItemPicture(ListaTabellaBox->ItemKind(Index));
    Canvas.drawPixmap(Rect.left(), Rect.top() + 4, picture);
    // The text starts 2 pixels after the picture, whatever the width of that picture is.
    const QRect text(Rect.left() + picture.width() + 2, Rect.top() + 2, Rect.width(), Rect.height());
    Canvas.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item->text());
}

void TFormMain::ListaTabellaDragOver(QObject *, bool &Accept)
{
    // The mark that a drag really passed over the list; ListaTabellaEndDrag does nothing without
    // it.
    ListDragging = true;
    Accept = true;
}

void TFormMain::ListaTabellaEndDrag(QObject *)
{
    const TVariabili &v = Variabili;
    // Only a tool row can be dragged to change it. A row whose tool name equals its assembly name
    // stands for the assembly and is left out.
    if (v.SelectedMachine.isEmpty() || v.SelectedTool.isEmpty() || v.SelectedTool == v.SelectedAssembly ||
        !ListDragging)
        return;
    // Makes the dragged tool's record the current one before the change is started.
    LocateToolRecord(v.SelectedMachine, v.SelectedAssembly, v.SelectedTool);
    CmdModificaClick();
    ListDragging = false;
}
