/*
 * Shows a banded report in a maximised modal window and lets the user page, zoom and print it.
 * Execute attaches the report before the window is shown; showing it puts the focus in the page
 * box, and the box's enter handler starts the generation, put off until the window is exposed if
 * need be. The flag Executed keeps later focus changes from generating again. Buttons and paging
 * keys act on the viewer, and its status and page signals bring the label and the page box up to
 * date. Two of the menu entries click the matching tool button, so each such action has one path.
 */
#include "forms/U_Preview.h"

#include "forms/C_Form5.h"
#include "forms/NumEdit.h"
#include "platform/report/Report.h"
#include "platform/report/Viewer.h"
#include "platform/ui/Dispatch.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>

namespace {

const QColor kNavy(0, 0, 128);

// A printer drawn with a few strokes: the print button's glyph.
QIcon printerGlyph()
{
    QPixmap pm(24, 24);
    // A new pixmap holds undefined pixels until it is filled, so this must come before the first
    // stroke.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    p.setBrush(Qt::white);
    // Corners lie on half pixels so that the thin pen falls on one pixel column: a 1.2 wide line
    // centred on 6.5 covers 5.9 to 7.1. The shapes are painted back to front. The body starts at y
    // 9.5 and hides the lower edge of this sheet, which ends at 10.5.
    p.drawRect(QRectF(6.5, 2.5, 11, 8)); // paper going in
    p.setBrush(QColor(150, 150, 160));
    p.drawRoundedRect(QRectF(2.5, 9.5, 19, 9), 2, 2); // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 15.5, 11, 6)); // paper coming out
    p.setBrush(QColor(60, 180, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(17, 11.5, 2.5, 2.5)); // power light
    return QIcon(pm);
}

QToolButton *bigButton(QWidget *parent, const char *name, const QString &caption, const QString &hint,
                       const QIcon &glyph)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setIcon(glyph);
    // The same 24 by 24 size that printerGlyph draws.
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFixedSize(60, 50);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    QPalette pal = b->palette();
    pal.setColor(QPalette::ButtonText, kNavy);
    b->setPalette(pal);
    return b;
}

QToolButton *pageButton(QWidget *parent, const char *name, const QString &hint, QStyle::StandardPixmap glyph)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(glyph));
    b->setAutoRaise(true);
    b->setFixedSize(26, 24);
    return b;
}

// A sunken panel whose title label sits above its controls.
QFrame *titledPanel(QWidget *parent, const char *name, const QString &title, QHBoxLayout *&row)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 2, 4, 3);
    column->setSpacing(2);
    auto *label = new QLabel(title, panel);
    // The title's object name is derived from the panel's, for example "Panel2" gives
    // "Panel2_Title".
    label->setObjectName(QString::fromLatin1(name) + QStringLiteral("_Title"));
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label);
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Handed back through the reference parameter for the caller to fill. The panel's column
    // layout takes ownership of it below, so the caller must not delete it.
    row = new QHBoxLayout;
    row->setSpacing(1);
    column->addLayout(row);
    return panel;
}

QAction *menuItem(QWidget *window, QMenu *menu, const char *name, const QString &caption,
                  const QKeySequence &shortcut)
{
    // The window, not the menu, is the action's parent and destroys it.
    auto *a = new QAction(caption, window);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(a);
    window->addAction(a); // short-cuts work wherever the focus is in the window
    return a;
}

QAction *separator(QWidget *window, QMenu *menu, const char *name)
{
    QAction *a = menu->addSeparator();
    // addSeparator makes the menu the owner; this puts the separator under the window like the
    // actions from menuItem.
    a->setParent(window);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

/// Calls `exposed` once, when `window` is first put on screen, then goes away.
class ExposeWatch : public QObject
{
public:
    // The watch is a child of the window it observes, so it dies with that window, without a call,
    // if the window is never exposed. `window` must not be null.
    ExposeWatch(QWindow *window, std::function<void()> exposed)
        : QObject(window), m_exposed(std::move(exposed))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An expose event is also sent when a window stops being visible, so the event type alone
        // is not enough. The cast holds because the filter is installed on that one QWindow.
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // The callback moves to a local so that it no longer depends on this object.
            // deleteLater only schedules the deletion, which leaves the callback time to clear the
            // owner's pointer to the watch.
            const std::function<void()> exposed = std::move(m_exposed);
            deleteLater();
            exposed();
        }
        // The event is passed on, because the window still has to paint itself.
        return false;
    }

private:
    std::function<void()> m_exposed;
};

} // namespace

TF_Preview *F_Preview = nullptr;

