#pragma once
// The screen preview of banded reports: page viewer, tool bar, status line, keyboard paging.

#include "platform/ui/Form.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TNumEdit;

namespace report {
class TppReport;
class TppViewer;
} // namespace report

/// Maximised modal preview of a report ("Visualização"), shown by Execute().
class TF_Preview : public ui::Form
{
    Q_OBJECT

public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    /// Attaches `Report` to the viewer and shows the window modally; returns when it closes.
    /// The caller keeps the report and releases the window afterwards.
    void Execute(report::TppReport *Report);

    report::TppViewer *ppViewer1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *L_Status = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *B_Sair = nullptr;
    QToolButton *B_Imprime = nullptr;
    QFrame *Panel2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    TNumEdit *NumEdit1 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QFrame *Panel3 = nullptr;
    QComboBox *TavrinComboBox1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Irparapgina1 = nullptr;
    QAction *Zoom1 = nullptr;
    QAction *N3 = nullptr;
    QAction *Sair1 = nullptr;

    /// Whether the report has been generated into the viewer since the window was shown.
    bool Executed = false;

    // Published handlers.
    virtual void FormShow(QObject *Sender);
    virtual void B_SairClick(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    virtual void SpeedButton3Click(QObject *Sender);
    virtual void SpeedButton4Click(QObject *Sender);
    virtual void SpeedButton5Click(QObject *Sender);
    virtual void SpeedButton6Click(QObject *Sender);
    virtual void ppViewer1StatusChange(QObject *Sender);
    virtual void ppViewer1PageChange(QObject *Sender);
    virtual void NumEdit1Enter(QObject *Sender);
    virtual void NumEdit1Exit(QObject *Sender);
    virtual void NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    virtual void TavrinComboBox1Change(QObject *Sender);
    virtual void Imprime1Click(QObject *Sender);
    virtual void Irparapgina1Click(QObject *Sender);
    virtual void Zoom1Click(QObject *Sender);
    virtual void Sair1Click(QObject *Sender);

protected:
    void DoShow() override;

private:
    void generate();
    /// Generates once the windowing system has put the window on screen.
    void generateWhenExposed();
    QObject *m_exposeWatch = nullptr;
};

/// The preview window that TF_Print_Form5::Preview shows; null while none is open.
extern TF_Preview *F_Preview;
