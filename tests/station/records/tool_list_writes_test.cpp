// The tool list's writes of the edit panel's save, on a real TabLista file: what the panel's
// tests cannot make happen, a record whose values do not come or do not fit the fields.
#include "forms/DialogService.h"
#include "OtherProgram.h"
#include "records/StationDatabases.h"
#include "records/ToolListWrites.h"
#include "station/StationTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using stationtest::WorkFolder;

namespace {

class Writes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(stationtest::ExecSql(work.file(ToolListFile),
                                         "INSERT INTO TabLista (Macchina, Assieme, Utensile, Commento, QuotaX) VALUES"
                                         " ('M1','A1','0','first',1), ('M1','A1','A1','own',2), ('M1','A1','T1','t',3)"));
        ASSERT_TRUE(dbs.Open(work.path()));
    }
    // Every row of the file as Macchina/Assieme/Utensile/Commento/QuotaX, in ID order.
    QStringList fileRows() const
    {
        return testfaults::OtherProgram(work.file(ToolListFile))
            .rows("SELECT Macchina || '/' || Assieme || '/' || Utensile || '/' || Commento || '/' || QuotaX"
                  " FROM TabLista ORDER BY ID");
    }

    WorkFolder work;
    forms::ScopedDialogs dialogs;
    StationDatabases dbs;
};

const QStringList StartRows = {"M1/A1/0/first/1", "M1/A1/A1/own/2", "M1/A1/T1/t/3"};

TEST_F(Writes, AnAssemblyRenameWhoseRecordDoesNotComeWritesNoRow)
{
    ToolListWrites writes(dbs.TabellaUtensili);
    int asked = 0;
    // Tool "0" sorts before the assembly's record and is renamed first; then the values fail.
    const auto noValues = [&](ToolRecordValues &) { return ++asked, false; };
    EXPECT_EQ(writes.RenameAssembly("M1", "A1", "A5", noValues), ToolListWrites::Outcome::Refused);
    EXPECT_EQ(asked, 1) << "asked for the assembly's own record only";
    EXPECT_EQ(fileRows(), StartRows);
    dataset::Table &t = dbs.TabellaUtensili;
    EXPECT_FALSE(t.Locate("Assieme", QString("A5"))) << "the table reads the file again";
    EXPECT_EQ(t.RecordCount(), 3);
    EXPECT_FALSE(t.GetConnection()->InTransaction());
}

TEST_F(Writes, AValueAFieldRefusesLeavesTheRowWhole)
{
    ToolListWrites writes(dbs.TabellaUtensili);
    const auto values = [](ToolRecordValues &r) {
        r = {"M1", "T1", "", "changed", "", std::numeric_limits<double>::infinity(), 0, 1};
        return true;
    };
    EXPECT_EQ(writes.Replace("M1", "A1", "T1", values, "p.bmp"), ToolListWrites::Outcome::Refused);
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_TRUE(dialogs.script.asked[0].text.contains("not finite"));
    EXPECT_EQ(fileRows(), StartRows);
    EXPECT_EQ(dbs.TabellaUtensili.GetState(), dataset::State::Browse);
}

} // namespace
