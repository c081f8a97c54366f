/*
 * Turns a line edit into a number field whose value is parsed from the text whenever it is needed,
 * so the two cannot drift apart. A typed character runs filterKey, toggleSign,
 * placeDecimalSeparator, limitDecimals and fitsWidth in that order; a step returns true to pass
 * the key on, and false when it refused the key or already did its work. Pasted, dropped and
 * composed text takes the same chain in insertFiltered, which tells those two outcomes apart by
 * m_refusals. Gaining the focus rewrites the text in plain form, losing it runs CheckRange, and
 * paintEvent draws the grouped form of an unfocused edit without storing it.
 */
#include "forms/NumEdit.h"

#include "platform/ui/Dispatch.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// The control codes follow the letter's place in the alphabet (C is 3, V is 22, X is 24), which is
// what characterOf computes for Ctrl with a letter; the two must stay in step.
constexpr char16_t kCtrlC = 0x03;
constexpr char16_t kBackspace = 0x08;
constexpr char16_t kCtrlV = 0x16;
constexpr char16_t kCtrlX = 0x18;
constexpr char16_t kEnter = 0x0D;
constexpr char16_t kEscape = 0x1B;
constexpr char16_t kCtrlBackspace = 0x7F; // the character Ctrl+Backspace stands for: no admitted key

// QLineEdit's own horizontal text margin (not exposed by Qt).
constexpr int kLineEditMargin = 2;

// One handler is shared by all edits; being a local static, it exists from the first call on,
// whatever the order in which other statics are built.
std::function<void()> &beepHandler()
{
    static std::function<void()> handler;
    return handler;
}

// QChar::isDigit would also accept the digits of other scripts, which TextToValue could not narrow
// to a char that from_chars reads.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isClipboardKey(QChar c)
{
    return c == kCtrlC || c == kCtrlV || c == kCtrlX;
}

// The character a key stands for, as the edit's key filter sees it; false for keys that are
// not characters (arrows, Home, Delete, function keys ...).
bool characterOf(const QKeyEvent *e, QChar &out)
{
    const int key = e->key();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (key == Qt::Key_Backspace) {
        out = QChar(ctrl ? kCtrlBackspace : kBackspace);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        out = QChar(kEnter);
        return true;
    }
    if (key == Qt::Key_Escape) {
        out = QChar(kEscape);
        return true;
    }
    // Built from the key code, not from text(), so the result does not depend on what text the
    // platform delivers with Ctrl held: Ctrl+V gives 22.
    if (ctrl && key >= Qt::Key_A && key <= Qt::Key_Z) {
        out = QChar(char16_t(key - Qt::Key_A + 1));
        return true;
    }
    // Keys that deliver no text, or more than one UTF-16 unit, are not treated as characters.
    const QString text = e->text();
    if (text.size() == 1 && text.at(0).isPrint()) {
        out = text.at(0);
        return true;
    }
    return false;
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter);
}

TNumEdit::~TNumEdit() = default;

std::function<void()> TNumEdit::SetBeepHandler(std::function<void()> handler)
{
    // The previous handler is handed back so that the caller can restore it; setting an empty one
    // brings back QApplication::beep.
    std::function<void()> previous = std::move(beepHandler());
    beepHandler() = std::move(handler);
    return previous;
}

void TNumEdit::beep()
{
    if (beepHandler())
        beepHandler()();
    else
        QApplication::beep();
}

// Asked anew on each call, so a change of the default locale takes effect at once, also on text
// already written: "12,50" read under a "." separator skips the comma and gives 1250.
QChar TNumEdit::decimalSeparator()
{
    const QString s = QLocale().decimalPoint();
    return s.isEmpty() ? QChar(u'.') : s.at(0);
}

// A null result means no grouping, which FormatValue checks for.
QChar TNumEdit::groupSeparator()
{
    const QString s = QLocale().groupSeparator();
    return s.isEmpty() ? QChar() : s.at(0);
}

