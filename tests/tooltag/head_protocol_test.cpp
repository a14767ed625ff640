// The head protocol against the simulated head: telegram bytes, the three operations and the
// head's faults.
#include "TagProtocol.h"
#include "forms/DialogService.h"
#include "peers/PseudoTerminal.h"
#include "peers/SimHead.h"
#include "ShortPauses.h"

#include <gtest/gtest.h>

using namespace tooltag;
using peers::SimHead;

namespace {

// Appends the block check: the XOR of the bytes given, so the caller decides what it covers. For
// 02 'Z' 'E' 'N' 'K' the running value goes 02, 58, 1D, 53, 18, and 18 is appended. It is worked
// out here apart from AppendBcc, so the two can be held against each other.
QByteArray withCheck(const QByteArray &bytes)
{
    char x = 0;
    for (char c : bytes) x ^= c;
    return bytes + x;
}

// The STX goes in front before the check is taken, so it is part of the XOR. Adding it afterwards
// would give a check that differs by 02.
QByteArray dataTelegram(const QByteArray &data) { return withCheck('\x02' + data); }

// What one read sends: the command for 127 characters from address 1 with its check 2a, then a
// lone STX that carries no check. A write begins with the same two telegrams, so the tests count
// fields from index 2.
const QByteArray ReadTelegrams[] = {"L0000010001271R\x2a", "\x02"};

// Members are built from top to bottom and depend on that order: the table needs the path of the
// head, and the tag is made from the port. They go in reverse, so the tag is gone before the port
// and the port before the simulated head.
class HeadProtocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The number has to be the one in the port table, where 7 leads to the simulated head. If
        // the port does not open, the fatal assertion ends the test before its body runs.
        port.SetComPortNo(7);
        port.SetBaudRate(9600);
        port.SetHandshake(serial::Handshake::RtsCts);
        ASSERT_TRUE(port.SetActive(true)) << port.LastError().toStdString();
    }
    QStringList messages() const { return d.script.texts(); }
    // Gives the telegrams from index first onwards, so a test can skip those of an earlier
    // operation. An index at or past the end gives an empty list instead of an iterator beyond it.
    // The list is fetched once because both iterators must belong to the same container.
    std::vector<QByteArray> telegramsFrom(std::size_t first) const
    {
        const auto all = head.telegrams();
        return first < all.size() ? std::vector<QByteArray>(all.begin() + long(first), all.end())
                                  : std::vector<QByteArray>{};
    }

    ShortPauses pauses;
    SimHead head;
    peers::PortTableFile table{{{7, head.slavePath(), QStringLiteral("Balluff USB")}}};
    serial::Port port;
    TagHead tag{port};
    forms::ScopedDialogs d;
};

} // namespace

TEST(BlockCheck, CommandsOfTheLayoutEndInTheirCheckAndNothingElse)
{
    // The telegram is kept without its check, and the check stands beside it as a number. For
    // Type, 'P' (50) XOR the thirteen digits (39) XOR 'R' (52) gives 3b.
    struct Case { TagField field; const char *telegram; unsigned char check; };
    const Case cases[] = {
        {TagMemory::Type, "P0000010000181R", 0x3b},    {TagMemory::Serial, "P0000190000041R", 0x3f},
        {TagMemory::Posi, "P0000230000041R", 0x36},    {TagMemory::Size, "P0000270000011R", 0x37},
        {TagMemory::Vita, "P0000280000041R", 0x3d},    {TagMemory::VitaTot, "P0000320000041R", 0x36},
        {TagMemory::VitaUsa, "P0000360000041R", 0x32}, {TagMemory::Wear, "P0000400000061R", 0x31},
        {TagMemory::Speed, "P0000460000061R", 0x37},   {TagMemory::Feed, "P0000520000061R", 0x32},
        {TagMemory::Power, "P0000580000061R", 0x38},   {TagMemory::Ute1L, "P0000640000101R", 0x30},
        {TagMemory::Ute1R, "P0000740000101R", 0x31},   {TagMemory::Ute2L, "P0000840000101R", 0x3e},
        {TagMemory::Ute2R, "P0000940000101R", 0x3f},   {TagMemory::Ute3L, "P0001040000101R", 0x37},
        {TagMemory::Ute3R, "P0001140000101R", 0x36},   {TagMemory::Whole, "P0000000001301R", 0x31},
        {TagMemory::FormatMark, "P0001240000041R", 0x30},
    };
    for (const Case &c : cases) {
        // After the letter come six digits of address and six of length: Serial, four characters
        // at 19, gives 000019 and 000004. The closing 1R is the same for each field.
        const QString t = AppendBcc("P" + BlockDigits(c.field) + "1R");
        EXPECT_EQ(LowBytes(t), QByteArray(c.telegram) + char(c.check)) << c.telegram;
    }
    EXPECT_EQ(LowBytes(AppendBcc("L0000010001271R")), QByteArray("L0000010001271R\x2a"));
    // The data check covers the STX; characters count by their low byte.
    EXPECT_EQ(LowBytes(AppendBcc(QString(QChar(0x02)) + "ZENK")), QByteArray("\x02ZENK\x18"));
    // The euro sign U+20AC has the low byte AC. With one character the check equals that byte, so
    // AC appears twice.
    EXPECT_EQ(LowBytes(AppendBcc(QString(QChar(0x20AC)))), QByteArray("\xac\xac"));
}

