#pragma once
// Base windows of the library: the tool-bar strip, B_Sair, Esc and the Enter rule.

#include "platform/ui/Form.h"

class QFrame;
class QMenu;
class QAction;
class QToolBar;
class QToolButton;

/// Takes every button inside `toolBar`, now and added later, out of the keyboard focus order: tool-bar
/// buttons are clicked or reached by their short-cuts, never tabbed to. Other controls there (edits, lists)
/// keep theirs.
void keepToolBarButtonsOutOfFocus(QWidget *toolBar);

namespace form5 {

/// The parts of the tool-bar strip that the library's windows share.
struct ToolBarStrip
{
    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
};

/// Builds the white strip, 37 pixels high, closed by a line, as a child of `window`; the caller
/// places `Panel_ToolBar` at the top of its layout.
ToolBarStrip buildToolBarStrip(QWidget *window);

/// The Enter rule for `Key` typed in `window`. Returns true when the focus is to move on to the
/// next control (the key is then swallowed); a classic data grid steps to its next column and
/// still receives the key; a multi-line text keeps the key for its line break.
bool enterRule(QWidget *window, QChar &Key);

/// Centres `window` on its screen.
void centreOnScreen(QWidget *window);

/// Gives a tool-bar button the family's look: flat, 65 x 26, bold navy caption, its hint as a
/// tool tip, outside the focus order.
void styleToolButton(QToolButton *button);

} // namespace form5

/// Root window of the family: a white tool-bar strip, 37 pixels high, closed by a line; the
/// rest of the window (`ClientArea()`) belongs to the descendants.
class TF_Global_Form5 : public ui::Form
{
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);
    ~TF_Global_Form5() override;

    /// The area below the tool-bar strip, without a layout of its own.
    QWidget *ClientArea() const { return m_client; }

    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QFrame *Panel_Separator_1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_client = nullptr;
    bool m_centred = false;
};

/// The single window: B_Sair first on the tool bar, Esc closes the window (also from a grid's cell editor),
/// Enter moves on.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton *B_Sair = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *Sair1 = nullptr;

    // Published handlers; descendants run these first in their own.
    virtual void FormCreate(QObject *Sender);
    virtual void FormShow(QObject *Sender);
    /// The Enter rule: next control in tab order; a classic data grid steps to its next column
    /// and still receives the key; a multi-line text keeps the key for its line break.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    virtual void FormDestroy(QObject *Sender);
    virtual void B_SairClick(QObject *Sender);
    virtual void Sair1Click(QObject *Sender);

protected:
    void DoCreate() override;
    void DoShow() override;
    void DoKeyPress(QChar &key) override;
};