long double TNumEdit::TextToValue(const QString &text, QChar decimalSep)
{
    // The leading zero makes text without an integer part readable: ",5" becomes "0.5". Characters
    // other than digits and the first separator are skipped, so with "," as separator "1.234,50"
    // becomes "01234.50".
    std::string acc = "0";
    bool separatorSeen = false;
    for (QChar c : text) {
        if (isAsciiDigit(c)) {
            acc += char(c.unicode());
        } else if (c == decimalSep && !separatorSeen) {
            acc += '.';
            separatorSeen = true;
        }
    }
    long double value = 0;
    // from_chars ignores the C locale, hence the "." put in above. If the number is out of range,
    // value keeps its 0.
    std::from_chars(acc.data(), acc.data() + acc.size(), value, std::chars_format::fixed);
    // With no digit or separator taken in, acc is still "0", so a lone "-" gives a plain zero and
    // not a negative one.
    if (acc != "0" && text.startsWith(u'-'))
        value = -value;
    return value;
}

QString TNumEdit::FormatValue(long double value, int decimals, QChar decimalSep, QChar groupSep)
{
    // Infinity and NaN have no digits to lay out and are written as zero.
    if (!std::isfinite(value))
        value = 0;
    const bool negative = std::signbit(value);
    value = std::fabs(value);

    // Twenty significant digits, then a decimal rounding to `decimals` places: the rounding
    // works on the decimal digits, so 0.125 becomes 0.13 as a person expects.
    std::string digits = "0";
    int pointPos = 1; // digits before the decimal point
    if (value != 0) {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 19);
        const std::string sci(buf, res.ptr);
        const auto e = sci.find('e');
        // Drops the point of the scientific form: 0.125 arrives as "1.2500...e-01", giving the
        // digits "12500..." and, from the exponent, pointPos 0.
        digits = sci.substr(0, 1) + sci.substr(2, e - 2);
        pointPos = std::stoi(sci.substr(e + 1)) + 1;
    }
    // Leading zero absorbs a carry out of the first digit.
    digits.insert(digits.begin(), '0');
    ++pointPos;
    // For 0.125 with two decimals the digits are now "0125..." and pointPos is 1, so keep is 3:
    // "012" is kept, the next digit 5 rounds it up to "013", and the result reads 0.13.
    const long keep = long(pointPos) + decimals; // digits kept up to the last decimal place
    std::string kept;
    // The value is too small to reach the last place even by rounding: 0.0001 with two decimals
    // gives keep 0.
    if (keep <= 0) {
        kept = "0";
    } else if (keep >= long(digits.size())) {
        kept = digits + std::string(size_t(keep - long(digits.size())), '0');
    } else {
        kept = digits.substr(0, size_t(keep));
        if (digits[size_t(keep)] >= '5') {
            long i = long(kept.size()) - 1;
            // The carry runs left through the nines: 999.9 without decimals keeps "0999", which
            // becomes "1000".
            while (i >= 0 && kept[size_t(i)] == '9')
                kept[size_t(i--)] = '0';
            if (i >= 0)
                ++kept[size_t(i)];
            else
                kept.insert(kept.begin(), '1');
        }
    }
    // kept holds value * 10^decimals as an integer.
    if (long(kept.size()) < decimals + 1)
        kept.insert(kept.begin(), size_t(decimals + 1 - long(kept.size())), '0');
    // The padding above guarantees at least one digit before the decimals, so neither substr can
    // start out of range; the zeros in front of the integer part are then stripped down to a
    // single "0" at least.
    std::string intPart = kept.substr(0, kept.size() - size_t(decimals));
    const std::string fracPart = kept.substr(kept.size() - size_t(decimals));
    const auto firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);

    QString out;
    // The sign is decided after rounding, so -0.001 with two decimals shows as zero without a
    // minus.
    const bool isZero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
    if (negative && !isZero)
        out += u'-';
    for (size_t i = 0; i < intPart.size(); ++i) {
        // A separator goes in wherever the number of digits still to come is a multiple of three:
        // in 1234567 before the 2 and before the 5.
        if (!groupSep.isNull() && i > 0 && (intPart.size() - i) % 3 == 0)
            out += groupSep;
        out += QChar(char16_t(intPart[i]));
    }
    if (decimals > 0) {
        out += decimalSep;
        out += QString::fromLatin1(fracPart.data(), qsizetype(fracPart.size()));
    }
    return out;
}

