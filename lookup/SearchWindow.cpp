/*
 * Builds the common body of a search dialog: toolbar, search panel, query with its model, menus
 * and shortcuts. Buttons and menu actions share the same click handlers; OK and Cancel set the
 * modal result, and a search goes to B_LocalizaClick, which a derived dialog can override. Enter
 * takes its own path through DoKeyPress, where the focused widget decides between searching and
 * accepting. For the search itself, conditionLine turns the panel's state into a WHERE line plus a
 * value, and bindValue hands that value to the query.
 */
#include "lookup/SearchWindow.h"

#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui_db/DBGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lookup {

SearchWindow::SearchWindow(QWidget *parent) : ui::Form(parent)
{
    setCaption(QStringLiteral("Pesquisa "));

    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(30);
    QPalette white = ToolBar1->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Button, Qt::white);
    ToolBar1->setPalette(white);
    // A child frame does not paint its own background by default, so without this the white
    // palette would not show.
    ToolBar1->setAutoFillBackground(true);

    // toolButton parents each button to ToolBar1, which must therefore exist by now.
    B_OK = toolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), IconOk);
    B_Cancela = toolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), IconCancel);
    B_Localiza = toolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), IconFind);
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // Only the button starts disabled. F3 and the menu entries reach the same handler by
    // themselves, so a search can start while the button is grey.
    B_Localiza->setEnabled(false);
    B_Tabela = toolButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), IconTable);
    B_Tabela->hide();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The chosen text itself, not its index, later goes to predicate, so these entries must not be
    // translated or decorated.
    ComboBox2->addItems(comparisons());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    // Radio buttons with the same parent exclude each other, so this makes upper case the starting
    // mode and the other two need no call.
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));

    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(QStringLiteral("Data_Base"));
    DataSource1 = new db::QueryModel(Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = new QAction(QStringLiteral("&Localizar"), this);
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    Pesquisar1->setShortcutContext(Qt::WindowShortcut);
    // Enter is handled by the key preview (it means OK or search depending on the focus); the
    // menus only show it.
    OK1 = new QAction(QStringLiteral("OK\tEnter"), this);
    OK1->setObjectName(QStringLiteral("OK1"));
    Cancela1 = new QAction(QStringLiteral("Cancela"), this);
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    Cancela1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu1->addAction(Pesquisar1);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(OK1);
    PopupMenu1->addAction(Cancela1);
    // Adding the actions to the window as well lets F3 and Escape work while the popup menu is
    // closed.
    addAction(Pesquisar1);
    addAction(Cancela1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // Text after the tab appears in the menu's shortcut column but registers no key.
    Localizar1 = new QAction(QStringLiteral("Localizar\tEnter"), this);
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    PopupMenu2->addAction(Localizar1);
    usePopup(Word_Search, PopupMenu2);

    ui::bind(B_OK, &QToolButton::clicked, this, &SearchWindow::B_OKClick);
    ui::bind(OK1, &QAction::triggered, this, &SearchWindow::B_OKClick);
    ui::bind(B_Cancela, &QToolButton::clicked, this, &SearchWindow::B_CancelaClick);
    ui::bind(Cancela1, &QAction::triggered, this, &SearchWindow::B_CancelaClick);
    ui::bind(B_Localiza, &QToolButton::clicked, this, &SearchWindow::B_LocalizaClick);
    ui::bind(Pesquisar1, &QAction::triggered, this, &SearchWindow::B_LocalizaClick);
    // After the search the focus moves to the grid, so a second Enter accepts the row instead of
    // searching again. gridWidget is asked at trigger time, when the derived dialog is complete
    // and its override answers.
    ui::bind(Localizar1, &QAction::triggered, this, std::function<void()>([this] {
                 B_LocalizaClick(Localizar1);
                 gridWidget()->setFocus();
             }));

    setKeyPreview(true);
}

SearchWindow::~SearchWindow() = default;

QToolButton *SearchWindow::toolButton(const QString &name, const QString &text, int which)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(icon(which));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    // Clicking a toolbar button leaves the focus in the text box or grid, which keeps the meaning
    // of Enter unchanged.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Sets the window's layout as well as making the grid, so it may run only once per window. A
// dialog that lays out a grid of its own does not need it.
ui::TDBGrid *SearchWindow::addResultGrid()
{
    auto *grid = new ui::TDBGrid(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setModel(DataSource1);
    grid->SetReadOnly(true);
    grid->SetShowTitles(true);
    grid->SetShowIndicator(true);
    grid->SetTitleBold(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    usePopup(grid, PopupMenu1);
    usePopup(this, PopupMenu1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    // The stretch factor gives spare height to the grid rather than to the two bars above it.
    layout->addWidget(grid, 1);
    return grid;
}

void SearchWindow::usePopup(QWidget *w, QMenu *menu)
{
    // With this policy Qt emits the signal instead of opening the widget's own menu, so the search
    // box shows PopupMenu2 rather than the standard editing menu.
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, menu,
            [w, menu](const QPoint &at) { menu->popup(w->mapToGlobal(at)); });
}

Predicate SearchWindow::Predicado(const QString &operador, const QString &valor) const
{
    return predicate(operador, valor);
}

CaseMode SearchWindow::caseMode() const
{
    if (RadioMaiuscula->isChecked())
        return CaseMode::Upper;
    if (RadioMinuscula->isChecked())
        return CaseMode::Lower;
    // Also the answer when no radio button is checked.
    return CaseMode::Identical;
}

QString SearchWindow::conditionLine(QString *boundValue) const
{
    // One mode serves both column and value, so the two sides stay comparable. Column NOME,
    // "Contendo", typed ana and upper case give WHERE UPPER("NOME") LIKE :VALOR, with %ANA% as the
    // bound value.
    const CaseMode mode = caseMode();
    const Predicate p = Predicado(ComboBox2->currentText(), caseValue(Word_Search->text(), mode));
    *boundValue = p.value;
    return QStringLiteral("WHERE ") + columnExpression(ComboBox1->currentText(), mode) + QLatin1Char(' ') +
           p.comparison;
}

void SearchWindow::bindValue(const QString &value)
{
    // The value is bound as a string whatever the column's type, and the statement must already
    // contain the parameter.
    Query->ParamByName(ValueParam).setAsString(value);
}

void SearchWindow::B_OKClick(QObject *)
{
    setModalResult(ui::mrOk);
}

void SearchWindow::B_CancelaClick(QObject *)
{
    setModalResult(ui::mrCancel);
}

bool SearchWindow::inSearchArea(QWidget *w) const
{
    // With no focused widget the pointer is null and the answer is false, so Enter then means OK.
    return w == Word_Search;
}

void SearchWindow::DoKeyPress(QChar &key)
{
    if (key != QChar(0x0D))
        return;
    QWidget *focus = QApplication::focusWidget();
    // Clearing the key before the trigger marks Enter as used in both branches.
    key = QChar(0);
    if (inSearchArea(focus)) {
        // Going through the action rather than the handler also brings the focus change bound to
        // Localizar1.
        Localizar1->trigger();
        return;
    }
    OK1->trigger();
}

QIcon SearchWindow::icon(int which)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
    case IconOk:
        p.setPen(QPen(QColor(0, 128, 0), 2.5));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    case IconCancel:
        p.setPen(QPen(QColor(192, 0, 0), 2.5));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case IconFind:
        p.setPen(QPen(QColor(0, 0, 128), 2));
        p.drawEllipse(QRectF(2.5, 2.5, 8, 8));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        break;
    case IconTable:
        p.setPen(QPen(Qt::darkGray, 1));
        p.drawRect(2, 3, 12, 10);
        p.drawLine(2, 6, 14, 6);
        p.drawLine(7, 3, 7, 13);
        break;
    case IconSelectAll:
    case IconClearAll:
    case IconInvert:
        // Three icons share this drawing: select all ticks both boxes, clear all ticks none, and
        // invert ticks only the left one and adds an arrow below.
        for (int i = 0; i < 2; ++i) {
            const QRectF box(1.5 + i * 7, 4.5, 6, 6);
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);
            p.drawRect(box);
            const bool ticked = which == IconSelectAll || (which == IconInvert && i == 0);
            if (ticked) {
                p.setPen(QPen(QColor(0, 128, 0), 1.5));
                p.drawPolyline(QPolygonF({box.topLeft() + QPointF(1, 3), box.topLeft() + QPointF(2.5, 4.5),
                                          box.topLeft() + QPointF(5, 1)}));
            }
        }
        if (which == IconInvert) {
            p.setPen(QPen(QColor(0, 0, 160), 1));
            p.drawLine(QPointF(3, 13.5), QPointF(13, 13.5));
            p.drawLine(QPointF(11, 12), QPointF(13, 13.5));
        }
        break;
    }
    // A value without a case above yields a fully transparent icon.
    return QIcon(pm);
}

} // namespace lookup
