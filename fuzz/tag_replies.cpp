// The read/write head's replies and the tag's memory: the head's port on a pseudo-terminal,
// and at every pause of the telegram exchanges the next chunk of the input arrives from the
// head's side. The read, write and format operations run over those replies; a read tag fills
// the fields, which the residual life and the next write then take.
#include "FuzzSupport.h"

#include "forms/DialogService.h"
#include "forms/TextFile.h"
#include "TagFields.h"
#include "TagProtocol.h"

namespace {

struct PauseHookReset {
    ~PauseHookReset() { tooltag::SetPauseHook(nullptr); }
};

QString text(fuzz::Reader &in) { return forms::fromAnsi(in.chunk()); }

} // namespace

STATION_FUZZ_TARGET(tag_replies)
{
    static fuzz::PtyPeer peer;
    fuzz::Reader in(data, size);
    forms::ScopedDialogs dialogs;
    PauseHookReset reset;
    tooltag::SetPauseHook([&](int) { peer.feed(in.chunk()); });
    tooltag::TagHead head(peer.port());

    tooltag::ToolData fields;
    fields.Type = text(in);
    fields.Serial = text(in);
    fields.Vita = text(in);
    fields.UteL[0] = text(in);
    fields.UteR[1] = text(in);
    for (int steps = in.byte() % 6; steps > 0 && !in.empty(); --steps) {
        const std::uint8_t what = in.byte();
        switch (what % 3) {
        case 0:
            if (head.ReadOperation()) tooltag::FillFromTag(head.TagBuffer, fields);
            tooltag::FieldFromBuffer(head.TagBuffer, tooltag::TagMemory::Whole);
            tooltag::ResidualLife(fields.VitaTot, fields.VitaUsa);
            break;
        case 1: {
            tooltag::WriteSwitches on;
            on.CheckTipo = what & 8;
            on.CheckVita = what & 16;
            on.CheckLimite = what & 32;
            on.CheckSpeed = on.CheckFeed = on.CheckPower = what & 64;
            on.RadioCor = {bool(what & 128), !(what & 128), false};
            on.OkR = {true, bool(what & 4), false};
            head.WriteOperation(tooltag::FieldsToWrite(fields, on));
            break;
        }
        default:
            dialogs.script.answer(forms::MsgResult::Yes);
            head.FormatOperation();
            break;
        }
    }
    peer.drain();
    return 0;
}
