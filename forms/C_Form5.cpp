/*
 * Gives the base windows a white tool-bar strip and the keyboard rules they share. TF_Global_Form5
 * builds the strip and a client area at a fixed size; TF_Single_Form5 adds the exit button with
 * its menu action and lifts the size limit. Enter goes through enterRule, which steps a grid's
 * column, leaves the key to a multi-line text, or tells the caller to move the focus. Esc arrives
 * as a window short-cut, and an application-wide event filter keeps cell editors from taking it
 * first. A second filter keeps tool-bar buttons out of the focus order.
 */
#include "forms/C_Form5.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui_db/DBGrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parts overlap by one row: 5 + 30 + 3 is 38 in a strip of 37. The bar covers rows 5 to 34 and
// the bevel rows 34 to 36.
constexpr int kStripHeight = 37;
constexpr int kTopPanelHeight = 5;
constexpr int kToolBarHeight = 30;
constexpr int kBevelHeight = 3;
constexpr char16_t kEnter = 0x0D;

// A frame whose children sit at fixed places, as the tool-bar strip lays them out.
class ToolBarStripFrame : public QFrame
{
public:
    using QFrame::QFrame;
    // Null until buildToolBarStrip has made the children, hence the checks in resizeEvent. Only a
    // resize places the children, so these must be assigned before the strip gets its size on
    // screen.
    QWidget *top = nullptr, *bar = nullptr, *bevel = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        const int w = width();
        if (top)
            top->setGeometry(0, 0, w, kTopPanelHeight);
        if (bar)
            bar->setGeometry(0, kTopPanelHeight, w, kToolBarHeight);
        if (bevel)
            bevel->setGeometry(0, height() - kBevelHeight, w, kBevelHeight);
    }
};

// A bevel drawn as a lowered line along its bottom edge.
class BottomLine : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // At a height of 3 the dark line falls on row 1 and the light one on row 2. In the strip
        // these are rows 35 and 36, just below the bar.
        const int y = height() - 2;
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(0, y, width() - 1, y);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, y + 1, width() - 1, y + 1);
    }
};

// Auto-fill is needed besides the palette: without it a child widget lets its parent's background
// show through.
void paintWhite(QWidget *w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Button, Qt::white);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Sets three roles because widgets differ in the one they draw with: labels use WindowText, entry
// fields Text and buttons ButtonText. Children inherit these colours unless they have set their
// own.
void setTextColour(QWidget *w, const QColor &colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    pal.setColor(QPalette::ButtonText, colour);
    w->setPalette(pal);
}

// Returns the nearest match going up from `w`, with `w` itself included and `stop` excluded. A
// null `w`, or a chain that ends without a match, gives null.
template <class T> T *ancestorOrSelf(QWidget *w, QWidget *stop)
{
    for (; w && w != stop; w = w->parentWidget())
        if (auto *t = qobject_cast<T *>(w))
            return t;
    return nullptr;
}

// Watches a tool bar and every widget inside it: a button is taken out of the focus order when it is
// polished, which Qt does before a widget is first shown, so no button can be reached by the keyboard once
// visible.
class ToolBarFocusGuard : public QObject
{
public:
    // The tool bar owns the guard, so both go together. Widgets already inside are handled at
    // once, and the filter catches those added later.
    explicit ToolBarFocusGuard(QWidget *toolBar) : QObject(toolBar)
    {
        watch(toolBar);
        for (QWidget *w : toolBar->findChildren<QWidget *>())
            watch(w);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            // The child is still being constructed: only its QObject part may be touched here.
            QObject *child = static_cast<QChildEvent *>(event)->child();
            // ChildAdded goes only to the direct parent, so each new widget is watched as well; a
            // button nested deeper is then reported by its own parent.
            if (child->isWidgetType())
                child->installEventFilter(this);
        } else if (event->type() == QEvent::ChildPolished) {
            // By now the child is fully constructed, so the cast can recognise a button, which it
            // could not do at ChildAdded. A focus policy set before this point is replaced.
            if (auto *button = qobject_cast<QAbstractButton *>(static_cast<QChildEvent *>(event)->child()))
                button->setFocusPolicy(Qt::NoFocus);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(QWidget *w)
    {
        w->installEventFilter(this);
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            button->setFocusPolicy(Qt::NoFocus);
    }
};

// An item view's cell editor takes Esc for itself (it cancels the edit) before the window's short-cuts see
// it. Here the window's Esc wins: the edit is cancelled and the key's short-cut check reaches the window's
// short-cuts untouched.
class GridEscapeGuard : public QObject
{
public:
    explicit GridEscapeGuard(QWidget *window) : QObject(window), m_window(window)
    {
        // Installed on the application because such filters run before those set on a single
        // object. The guard therefore sees the key before the item delegate's own filter on the
        // editor does.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a plain Esc counts, with the keypad flag tolerated; Shift+Esc, for example, takes
        // its normal way.
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto *w = static_cast<QWidget *>(watched);
        // The guard sees the events of the whole application, so it must leave other windows alone
        // and act only inside an item view of its own window.
        auto *view = w->window() == m_window ? ancestorOrSelf<QAbstractItemView>(w, m_window) : nullptr;
        if (!view)
            return false;
        // The edit is cancelled as Esc in the editor would cancel it, then the window closes.
        QWidget *editor = w;
        // Climbs to the direct child of the viewport, which is the widget the delegate made. From
        // a line edit inside a combo box editor this reaches the combo box. If the view or its
        // viewport has the focus, the climb ends at null and there is no edit to cancel.
        while (editor && editor->parentWidget() != view->viewport())
            editor = editor->parentWidget();
        if (editor) {
            if (QAbstractItemDelegate *delegate = view->itemDelegateForIndex(view->currentIndex()))
                emit delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        }
        // An accepted ShortcutOverride would turn Esc into an ordinary key press and the short-cut
        // would not fire. So the event stays ignored, and returning true keeps it from the editor.
        event->ignore();
        return true;
    }

private:
    QWidget *m_window;
};

} // namespace

