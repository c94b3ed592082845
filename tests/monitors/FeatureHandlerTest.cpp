/*
 * Tests FeatureHandler with a fake window that supplies a two-column QTreeWidget and records every
 * icon key asked for. Event builds the variant array (kind, optional name, optional type code)
 * that ProcessEvent receives along with an event id. Kind 0 adds or replaces a row, kind 1 removes
 * one, and certain id and kind pairs clear the whole list. Rows are keyed by trimmed upper-case
 * name, with the newest at the top.
 */
#include "monitors/ui/FeatureHandler.h"

#include "services/StringRes.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace korvel;

namespace {

class FakeFeatureWindow : public FeatureListWindow
{
public:
    QTreeWidget *FeatureList() override { return &list; }
    // Returns an empty icon and only records the key, in request order.
    QIcon FeatureIcon(const QString &iconKey) override
    {
        requestedIcons << iconKey;
        return {};
    }
    QTreeWidget list;
    QStringList requestedIcons;
};

// Name and type are appended only when given, so a removal event has two elements.
Variant Event(int16_t kind, const char *name = nullptr, std::optional<int16_t> type = {})
{
    VariantArray data {Variant(kind)};
    if (name)
        data.emplace_back(name);
    if (type)
        data.emplace_back(type.value());
    return Variant(std::move(data));
}

class FeatureHandlerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);
        window.list.setColumnCount(2);
        // Each test starts with the handler bound to the empty two-column list.
        ASSERT_TRUE(handler.Initialize(&window));
    }
    void TearDown() override { SetProgramFolder(""); }

    QTreeWidgetItem *Row(int i) { return window.list.topLevelItem(i); }
    int Rows() { return window.list.topLevelItemCount(); }

    FakeFeatureWindow window;
    FeatureHandler handler;
};

} // namespace

TEST_F(FeatureHandlerTest, AddedRowIsTrimmedUpperCaseAtTheTop)
{
    // The name is trimmed and upper-cased. The key role holds "F" plus that name, and the icon and
    // type text come from the type code.
    handler.ProcessEvent(5, Event(0, "  cir1 ", 4));
    handler.ProcessEvent(5, Event(0, "  pnt7  ", 1));
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Row(0)->text(0), "PNT7");
    EXPECT_EQ(Row(0)->data(0, FeatureHandler::kKeyRole).toString(), "FPNT7");
    EXPECT_EQ(Row(0)->data(0, FeatureHandler::kIconKeyRole).toString(), "point");
    EXPECT_EQ(Row(0)->text(1), QString::fromStdString(GetResString(40037)));
    EXPECT_EQ(Row(0)->text(1), "Point");
    EXPECT_EQ(Row(1)->text(0), "CIR1");
    EXPECT_EQ(window.requestedIcons, (QStringList {"circle", "point"}));
}

// A name that matches after trimming and upper-casing replaces the old row, so the count stays 2,
// and moves it to the top with the new type's "line" icon.
TEST_F(FeatureHandlerTest, SameNameReplacesTheRowAndMovesItToTheTop)
{
    handler.ProcessEvent(5, Event(0, "pnt1", 1));
    handler.ProcessEvent(5, Event(0, "pln2", 2));
    handler.ProcessEvent(5, Event(0, " PNT1", 3));
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Row(0)->text(0), "PNT1");
    EXPECT_EQ(Row(0)->data(0, FeatureHandler::kIconKeyRole).toString(), "line");
    EXPECT_EQ(Row(1)->text(0), "PLN2");
}

TEST_F(FeatureHandlerTest, AddingSwitchesSortingOff)
{
    // Once rows are added, sorting is off and the newest row stays first: "A" comes before "Z",
    // not in sorted order.
    window.list.setSortingEnabled(true);
    window.list.sortByColumn(0, Qt::AscendingOrder);
    handler.AddFeature("b", 1);
    handler.AddFeature("z", 1);
    handler.AddFeature("a", 1);
    EXPECT_FALSE(window.list.isSortingEnabled());
    EXPECT_EQ(Row(0)->text(0), "A");
    EXPECT_EQ(Row(1)->text(0), "Z");
}

TEST_F(FeatureHandlerTest, TypeCodesGiveIconsAndNames)
{
    struct TypeRow
    {
        int16_t type;
        const char *icon;
        int32_t text;
    };
    // Unlisted codes such as 29 and 35 fall back to the same icon and text as −1.
    const TypeRow rows[]
        = {{-1, "blank", 40035},    {0, "blank", 40036},     {1, "point", 40037},
           {2, "plane", 40038},     {3, "line", 40039},      {6, "circle", 40042},
           {7, "sphere", 40043},    {12, "cylinder", 40048}, {13, "cone", 40049},
           {18, "ellipse", 40054},  {19, "distance", 40055}, {20, "web", 40056},
           {21, "slot", 40132},     {22, "slot", 40057},     {23, "cparlnfo", 40133},
           {25, "cparlnfi", 40135}, {26, "cparlnro", 40136}, {28, "cparlnri", 40138},
           {29, "blank", 40035},    {35, "blank", 40035}};
    for (const TypeRow &row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(FeatureHandler::IconKey(row.type), row.icon);
        EXPECT_EQ(FeatureHandler::TypeNameId(row.type), row.text);
    }
    handler.ProcessEvent(5, Event(0, "x", 35));
    EXPECT_EQ(Row(0)->data(0, FeatureHandler::kIconKeyRole).toString(), "blank");
    EXPECT_EQ(Row(0)->text(1), QString::fromStdString(GetResString(40035)));
}

TEST_F(FeatureHandlerTest, RemovalInAnyCaseAndMissingRowsIgnored)
{
    // Removal matches the trimmed name in any case, and a name that is not in the list is ignored.
    handler.ProcessEvent(5, Event(0, "Cyl3", 10));
    handler.ProcessEvent(5, Event(0, "Pnt1", 1));
    handler.ProcessEvent(5, Event(1, " cYL3 "));
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Row(0)->text(0), "PNT1");
    handler.ProcessEvent(5, Event(1, "nothing"));
    EXPECT_EQ(Rows(), 1);
}

TEST_F(FeatureHandlerTest, ClearingEvents)
{
    struct EventRow
    {
        int16_t id;
        int16_t kind;
        bool clears;
    };
    // Only (1, 3), (2, 0) and (5, 2) clear the list. Removal events under ids 2 and 17 leave both
    // rows, so here removal happens only under id 5.
    const EventRow rows[] = {{1, 3, true}, {1, 0, false}, {2, 0, true},   {2, 1, false},
                             {5, 2, true}, {5, 3, false}, {17, 1, false}, {9, 0, false}};
    for (const EventRow &row : rows) {
        SCOPED_TRACE(testing::Message() << row.id << "/" << row.kind);
        handler.RemoveAllFeatures();
        handler.AddFeature("a", 1);
        handler.AddFeature("b", 2);
        handler.ProcessEvent(row.id, Event(row.kind, "a", 1));
        EXPECT_EQ(Rows(), row.clears ? 0 : 2);
    }
}

TEST_F(FeatureHandlerTest, WithoutAWindowNothingHappens)
{
    // After Terminate the handler has no window, so an add event creates no row.
    handler.Terminate();
    handler.ProcessEvent(5, Event(0, "a", 1));
    EXPECT_EQ(Rows(), 0);
}