TF_Preview::TF_Preview(QWidget *parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setCaption(QStringLiteral("Visualização"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    keepToolBarButtonsOutOfFocus(ToolBar1); // Tab goes from the page box to the zoom list

    B_Sair = bigButton(ToolBar1, "B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                       style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Imprime = bigButton(ToolBar1, "B_Imprime", QStringLiteral("&Imprime"),
                          QStringLiteral("Imprimir o relatório"), printerGlyph());

    QHBoxLayout *pagingRow = nullptr;
    Panel2 = titledPanel(ToolBar1, "Panel2", QStringLiteral("Paginação"), pagingRow);
    SpeedButton3 =
        pageButton(Panel2, "SpeedButton3", QStringLiteral("Primeira página"), QStyle::SP_MediaSkipBackward);
    SpeedButton4 =
        pageButton(Panel2, "SpeedButton4", QStringLiteral("Página anterior"), QStyle::SP_MediaSeekBackward);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->SetAlignment(Qt::AlignHCenter);
    // Page numbers are whole; NumEdit1Exit cuts the value to an int.
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    NumEdit1->SetValue(1);
    NumEdit1->setFixedSize(64, 24);
    QFont bold = NumEdit1->font();
    bold.setBold(true);
    NumEdit1->setFont(bold);
    SpeedButton5 =
        pageButton(Panel2, "SpeedButton5", QStringLiteral("Próxima página"), QStyle::SP_MediaSeekForward);
    SpeedButton6 =
        pageButton(Panel2, "SpeedButton6", QStringLiteral("Última página"), QStyle::SP_MediaSkipForward);
    // The order here is the order on screen. The casts give the braced list a single element type,
    // without which the loop does not compile.
    for (QWidget *w : {static_cast<QWidget *>(SpeedButton3), static_cast<QWidget *>(SpeedButton4),
                       static_cast<QWidget *>(NumEdit1), static_cast<QWidget *>(SpeedButton5),
                       static_cast<QWidget *>(SpeedButton6)})
        pagingRow->addWidget(w);

    QHBoxLayout *zoomRow = nullptr;
    Panel3 = titledPanel(ToolBar1, "Panel3", QStringLiteral("Zoom"), zoomRow);
    TavrinComboBox1 = new QComboBox(Panel3);
    TavrinComboBox1->setObjectName(QStringLiteral("TavrinComboBox1"));
    TavrinComboBox1->setToolTip(QStringLiteral("Zoom"));
    TavrinComboBox1->setEditable(false);
    // TavrinComboBox1Change recognises the first three entries by their exact text and reads the
    // others as a number before '%'. A changed text must be changed there too.
    TavrinComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    TavrinComboBox1->setMinimumWidth(140);
    zoomRow->addWidget(TavrinComboBox1);

    ToolBar1->addWidget(B_Sair);
    ToolBar1->addWidget(B_Imprime);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(Panel2);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(Panel3);

    ppViewer1 = new report::TppViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    // Matches entry 0 of the zoom list, which FormShow selects without running the list's handler.
    ppViewer1->setZoomSetting(report::zsPageWidth);
    ppViewer1->PageColor = palette().color(QPalette::Base);
    ppViewer1->BackgroundColor = palette().color(QPalette::Dark);
    ppViewer1->DeadSpace = 30;

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    auto *statusRow = new QHBoxLayout(Panel1);
    statusRow->setContentsMargins(6, 2, 6, 2);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont statusFont = L_Status->font();
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    statusRow->addWidget(L_Status);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    // The stretch factor gives the viewer all spare height; tool bar and status line keep their
    // own.
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(Panel1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 =
        menuItem(this, PopupMenu1, "Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    N1 = separator(this, PopupMenu1, "N1");
    Irparapgina1 = menuItem(this, PopupMenu1, "Irparapgina1", QStringLiteral("Ir para página ..."),
                            QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = menuItem(this, PopupMenu1, "Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    N3 = separator(this, PopupMenu1, "N3");
    Sair1 = menuItem(this, PopupMenu1, "Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in window coordinates, while a popup is placed in screen coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    // Handlers are bound after the widgets have their starting values, so setting the zoom or page
    // 1 above does not call them.
    ui::bind(B_Sair, &QToolButton::clicked, this, &TF_Preview::B_SairClick);
    ui::bind(B_Imprime, &QToolButton::clicked, this, &TF_Preview::B_ImprimeClick);
    ui::bind(SpeedButton3, &QToolButton::clicked, this, &TF_Preview::SpeedButton3Click);
    ui::bind(SpeedButton4, &QToolButton::clicked, this, &TF_Preview::SpeedButton4Click);
    ui::bind(SpeedButton5, &QToolButton::clicked, this, &TF_Preview::SpeedButton5Click);
    ui::bind(SpeedButton6, &QToolButton::clicked, this, &TF_Preview::SpeedButton6Click);
    ui::bind(ppViewer1, &report::TppViewer::statusChanged, this, &TF_Preview::ppViewer1StatusChange);
    ui::bind(ppViewer1, &report::TppViewer::pageChanged, this, &TF_Preview::ppViewer1PageChange);
    // `activated` reports choices made by the user only, also when the current entry is chosen
    // again. A setCurrentIndex in code does not trigger it.
    ui::bind(TavrinComboBox1, &QComboBox::activated, this, &TF_Preview::TavrinComboBox1Change);
    ui::bind(Imprime1, &QAction::triggered, this, &TF_Preview::Imprime1Click);
    ui::bind(Irparapgina1, &QAction::triggered, this, &TF_Preview::Irparapgina1Click);
    ui::bind(Zoom1, &QAction::triggered, this, &TF_Preview::Zoom1Click);
    ui::bind(Sair1, &QAction::triggered, this, &TF_Preview::Sair1Click);
    NumEdit1->OnEnter = [this](QObject *s) { ui::dispatch(s, [&] { NumEdit1Enter(s); }); };
    NumEdit1->OnExit = [this](QObject *s) { ui::dispatch(s, [&] { NumEdit1Exit(s); }); };
    // The key travels by reference through to NumEdit1KeyDown, so that setting it to 0 there
    // reaches the page box.
    NumEdit1->OnKeyDown = [this](QObject *s, int &key, Qt::KeyboardModifiers shift) {
        ui::dispatch(s, [&] { NumEdit1KeyDown(s, key, shift); });
    };

    resize(800, 600);
}

TF_Preview::~TF_Preview()
{
    // The report outlives the window: leave it without a viewer.
    ppViewer1->setReport(nullptr);
}

void TF_Preview::Execute(report::TppReport *Report)
{
    // The report has to be attached before ShowModal, since showing the window leads to
    // NumEdit1Enter, which does nothing without a report.
    ppViewer1->setReport(Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    ShowModal();
}

void TF_Preview::DoShow()
{
    FormShow(this);
}

void TF_Preview::FormShow(QObject *)
{
    // Each showing generates the report afresh. The reset must precede the focus change below,
    // which tests the flag.
    Executed = false;
    TavrinComboBox1->setCurrentIndex(0);
    // The page box is where the preview starts; taking the focus generates the report.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::B_SairClick(QObject *)
{
    Close();
}

void TF_Preview::B_ImprimeClick(QObject *)
{
    ppViewer1->Print();
}

// The four paging buttons only move the viewer. The number in the page box follows through
// ppViewer1PageChange.
void TF_Preview::SpeedButton3Click(QObject *)
{
    ppViewer1->FirstPage();
}

void TF_Preview::SpeedButton4Click(QObject *)
{
    ppViewer1->PriorPage();
}

void TF_Preview::SpeedButton5Click(QObject *)
{
    ppViewer1->NextPage();
}

void TF_Preview::SpeedButton6Click(QObject *)
{
    ppViewer1->LastPage();
}

void TF_Preview::ppViewer1StatusChange(QObject *)
{
    L_Status->setText(ppViewer1->Status());
}

void TF_Preview::ppViewer1PageChange(QObject *)
{
    NumEdit1->SetValue(ppViewer1->AbsolutePageNo());
}

void TF_Preview::NumEdit1Enter(QObject *)
{
    // The box receives the focus many times, for instance after each zoom choice; only the first
    // time with a report attached may generate.
    if (Executed || !ppViewer1->Report())
        return;
    // The viewer shows the first page while the rest is generated, which needs the window on
    // screen; the windowing system may give the window the focus before it shows it.
    if (windowHandle() && !windowHandle()->isExposed()) {
        generateWhenExposed();
        return;
    }
    generate();
}

void TF_Preview::generateWhenExposed()
{
    // The focus can arrive more than once before the window is exposed; one watch is enough. The
    // caller has checked that windowHandle() is not null, which the watch requires.
    if (m_exposeWatch)
        return;
    m_exposeWatch = new ExposeWatch(windowHandle(), [this] {
        m_exposeWatch = nullptr;
        // After the window has drawn itself, from the window's own loop.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The conditions are tested again because the call is queued: by now the window
                // may be closed or the report generated by another focus change. With `this` as
                // context, Qt drops the call if the window is destroyed first.
                if (!Executed && isVisible() && ppViewer1->Report())
                    ui::dispatch(this, [this] { generate(); });
            },
            Qt::QueuedConnection);
    });
}

// Runs the report into its devices and marks it as done. Both callers run under ui::dispatch,
// which is where the rethrown failure arrives. Needs a report attached to the viewer.
void TF_Preview::generate()
{
    try {
        ppViewer1->Report()->PrintToDevices();
    } catch (...) {
        // Nothing of a failed run stays on screen: the window closes and the failure goes on (a
        // failing band event has already been reported and arrives as the silent abort).
        Close();
        throw;
    }
    // Reached only on success, so a failed run leaves the flag false.
    Executed = true;
}

void TF_Preview::NumEdit1Exit(QObject *)
{
    // Leaving the box or pressing Enter in it jumps to the typed page. With 5 pages and page 3 on
    // screen, a typed 9 is not taken, AbsolutePageNo() is still 3 and the box goes back to 3.
    // While there are no pages, the typed number is left alone.
    ppViewer1->GotoPage(int(NumEdit1->Value()));
    // A number the viewer did not take (beyond the last page, below 1) shows the page it kept.
    if (ppViewer1->PageCount() > 0 && int(NumEdit1->Value()) != ppViewer1->AbsolutePageNo())
        NumEdit1->SetValue(ppViewer1->AbsolutePageNo());
}

// Lets the page box steer the viewer, so the focus can stay in it while reading. Keys handled here
// are set to 0 at the end; others leave through the default case untouched.
void TF_Preview::NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    report::TppScrollBox &box = ppViewer1->ScrollBox();
    report::TppScrollBarView &vert = box.VertScrollBar;
    report::TppScrollBarView &horz = box.HorzScrollBar;
    // The scroll position at which the page's lower edge is in view: a range of 1000 in a client
    // height of 400 gives 600. It is computed before any page change in the switch.
    const int bottom = vert.Range() - box.ClientHeight();
    // Keys on the numeric keypad carry an extra modifier, which is masked out so that Ctrl+Home
    // works there too. Ctrl+Shift+Home does not count and only scrolls to the top.
    const bool ctrlOnly = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        // At the top edge the key turns to the previous page and shows its lower end, so reading
        // backwards continues smoothly. Elsewhere it scrolls by ten increments: from 200 with an
        // increment of 8 to 120.
        if (vert.Position() == 0) {
            ppViewer1->PriorPage();
            vert.setPosition(bottom);
        } else {
            vert.setPosition(vert.Position() - 10 * vert.Increment());
        }
        break;
    case Qt::Key_PageDown:
        // The mirror image of PageUp: at the lower edge it turns the page and starts at the top.
        if (vert.Position() == bottom) {
            ppViewer1->NextPage();
            vert.setPosition(0);
        } else {
            vert.setPosition(vert.Position() + 10 * vert.Increment());
        }
        break;
    case Qt::Key_Home:
        if (ctrlOnly)
            ppViewer1->FirstPage();
        else
            vert.setPosition(0);
        break;
    case Qt::Key_End:
        if (ctrlOnly)
            ppViewer1->LastPage();
        else
            vert.setPosition(bottom);
        break;
    case Qt::Key_Up:
        vert.setPosition(vert.Position() - vert.Increment());
        break;
    case Qt::Key_Down:
        vert.setPosition(vert.Position() + vert.Increment());
        break;
    // Left and Right scroll the page sideways; they do not move the cursor within the number.
    case Qt::Key_Left:
        horz.setPosition(horz.Position() - horz.Increment());
        break;
    case Qt::Key_Right:
        horz.setPosition(horz.Position() + horz.Increment());
        break;
    default:
        return; // the edit handles it
    }
    Key = 0; // a paging key is no input for the page box
}

void TF_Preview::TavrinComboBox1Change(QObject *)
{
    const QString choice = TavrinComboBox1->currentText();
    if (choice == QStringLiteral("Largura da Página")) {
        ppViewer1->setZoomSetting(report::zsPageWidth);
    } else if (choice == QStringLiteral("Página Inteira")) {
        ppViewer1->setZoomSetting(report::zsWholePage);
    } else if (choice == QStringLiteral("Tamanho Normal")) {
        ppViewer1->setZoomPercentage(100);
    } else if (choice.endsWith(u'%')) {
        bool ok = false;
        // "75%" loses its last character and becomes 75. A text that is no whole number leaves the
        // zoom unchanged.
        const int percent = choice.chopped(1).toInt(&ok);
        if (ok)
            ppViewer1->setZoomPercentage(percent);
    }
    // Back to the page box, where the paging keys are handled.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::Imprime1Click(QObject *)
{
    // Clicking the button takes the same path as the mouse, and does nothing if the button is
    // disabled.
    B_Imprime->click();
}

void TF_Preview::Irparapgina1Click(QObject *)
{
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Zoom1Click(QObject *)
{
    TavrinComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Sair1Click(QObject *)
{
    B_Sair->click();
}