// Leaves out the group separators, because this form becomes the editable text, where the key
// steps know only digits, sign and decimal separator.
QString TNumEdit::plainText(long double value) const
{
    return FormatValue(value, FDecimals, decimalSeparator());
}

QString TNumEdit::DisplayText() const
{
    return FormatValue(Value(), FDecimals, decimalSeparator(), FShowSeparator ? groupSeparator() : QChar());
}

long double TNumEdit::Value() const
{
    return TextToValue(text(), decimalSeparator());
}

void TNumEdit::SetValue(long double value)
{
    // setText replaces the text without running the key steps, and the range is not checked here;
    // values beyond the set decimals are rounded for good.
    setText(plainText(value));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetAlignment(Qt::Alignment value)
{
    // Vertical flags are masked off, since the edit adds its own vertical centring; without the
    // mask, equal horizontal alignments could compare as different.
    value &= Qt::AlignHorizontal_Mask;
    if (value == FAlignment)
        return;
    FAlignment = value;
    QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetDecimals(int value)
{
    FDecimals = qBound(0, value, 255);
    // Value() does not depend on FDecimals, so it still reads the old text correctly here. Lost
    // decimals do not return: 1,25 set to no decimals becomes 1, and back to two gives 1,00.
    setText(plainText(Value()));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetShowSeparator(bool value)
{
    if (value == FShowSeparator)
        return;
    FShowSeparator = value;
    update();
}

// The value is left as it is on failure, so the user corrects it. focusOutEvent relies on the
// false result to skip its exit steps.
bool TNumEdit::CheckRange()
{
    if (FMinValue == 0 && FMaxValue == 0)
        return true;
    const long double v = Value();
    if (FMinValue <= v && v <= FMaxValue)
        return true;
    if (OnOutOfRange)
        ui::dispatch(this, [this] { OnOutOfRange(this); });
    else
        beep();
    selectAll();
    // The flag makes focusInEvent skip the rewriting of the text and OnEnter, because for the user
    // the edit was never left.
    m_refocusing = true;
    setFocus(Qt::OtherFocusReason);
    m_refocusing = false;
    selectAll();
    return false;
}

bool TNumEdit::allSelected() const
{
    // An empty text counts as wholly selected (0 equals 0), so a "-" can be typed as the first
    // character.
    return selectionLength() == text().size();
}

int TNumEdit::caretPosition() const
{
    // With a selection this is its left edge, where typed text will land, whichever end the cursor
    // is on.
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

bool TNumEdit::refuse()
{
    // Counted even when silent, as insertFiltered learns of a refusal from this counter. The false
    // result lets the call stand directly in a chain of conditions.
    ++m_refusals;
    if (!m_quiet)
        beep();
    return false;
}

bool TNumEdit::filterKey(QChar &key)
{
    const QChar sep = decimalSeparator();
    // Either mark stands for the decimal separator, so the one on the numeric keypad works under
    // any locale. The changed key goes back to the caller, which inserts it in place of the typed
    // one.
    if (key == u',' || key == u'.')
        key = sep;
    const bool admitted = key == kCtrlC || key == kBackspace || key == kCtrlV || key == kCtrlX ||
                          key == u',' || key == u'-' || key == u'.' || key == sep || isAsciiDigit(key);
    if (!admitted)
        return refuse();
    // Nothing may be typed in front of the minus sign.
    if (Value() < 0 && caretPosition() == 0 && !hasSelectedText() && key != u'-')
        return refuse();
    // A field without decimals takes no separator.
    if (key == sep && FDecimals == 0)
        return refuse();
    return true;
}

// Puts the minus in front wherever the caret stands, and takes it away again if there is one. At
// zero the key is swallowed with no change and no beep.
bool TNumEdit::toggleSign(QChar key)
{
    if (key != u'-' || allSelected())
        return true; // a "-" over the whole text is typed as it is
    const int caret = caretPosition();
    const int before = text().size();
    const long double v = Value();
    if (v > 0)
        setText(u'-' + text());
    else if (v < 0)
        setText(text().mid(1));
    // Keeps the caret beside the same digit: at 3 in "12,50" it moves to 4 in "-12,50". The lower
    // bound serves a caret at 0 when the minus is removed.
    setCursorPosition(qMax(0, caret + int(text().size()) - before));
    return false;
}

bool TNumEdit::placeDecimalSeparator(QChar key)
{
    const QChar sep = decimalSeparator();
    if (key != sep)
        return true;
    const int existing = text().indexOf(sep);
    // A second separator is not typed; the caret moves behind the existing one, as if the user had
    // typed over it.
    if (existing >= 0 && !allSelected()) {
        setCursorPosition(existing + 1);
        return false;
    }
    const int caret = caretPosition();
    // Digits behind the new separator become decimals, and the surplus is cut: with two decimals
    // and the caret behind the 1 of "12345", the text is cut to "123", and the separator then
    // makes it "1,23".
    if (!allSelected() && caret + FDecimals < text().size()) {
        setText(text().left(caret + FDecimals));
        setCursorPosition(caret);
    }
    return true;
}

bool TNumEdit::limitDecimals(QChar key)
{
    // Backspace deletes as usual; the clipboard keys copy, cut and paste without touching the
    // decimal part (treating them as a typed digit would silently drop the last decimal).
    if (key == kBackspace || isClipboardKey(key))
        return true;
    const int sepPos = text().indexOf(decimalSeparator());
    const int caret = cursorPosition();
    const int len = text().size();
    // There is room when the text has no separator, the caret is in the integer part, a decimal is
    // still free, or a selection will be replaced.
    if (sepPos < 0 || caret <= sepPos || len - sepPos - 1 < FDecimals || hasSelectedText())
        return true;
    // Inside full decimals the last one gives way: with the caret behind the comma of "1,25", a 7
    // first shortens the text to "1,2" and then gives "1,72". At the very end nothing can give
    // way, and the key is refused.
    if (caret < len) {
        setText(text().left(len - 1));
        setCursorPosition(caret);
        return true;
    }
    return refuse();
}

// Shared by fitsWidth and paintEvent, so typing and painting reckon with the same space.
QRect TNumEdit::textArea() const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    const QMargins m = textMargins();
    return r.marginsRemoved(m);
}

bool TNumEdit::fitsWidth(QChar key) const
{
    // The edit does not scroll: a character that would not fit in the visible width is refused.
    if (!key.isPrint())
        return true;
    // Builds the text as it would be after the key, with the selection gone, since a replacing
    // character may fit where an added one would not.
    QString next = text();
    if (hasSelectedText())
        next.remove(selectionStart(), selectionLength());
    next.insert(hasSelectedText() ? selectionStart() : cursorPosition(), key);
    const int room = textArea().width() - 2 * kLineEditMargin - 1;
    return fontMetrics().horizontalAdvance(next) <= room;
}

// Takes the text whole or not at all. With two decimals and "," as separator, "1.234,50" fails:
// the "." becomes the separator, 2 and 3 fill the decimals, and the 4 is refused, so the old text
// returns.
bool TNumEdit::insertFiltered(const QString &incoming)
{
    if (incoming.isEmpty())
        return true;
    const QString before = text();
    const int cursor = cursorPosition();
    const int selStart = selectionStart();
    const int selLength = selectionLength();
    m_refusals = 0;
    {
        // Each character runs the key steps as if typed; they may move the caret or toggle the sign.
        const QSignalBlocker quiet(this);
        m_quiet = true;
        for (QChar c : incoming) {
            QChar key = c;
            // A line break or tab in the incoming text therefore refuses all of it.
            if (!key.isPrint()) {
                refuse();
                break;
            }
            const bool pending = filterKey(key) && toggleSign(key) && placeDecimalSeparator(key) &&
                                 limitDecimals(key) && (fitsWidth(key) || refuse());
            // A false pending without a refusal means that the step did the work itself, such as
            // toggling the sign, so the loop goes on with nothing to insert.
            if (m_refusals)
                break;
            if (pending)
                insert(QString(key));
        }
        m_quiet = false;
    }
    if (m_refusals) {
        const QSignalBlocker quiet(this);
        setText(before);
        // selectionStart is -1 when nothing was selected; otherwise restoring the selection sets
        // the cursor as well.
        if (selStart >= 0)
            setSelection(selStart, selLength);
        else
            setCursorPosition(cursor);
        beep();
        return false;
    }
    // Sent once for the whole insertion, in place of the signals blocked above.
    if (text() != before) {
        emit textEdited(text());
        emit textChanged(text());
    }
    return true;
}

void TNumEdit::dropEvent(QDropEvent *event)
{
    // Text moved within the edit would rearrange digits without any key: only outside text is dropped.
    if (isReadOnly() || event->source() == this || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // The text is added at the drop point and must not replace what happened to be selected.
    deselect();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    if (insertFiltered(event->mimeData()->text()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TNumEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (event->commitString().isEmpty() && event->replacementLength() == 0) {
        QLineEdit::inputMethodEvent(event); // composing: nothing enters the text yet
        return;
    }
    // This copy carries no commit string, so QLineEdit only updates the composition; the committed
    // text enters below through the key steps.
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&composing);
    if (!isReadOnly()) {
        if (event->replacementLength() > 0)
            setSelection(cursorPosition() + event->replacementStart(), event->replacementLength());
        insertFiltered(event->commitString());
    }
    event->accept();
}

void TNumEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // The caller owns the standard menu, and popup returns while it is still open, so it has to
    // delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The standard "Paste" item pastes straight into the text; it is the item wired to paste().
    for (QAction *action : menu->actions()) {
        // disconnect succeeds only where such a connection exists, which finds the item without
        // relying on its translated caption. Both forms are tried because a connection made by
        // name is not matched by a member pointer.
        const bool paste = disconnect(action, &QAction::triggered, this, &QLineEdit::paste) ||
                           disconnect(action, SIGNAL(triggered()), this, SLOT(paste()));
        if (paste)
            connect(action, &QAction::triggered, this,
                    [this] { insertFiltered(QGuiApplication::clipboard()->text()); });
    }
    menu->popup(event->globalPos());
}

void TNumEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // The middle button pastes the window system's selection where it has one.
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly()) {
        // Clearing the selection first makes the pasted text an addition and not a replacement.
        deselect();
        insertFiltered(clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

bool TNumEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Control letters other than the clipboard keys are no input here: the window's
        // short-cuts (Ctrl+Z, Ctrl+P ...) take them.
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrlLetter =
            (key->modifiers() & Qt::ControlModifier) && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z;
        if (ctrlLetter && key->key() != Qt::Key_C && key->key() != Qt::Key_V && key->key() != Qt::Key_X) {
            // QLineEdit would accept this event for its own editing keys, and the key would then
            // arrive as a key press instead of triggering the short-cut.
            event->ignore();
            return false;
        }
    }
    return QLineEdit::event(event);
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    if (OnKeyDown) {
        // The handler works on a copy that is only tested for 0; putting another key code in it
        // does not change which key is processed.
        int key = event->key();
        bool handled = false;
        ui::dispatch(this, [&] {
            OnKeyDown(this, key, event->modifiers());
            handled = true;
        });
        // A failed handler ends the key's processing, as one that consumed it does.
        if (key == 0 || !handled) {
            event->accept();
            return;
        }
    }
    QChar original;
    if (!characterOf(event, original)) {
        // Shift+Insert pastes without a character; the pasted text still passes the key steps.
        if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
            insertFiltered(QGuiApplication::clipboard()->text());
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The original is kept because the handler and filterKey may change key, and the end of this
    // method has to know what was really pressed.
    QChar key = original;
    if (OnKeyPress) {
        bool handled = false;
        ui::dispatch(this, [&] {
            OnKeyPress(this, key);
            handled = true;
        });
        // A null key skips filterKey as well, so a cancelled character makes no beep.
        if (!handled)
            key = QChar();
    }
    // A read-only edit keeps its text: the steps that rewrite it do not run.
    bool pending = !key.isNull() && filterKey(key) &&
                   (isReadOnly() || (toggleSign(key) && placeDecimalSeparator(key) && limitDecimals(key)));
    // Measured last, after the steps above have shortened the text where they had to.
    if (pending && !fitsWidth(key))
        pending = refuse();
    if (!pending) {
        // Enter and Esc stay unhandled so that a dialog's default and cancel buttons still work.
        if (original == kEnter || original == kEscape)
            event->ignore();
        else
            event->accept();
        return;
    }
    // QLineEdit would paste the clipboard unfiltered.
    if (key == kCtrlV && !isReadOnly()) {
        insertFiltered(QGuiApplication::clipboard()->text());
        event->accept();
    } else if (key == original) {
        QLineEdit::keyPressEvent(event);
    } else {
        // Stands in for a key changed on the way, such as "." under a "," separator, and carries
        // the new character as its text. Ctrl is removed so that QLineEdit takes it as typed text.
        QKeyEvent replaced(QEvent::KeyPress, int(key.unicode()), event->modifiers() & ~Qt::ControlModifier,
                           QString(key));
        QLineEdit::keyPressEvent(&replaced);
        // The result is copied back so that the real event travels on to the parent, or not, as
        // the replacement would.
        event->setAccepted(replaced.isAccepted());
    }
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    // Closing a popup or coming back to the window is no new entry. A window activation counts as
    // one only if the enter steps have not run yet, as when the window first opens on this edit.
    const bool returning = event->reason() == Qt::PopupFocusReason ||
                           (event->reason() == Qt::ActiveWindowFocusReason && m_entered);
    if (m_refocusing || returning) {
        QLineEdit::focusInEvent(event);
        update();
        return;
    }
    // Completes the text before editing: a typed "5" comes back as "5,00" with two decimals.
    setText(plainText(Value()));
    QLineEdit::focusInEvent(event);
    m_entered = true;
    if (OnEnter)
        ui::dispatch(this, [this] { OnEnter(this); });
    // Follows OnEnter so that a value set by the handler ends up selected too.
    selectAll();
    m_selectOnClick = event->reason() == Qt::MouseFocusReason;
    update();
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    // A menu or another window takes the focus only for a while, so neither the range check nor
    // OnExit runs.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
        QLineEdit::focusOutEvent(event);
        update();
        return;
    }
    m_selectOnClick = false;
    // CheckRange has already taken the focus back, so m_entered stays set and OnExit is not
    // called.
    if (!CheckRange())
        return;
    m_entered = false;
    QLineEdit::focusOutEvent(event);
    update();
    if (OnExit)
        ui::dispatch(this, [this] { OnExit(this); });
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    // Qt gives the focus before delivering the press: remember whether this press brought it.
    const bool selectAfter = m_selectOnClick && event->button() == Qt::LeftButton;
    // Cleared at once, so only the press that brought the focus selects all and later clicks place
    // the caret.
    m_selectOnClick = false;
    QLineEdit::mousePressEvent(event);
    // Comes after the base call, which would otherwise drop the selection made in focusInEvent.
    if (selectAfter)
        selectAll();
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    // While editing, QLineEdit draws the plain text with its cursor and selection.
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);

    const QRect r = textArea();
    const QString shown = DisplayText();
    const QFontMetrics fm(font());
    const int width = fm.horizontalAdvance(shown);
    int x = r.left() + kLineEditMargin;
    // QRect::right() is the last pixel inside, hence the + 1: in an area from 0 to 99, a text 30
    // wide starts at 67, and a centred one at 35.
    if (FAlignment & Qt::AlignRight)
        x = r.right() + 1 - width - kLineEditMargin - 1;
    else if (FAlignment & Qt::AlignHCenter)
        x = (r.left() + r.right() + 1 - width) / 2;

    // The grouped text can be wider than the plain one measured by fitsWidth; the clip keeps it
    // off the frame.
    p.setClipRect(r);
    p.fillRect(r, palette().brush(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base));
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    // Vertically placed as the line edit places its text, so nothing jumps on focus changes.
    p.drawText(QRect(x, r.top(), width + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