TEST(FieldText, RightAlignedAndNeverLongerThanTheField)
{
    EXPECT_EQ(FieldData("12", 4), "  12");
    EXPECT_EQ(FieldData("", 4), "    ");
    EXPECT_EQ(FieldData("1234", 4), "1234");
    // A text that is too long keeps its beginning: 123456 in a field of four becomes 1234, not
    // 3456.
    EXPECT_EQ(FieldData("123456", 4), "1234");
    // The mark lies at address 124, far beyond ten characters. A buffer that does not reach a
    // field gives an empty text, so a truncated reply cannot be taken for a formatted tag.
    EXPECT_EQ(FieldFromBuffer(QString(10, 'x'), TagMemory::FormatMark), QString());
    EXPECT_FALSE(IsFormatted(QString(100, ' ')));
}

TEST_F(HeadProtocol, FormatThenReadGivesBlanksAndTheMark)
{
    head.setUnformatted();
    d.script.answer(forms::MsgResult::Yes);
    ASSERT_TRUE(tag.FormatOperation());
    // The 130 blanks cover addresses 0 to 129 and with them the place of the mark at 124. The mark
    // therefore has to follow as a second write; in the other order the blanks would wipe it out.
    const std::vector<QByteArray> expected = {"P0000000001301R\x31", dataTelegram(QByteArray(130, ' ')),
                                              "P0001240000041R\x30", QByteArray("\x02ZENK\x18")};
    EXPECT_EQ(head.telegrams(), expected);
    EXPECT_EQ(messages(), QStringList({TagTexts::FormatQuestion, TagTexts::FormatDone}));
    EXPECT_EQ(d.script.asked[0].icon, forms::MsgIcon::Question);
    // Each write asks for two pauses, one after the other. The whole block takes 100 and 1000 ms,
    // the four characters of the mark 100 and 200.
    EXPECT_EQ(pauses.asked, (std::vector<int>{100, 1000, 100, 200}));

    pauses.asked.clear();
    ASSERT_TRUE(tag.ReadOperation());
    EXPECT_EQ(pauses.asked, (std::vector<int>{300, 500}));
    // The read starts at address 1, so a field at address n is found at index n - 1 of the buffer:
    // the mark at 124 follows 123 blanks.
    EXPECT_EQ(tag.TagBuffer, QString(123, ' ') + "ZENK");
    EXPECT_EQ(telegramsFrom(4), std::vector<QByteArray>(std::begin(ReadTelegrams), std::end(ReadTelegrams)));
    EXPECT_EQ(messages().last(), TagTexts::ReadDone);
}

TEST_F(HeadProtocol, FormatNotConfirmedSendsNothing)
{
    d.script.answer(forms::MsgResult::No);
    EXPECT_FALSE(tag.FormatOperation());
    // Waiting a while for a first telegram, rather than looking at once, also catches one that
    // would be sent late.
    EXPECT_FALSE(head.waitForTelegrams(1, 300));
}

