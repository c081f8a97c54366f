// The lookup dialogs of a library loaded with dlopen, as a host loads it: created at load, in
// their order, as hidden windows; gone after LibExit.
#include "../e2e/HostFixture.h"

#include <QApplication>
#include <QWidget>

namespace {

QWidget *window(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

TEST_F(HostFixture, LookupDialogsLiveFromTheFirstExportCallToLibExit)
{
    const QStringList names{QStringLiteral("F_PesquisaGlobal"), QStringLiteral("F_PesquisaGlobal2"),
                            QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("F_PesquisaGlobal5Report")};
    for (const QString &name : names)
        EXPECT_EQ(window(name), nullptr) << name.toStdString();
    auto library = load();
    library->DBSync(session->handle());
    QList<int> positions;
    for (const QString &name : names) {
        QWidget *w = window(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        EXPECT_FALSE(w->isVisible()) << name.toStdString();
        EXPECT_EQ(w->windowTitle(), "Pesquisa ");
        ASSERT_NE(w->parent(), nullptr);
        positions << int(w->parent()->children().indexOf(w));
    }
    // Created in this order by the application object.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << positions.size();
    library->LibExit();
    QApplication::processEvents();
    for (const QString &name : names)
        EXPECT_EQ(window(name), nullptr) << name.toStdString();
}

} // namespace
