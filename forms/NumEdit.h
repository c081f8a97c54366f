#pragma once

#include <QLineEdit>
#include <functional>

class QContextMenuEvent;
class QDropEvent;
class QFocusEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

/// Single-line edit for a number with a fixed count of decimals; while unfocused it paints the
/// formatted value (thousands separators, chosen alignment).
///
/// The text is the only store of the number: `Value()` always reads it. Separators are those of
/// the default QLocale. Text that arrives otherwise than by a typed key (paste, drop, input method)
/// passes the same key steps, character by character, and is refused whole with a beep when one
/// character is refused.
class TNumEdit : public QLineEdit
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;
    /// Key-down handler; setting `Key` to 0 consumes the key.
    using TKeyEvent = std::function<void(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)>;
    /// Character handler; setting `Key` to a null QChar cancels the character.
    using TKeyPressEvent = std::function<void(QObject *Sender, QChar &Key)>;

    explicit TNumEdit(QWidget *parent = nullptr);
    ~TNumEdit() override;

    /// Left, right (default) or centred (Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter).
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment value);

    int Decimals() const { return FDecimals; }
    /// Rewrites the text with the current value under the new count of decimals.
    void SetDecimals(int value);

    long double MaxValue() const { return FMaxValue; }
    void SetMaxValue(long double value) { FMaxValue = value; }
    long double MinValue() const { return FMinValue; }
    void SetMinValue(long double value) { FMinValue = value; }

    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool value);

    /// The number read from the text (digits and the first decimal separator; a leading "-").
    long double Value() const;
    /// Writes the value in plain form as the text.
    void SetValue(long double value);

    /// True when no range is set (both bounds 0) or the value lies within it. On failure calls
    /// OnOutOfRange (or beeps), selects all and takes the focus back.
    bool CheckRange();

    // Handlers run through ui::dispatch: a failure reaches the application's exception hook, and a
    // failed key handler ends that key's processing.
    TNotifyEvent OnOutOfRange;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

    /// The number read from `text` under the decimal separator `decimalSeparator`.
    static long double TextToValue(const QString &text, QChar decimalSeparator);
    /// `value` with exactly `decimals` decimal places (20 significant digits at most, rounded
    /// half away from zero), grouped by `groupSeparator` unless it is null.
    static QString FormatValue(long double value, int decimals, QChar decimalSeparator,
                               QChar groupSeparator = QChar());

    /// The text shown while unfocused.
    QString DisplayText() const;

    /// Replaces the sound of refused keys and failed range checks (tests); returns the previous one.
    static std::function<void()> SetBeepHandler(std::function<void()> handler);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    static QChar decimalSeparator();
    static QChar groupSeparator();
    static void beep();
    QString plainText(long double value) const;
    bool allSelected() const;
    int caretPosition() const;
    bool refuse();
    bool filterKey(QChar &key);
    bool toggleSign(QChar key);
    bool placeDecimalSeparator(QChar key);
    bool limitDecimals(QChar key);
    bool fitsWidth(QChar key) const;
    bool insertFiltered(const QString &incoming);
    QRect textArea() const;

    Qt::Alignment FAlignment = Qt::AlignRight;
    int FDecimals = 2;
    long double FMaxValue = 0;
    long double FMinValue = 0;
    bool FShowSeparator = true;

    bool m_entered = false;       // enter steps ran; cleared when the focus really leaves
    bool m_selectOnClick = false; // focus came by a mouse press that is still being delivered
    bool m_refocusing = false;    // taking the focus back after a failed range check
    bool m_quiet = false;         // refusals counted, not sounded (text inserted as keys)
    int m_refusals = 0;
};