void keepToolBarButtonsOutOfFocus(QWidget *toolBar)
{
    new ToolBarFocusGuard(toolBar);
}

namespace form5 {

// Each part has a parent, so the window owns them all through the panel; the returned struct only
// holds plain pointers to them.
ToolBarStrip buildToolBarStrip(QWidget *window)
{
    ToolBarStrip parts;
    auto *strip = new ToolBarStripFrame(window);
    parts.Panel_ToolBar = strip;
    parts.Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    parts.Panel_ToolBar->setFrameShape(QFrame::NoFrame);
    parts.Panel_ToolBar->setFixedHeight(kStripHeight);
    paintWhite(parts.Panel_ToolBar);

    parts.Panel_TopToolBar = new QFrame(parts.Panel_ToolBar);
    parts.Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    parts.Panel_TopToolBar->setFrameShape(QFrame::NoFrame);
    paintWhite(parts.Panel_TopToolBar);

    parts.ToolBar1 = new QToolBar(parts.Panel_ToolBar);
    parts.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    parts.ToolBar1->setMovable(false);
    parts.ToolBar1->setFloatable(false);
    parts.ToolBar1->setIconSize(QSize(16, 16));
    parts.ToolBar1->setContentsMargins(0, 0, 0, 0);
    paintWhite(parts.ToolBar1);
    parts.ToolBar1->setStyleSheet(
        QStringLiteral("QToolBar { background: white; border: none; spacing: 0px; }"));

    parts.Bevel_Panel = new BottomLine(parts.Panel_ToolBar);
    parts.Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));

    keepToolBarButtonsOutOfFocus(parts.Panel_ToolBar);

    strip->top = parts.Panel_TopToolBar;
    strip->bar = parts.ToolBar1;
    strip->bevel = parts.Bevel_Panel;
    return parts;
}

// Returns true when the caller must move the focus on, and clears Key in that case so that Enter
// is not handled again. On false, Key is unchanged and goes on to the focused control.
bool enterRule(QWidget *window, QChar &Key)
{
    if (Key != kEnter)
        return false;
    QWidget *focused = QApplication::focusWidget();
    if (!focused || focused->window() != window)
        return false;
    // An in-place cell editor belongs to its grid; a text's viewport to its text.
    if (auto *grid = ancestorOrSelf<ui::TDBGrid>(focused, window)) {
        // Enter moves to the next column and wraps round after the last: with 4 columns, 2 goes to
        // 3 and 3 goes to 0. A grid without columns keeps its selection.
        const int columns = grid->ColumnCount();
        if (columns > 0)
            grid->SetSelectedIndex(grid->SelectedIndex() < columns - 1 ? grid->SelectedIndex() + 1 : 0);
        return false; // the grid receives the key as well
    }
    // Enter has to start a new line in a multi-line text, so the key is left to it.
    if (ancestorOrSelf<QPlainTextEdit>(focused, window) || ancestorOrSelf<QTextEdit>(focused, window))
        return false;
    Key = QChar();
    return true;
}

