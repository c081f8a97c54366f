/*
 * Tests the item model that shows a query's rows in Qt views. Opening the query must reset the
 * model and fill it, closing must empty it, and an edit through the model must land in the query's
 * local cache without a statement being sent. One query and one model go through these stages in
 * order, so later checks build on earlier ones.
 */
#include "platform/db/QueryModel.h"

#include "FakeDriver.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

TEST(QueryModel, ShowsRowsFollowsTheQueryAndEditsTheCache)
{
    fake::Engine engine;
    Database database;
    database.setDriver(std::make_shared<fake::Driver>(&engine));
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.Params().Assign({QStringLiteral("PASSWORD=secret")});
    // The second VALOR is null, to see how an absent number is displayed.
    engine.results.insert(
        QStringLiteral("select"),
        fake::table({{QStringLiteral("SEL"), ColumnKind::Number},
                     {QStringLiteral("NOME"), ColumnKind::Text},
                     {QStringLiteral("VALOR"), ColumnKind::Number}},
                    {{0.0, QStringLiteral("a"), 1.5}, {0.0, QStringLiteral("b"), QVariant()}}));
    Query query;
    query.setDatabaseName(QStringLiteral("data_base"));
    query.SQL().Add(QStringLiteral("select"));
    query.declareField(QStringLiteral("NOME"), FieldType::String, QStringLiteral("Nome"));

    // Created while the query is closed, so it starts with no rows and has to learn of the opening
    // by itself.
    QueryModel model(&query);
    EXPECT_EQ(model.rowCount(), 0);
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });

    query.Open();
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("b"));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("1.5"));
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), QString());
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    // Without cached updates the query is read-only, and the model refuses the edit instead of
    // raising an error.
    EXPECT_FALSE(model.setData(model.index(0, 0), 1));

    query.Close();
    EXPECT_EQ(model.rowCount(), 0);
    query.setCachedUpdates(true);
    query.Open();
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    QList<int> changedRows;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &) { changedRows << from.row(); });
    EXPECT_TRUE(model.setData(model.index(1, 0), 1));
    EXPECT_EQ(changedRows, QList<int>{1});
    // Text that does not convert to the column's number type is refused, and the old 1.5 stays.
    EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("not a number")));
    EXPECT_EQ(model.data(model.index(0, 2), Qt::EditRole), QVariant(1.5));
    // Row 1 was edited through the model; moving the query's own cursor there shows that both work
    // on the same cache.
    query.Last();
    EXPECT_EQ(query.FieldByName(QStringLiteral("SEL")).AsInteger(), 1);
    // Two openings, two statements: the edit sent nothing.
    EXPECT_EQ(engine.log.size(), 2);
}

} // namespace