TEST_F(HeadProtocol, WriteOfEveryFieldInLayoutOrder)
{
    // These fields lie end to end from address 1 up to the mark at 124, for example Type 1 to 18
    // and Serial from 19. A single character too many in one of them would show in its neighbour
    // when the whole memory is compared.
    const std::vector<TagField> fields = {
        TagMemory::Type,  TagMemory::Serial, TagMemory::Posi,  TagMemory::Size,  TagMemory::Vita,  TagMemory::VitaTot,
        TagMemory::VitaUsa, TagMemory::Wear, TagMemory::Speed, TagMemory::Feed,  TagMemory::Power, TagMemory::Ute1L,
        TagMemory::Ute1R, TagMemory::Ute2L,  TagMemory::Ute2R, TagMemory::Ute3L, TagMemory::Ute3R};
    std::vector<TagHead::FieldWrite> writes;
    for (std::size_t i = 0; i < fields.size(); ++i) writes.push_back({fields[i], QString::number(i + 1)});
    ASSERT_TRUE(tag.WriteOperation(writes));
    EXPECT_EQ(messages(), QStringList({TagTexts::WriteDone}));

    // The expectation opens with the two read telegrams, because a write reads the tag before it
    // sends the first field. Then each field adds a command and its data, 2 + 17 * 2 = 36
    // telegrams in all.
    std::vector<QByteArray> expected(std::begin(ReadTelegrams), std::end(ReadTelegrams));
    QByteArray memory(130, ' ');
    memory.replace(124, 4, "ZENK");
    for (const auto &w : writes) {
        expected.push_back(withCheck("P" + BlockDigits(w.field).toLatin1() + "1R"));
        const QByteArray data = w.text.toLatin1().rightJustified(w.field.length, ' ');
        expected.push_back(dataTelegram(data));
        memory.replace(w.field.address, w.field.length, data);
    }
    EXPECT_EQ(head.telegrams(), expected);
    EXPECT_EQ(head.memory(), memory);
    // Ute1L is the twelfth field, so it got the text 12, right-aligned in its ten characters.
    EXPECT_EQ(head.field(64, 10), "        12");
    std::vector<int> expectedPauses = {300, 500};
    for (std::size_t i = 0; i < writes.size(); ++i) expectedPauses.insert(expectedPauses.end(), {100, 200});
    EXPECT_EQ(pauses.asked, expectedPauses);
}

TEST_F(HeadProtocol, WriteStopsAtTheFirstFailedField)
{
    head.setFault(SimHead::Fault::Nak, 2 + 4);   // the read, then two fields
    const std::vector<TagHead::FieldWrite> writes = {
        {TagMemory::Type, "DRILL"}, {TagMemory::Serial, "12"}, {TagMemory::Posi, "7"}, {TagMemory::Vita, "9"}};
    EXPECT_FALSE(tag.WriteOperation(writes));
    EXPECT_EQ(messages(), QStringList({TagTexts::WriteFailed}));
    EXPECT_EQ(d.script.asked[0].icon, forms::MsgIcon::Error);
    EXPECT_EQ(head.field(1, 18), QByteArray("DRILL").rightJustified(18, ' '));
    EXPECT_EQ(head.field(19, 4), "  12");
    EXPECT_EQ(head.field(23, 4), "    ");
    // Two telegrams for the read, two each for Type and Serial, and the refused command for Posi
    // make seven. Nothing follows for Vita. The fields already written stay on the tag, as there
    // is no way back to the earlier content.
    EXPECT_EQ(head.telegrams().size(), 7u);
}

TEST_F(HeadProtocol, WriteWithNoFieldStillReadsAndReportsSuccess)
{
    EXPECT_TRUE(tag.WriteOperation({}));
    // The read takes place even without a field, so success here still says that a formatted tag
    // answered.
    EXPECT_EQ(head.telegrams().size(), 2u);
    EXPECT_EQ(messages(), QStringList({TagTexts::WriteDone}));
}

TEST_F(HeadProtocol, TooLongTextNeverReachesTheNextField)
{
    const QString text = "ABCDEFGHIJKLMNOPQRSTUVWXY";   // 25 characters for 18
    ASSERT_TRUE(tag.WriteOperation({{TagMemory::Type, text}}));
    // Index 3 is the data of the first field: 0 and 1 are the read, 2 is the command. The text
    // ends at R, the eighteenth letter.
    EXPECT_EQ(head.telegrams().at(3), dataTelegram("ABCDEFGHIJKLMNOPQR"));
    EXPECT_EQ(head.field(1, 18), "ABCDEFGHIJKLMNOPQR");
    EXPECT_EQ(head.field(19, 4), "    ");
}

TEST_F(HeadProtocol, UnformattedTagIsNeitherReadNorWritten)
{
    head.setUnformatted();
    EXPECT_FALSE(tag.ReadOperation());
    EXPECT_FALSE(tag.WriteOperation({{TagMemory::Type, "X"}}));
    EXPECT_EQ(messages(), QStringList({TagTexts::ReadUnformatted, TagTexts::WriteUnformatted}));
    // Two telegrams for each operation: the write gives up after its read, before any field
    // command. Both operations have their own message for the same state of the tag.
    EXPECT_EQ(head.telegrams().size(), 4u);
    EXPECT_EQ(head.memory(), QByteArray(130, '\0'));
}