void centreOnScreen(QWidget *window)
{
    if (const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        // The frame includes the title bar and borders, and move() places the frame's corner, so
        // the whole window is centred. The available area leaves out task bars and the like.
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

void styleToolButton(QToolButton *button)
{
    button->setAutoRaise(true);
    button->setFixedSize(65, 26);
    button->setFocusPolicy(Qt::NoFocus);
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    setTextColour(button, QColor(0, 0, 128));
}

} // namespace form5

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setCaption(QStringLiteral("<Inserir um Título>"));

    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    setTextColour(this, Qt::white);

    const form5::ToolBarStrip strip = form5::buildToolBarStrip(this);
    Panel_ToolBar = strip.Panel_ToolBar;
    Panel_TopToolBar = strip.Panel_TopToolBar;
    ToolBar1 = strip.ToolBar1;
    Bevel_Panel = strip.Bevel_Panel;

    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFrameShape(QFrame::NoFrame);
    Panel_Separator_1->setFixedSize(1, 26);
    paintWhite(Panel_Separator_1);
    ToolBar1->addWidget(Panel_Separator_1);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    // Stretch 1 gives the client area all the height the strip leaves: 210 - 37 = 173 at the
    // initial size.
    layout->addWidget(m_client, 1);

    // Single-line fixed border with a client area of 398 x 210.
    setFixedSize(398, 210);
}

TF_Global_Form5::~TF_Global_Form5() = default;

void TF_Global_Form5::showEvent(QShowEvent *event)
{
    // Centres on the first show made by the program only. Spontaneous events come from the window
    // system, such as a restore after minimising, and a window hidden and shown again keeps the
    // place the user gave it.
    if (!m_centred && !event->spontaneous()) {
        m_centred = true;
        form5::centreOnScreen(this);
    }
    ui::Form::showEvent(event);
}

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));

    B_Sair = new QToolButton(ToolBar1);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Sair->setToolTip(QStringLiteral("Fechar a tela"));
    B_Sair->setAutoRaise(true);
    B_Sair->setFixedSize(65, 26);
    QFont bold = B_Sair->font();
    bold.setBold(true);
    B_Sair->setFont(bold);
    setTextColour(B_Sair, QColor(0, 0, 128));
    // Inserted before the first action, the separator added by the base constructor, so the exit
    // button comes first on the bar.
    ToolBar1->insertWidget(ToolBar1->actions().value(0), B_Sair);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = new QAction(QStringLiteral("&Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu3->addAction(Sair1);
    addAction(Sair1); // the short-cut works wherever the focus is in the window
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu3->popup(mapToGlobal(pos)); });

    ui::bind(B_Sair, &QToolButton::clicked, this, &TF_Single_Form5::B_SairClick);
    ui::bind(Sair1, &QAction::triggered, this, &TF_Single_Form5::Sair1Click);

    // System menu and minimise only, sizeable border, black text, key preview.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The base constructor fixed the size at 398 x 210. Both limits must be lifted for the border
    // to resize the window; 398 x 210 then remains only as the starting size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    setTextColour(this, Qt::black);
    setTextColour(B_Sair, QColor(0, 0, 128));
    setKeyPreview(true);
    new GridEscapeGuard(this);
}

TF_Single_Form5::~TF_Single_Form5()
{
    // Descendants are already gone here, so only this class's destruction steps can run.
    ui::dispatch(this, [this] { TF_Single_Form5::FormDestroy(this); });
}

void TF_Single_Form5::DoCreate()
{
    FormCreate(this);
}

void TF_Single_Form5::DoShow()
{
    FormShow(this);
}

void TF_Single_Form5::DoKeyPress(QChar &key)
{
    FormKeyPress(this, key);
}

void TF_Single_Form5::FormCreate(QObject *)
{
    // Pending events are handled while the form is still being created, so other handlers can run
    // inside this call.
    ui::Application::instance()->ProcessMessages();
}

void TF_Single_Form5::FormShow(QObject *) {}

void TF_Single_Form5::FormDestroy(QObject *) {}

void TF_Single_Form5::FormKeyPress(QObject *, QChar &Key)
{
    // The focus moves on as Tab would move it, but only when enterRule has consumed the key; in a
    // grid or a multi-line text it stays.
    if (form5::enterRule(this, Key))
        focusNextPrevChild(true);
}

void TF_Single_Form5::B_SairClick(QObject *)
{
    Close();
}

void TF_Single_Form5::Sair1Click(QObject *)
{
    // Goes through the button instead of calling Close(), so the menu and Esc run whatever is
    // bound to the button's click. While the button is disabled, click() does nothing and Esc does
    // not close the window.
    B_Sair->click();
}