TEST_F(HeadProtocol, HighBytesTakePartInTheCheckAsTheyCame)
{
    QByteArray m(130, ' ');
    m.replace(124, 4, "ZENK");
    m[1] = char(0xE9);
    // The byte 80 becomes the euro sign U+20AC in the text, whose low byte is AC. A check taken
    // over the decoded text would differ from the one the head sent, so it has to be taken over
    // the raw bytes.
    m[2] = char(0x80);
    head.setMemory(m);
    ASSERT_TRUE(tag.ReadOperation());
    EXPECT_EQ(tag.TagBuffer.left(2), QString::fromUtf8("\xc3\xa9\xe2\x82\xac"));   // é €
    EXPECT_EQ(tag.TagBuffer.size(), 127);
}

// Each fault of the head: the message it gives and a tag left as it was.
TEST(HeadFaults, EveryFaultGivesItsMessageAndLeavesTheTag)
{
    struct Case {
        SimHead::Fault fault;
        int after;          // good telegrams before the fault
        enum { Read, Write, Format } operation;   // Write: one field
        bool result;
        QStringList messages;
    };
    using F = SimHead::Fault;
    constexpr auto R = Case::Read, W = Case::Write, Fm = Case::Format;
    ShortPauses pauses;
    // For a write, 0 puts the fault into the read that comes first, 2 into the command of the
    // field and 3 into its data. A silent head during that read gives no message at all, while a
    // bad check gives its own message in place of WriteFailed.
    const Case cases[] = {
        {F::Silent, 0, R, false, {}},
        {F::Nak, 0, R, false, {}},
        {F::WrongFirstByte, 0, R, false, {}},
        {F::LateReply, 0, R, false, {}},
        {F::Silent, 1, R, false, {}},
        {F::BadBlockCheck, 0, R, false, {TagTexts::BadBlockCheck}},
        {F::ShortReply, 0, R, false, {TagTexts::ReadUnformatted}},
        {F::SurplusData, 0, R, true, {TagTexts::ReadDone}},
        {F::Silent, 2, W, false, {TagTexts::WriteFailed}},
        {F::Nak, 2, W, false, {TagTexts::WriteFailed}},
        {F::WrongFirstByte, 2, W, false, {TagTexts::WriteFailed}},
        {F::LateReply, 2, W, false, {TagTexts::WriteFailed}},
        {F::Nak, 3, W, false, {TagTexts::WriteFailed}},
        {F::Silent, 3, W, false, {TagTexts::WriteFailed}},
        {F::Silent, 0, W, false, {}},
        {F::BadBlockCheck, 0, W, false, {TagTexts::BadBlockCheck}},
        {F::Silent, 0, Fm, false, {TagTexts::FormatQuestion, TagTexts::WriteFailed}},
        {F::Nak, 1, Fm, false, {TagTexts::FormatQuestion, TagTexts::WriteFailed}},
        {F::WrongFirstByte, 0, Fm, false, {TagTexts::FormatQuestion, TagTexts::WriteFailed}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n++);
        // Each case has its own head, port and dialog script, so neither a fault nor an answer is
        // carried over into the next one.
        SimHead h;
        peers::PortTableFile t{{{8, h.slavePath(), QStringLiteral("Balluff USB")}}};
        serial::Port p;
        p.SetComPortNo(8);
        p.SetBaudRate(9600);
        ASSERT_TRUE(p.SetActive(true));
        TagHead th(p);
        forms::ScopedDialogs sd;
        const QByteArray before = h.memory();
        h.setFault(c.fault, c.after);
        // Formatting alone asks a question first. Without the Yes it would stop before the first
        // telegram and never meet the fault.
        if (c.operation == Case::Format) sd.script.answer(forms::MsgResult::Yes);
        const bool ok = c.operation == Case::Write    ? th.WriteOperation({{TagMemory::Type, "MILL"}})
                        : c.operation == Case::Format ? th.FormatOperation()
                                                      : th.ReadOperation();
        EXPECT_EQ(ok, c.result);
        EXPECT_EQ(sd.script.texts(), c.messages);
        EXPECT_EQ(h.memory(), before);
        if (c.fault == F::SurplusData) {
            // The surplus characters stay in the buffer, 130 instead of 127. They come after the
            // mark, so the fields keep their places and the mark is still found.
            EXPECT_EQ(th.TagBuffer.size(), 130);
            EXPECT_EQ(FieldFromBuffer(th.TagBuffer, TagMemory::FormatMark), "ZENK");
        }
    }
}
