// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/text_box.h"

#include "runtime/accessibility.h"
#include "runtime/form.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <typeinfo>

namespace formrt {

namespace {

    // A text as the box shows it: a line break for each CR LF pair.
    QString shownTextOf(const QString &text)
    {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return shown;
    }

} // namespace

// The text box's widget. Its text can be selected and copied, but not dragged away: a press
// inside the selection starts a new selection there, as a press anywhere else does, instead of
// picking the selected text up. Shown or hidden, or given the focus, a key or a press, it
// brings its text up to date first.
class TextBoxWidget : public QPlainTextEdit
{
public:
    TextBoxWidget(QWidget *parent, TextBox *box) : QPlainTextEdit(parent), m_box(box) { }
    // The box goes first: its widget may still be hidden, or wait for its deletion, after it.
    void forgetBox() { m_box = nullptr; }

protected:
    bool event(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            // The pending resize has been sent: the text is laid out once, at the box's width.
        case QEvent::HideToParent:
        case QEvent::FocusIn:
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (m_box && m_box->m_textBehind)
                m_box->showText();
            break;
        default:
            break;
        }
        return QPlainTextEdit::event(event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        QTextCursor cursor = textCursor();
        if (event->button() == Qt::LeftButton && cursor.hasSelection()) {
            const int at = cursorForPosition(event->position().toPoint()).position();
            if (at >= cursor.selectionStart() && at <= cursor.selectionEnd()) {
                cursor.clearSelection();
                setTextCursor(cursor);
            }
        }
        QPlainTextEdit::mousePressEvent(event);
    }

private:
    TextBox *m_box;
};

// A text box as a screen reader reads it: an editable text, read-only when the box is locked,
// with a text interface.
class TextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TextAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.selectableText = true;
        state.readOnly = readOnly();
        state.editable = !state.readOnly;
        return state;
    }

protected:
    virtual bool readOnly() const = 0;
};

// The text box's view as a screen reader reads it: its text, caret and selection, and where
// each character stands. A screen reader may ask for an offset past the end of a text that has
// just become shorter; every offset is taken within the text, so that the view's cursor is
// never set outside it.
class TextBoxAccessible : public TextAccessible
{
public:
    explicit TextBoxAccessible(QPlainTextEdit *edit) : TextAccessible(edit), m_edit(edit) { }

    static QAccessibleInterface *of(const QString &className, QObject *object)
    {
        // The view has no meta-object of its own.
        if (className != QLatin1String("QPlainTextEdit"))
            return nullptr;
        auto *edit = dynamic_cast<TextBoxWidget *>(object);
        return edit ? new TextBoxAccessible(edit) : nullptr;
    }

    bool readOnly() const override { return m_edit->isReadOnly(); }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? m_edit->toPlainText() : QAccessibleWidget::text(t);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return shown(cursorOver(startOffset, endOffset).selectedText());
    }
    int characterCount() const override
    {
        QTextCursor cursor(m_edit->document());
        cursor.movePosition(QTextCursor::End);
        return cursor.position();
    }
    int cursorPosition() const override { return m_edit->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        m_edit->setTextCursor(cursorOver(position, position));
    }
    int selectionCount() const override { return m_edit->textCursor().hasSelection() ? 1 : 0; }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        const QTextCursor cursor = m_edit->textCursor();
        const bool has = selectionIndex == 0 && cursor.hasSelection();
        *startOffset = has ? cursor.selectionStart() : 0;
        *endOffset = has ? cursor.selectionEnd() : 0;
    }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = m_edit->textCursor();
        cursor.clearSelection();
        m_edit->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            m_edit->setTextCursor(cursorOver(startOffset, endOffset));
    }
    QRect characterRect(int offset) const override
    {
        const QTextCursor cursor = cursorOver(offset, offset);
        const QRect caret = m_edit->cursorRect(cursor);
        const QString character = text(cursor.position(), cursor.position() + 1);
        const int width = m_edit->fontMetrics().horizontalAdvance(character);
        return { m_edit->viewport()->mapToGlobal(caret.topLeft()),
            QSize(std::max(width, 1), caret.height()) };
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint inside = m_edit->viewport()->mapFromGlobal(point);
        if (!m_edit->viewport()->rect().contains(inside))
            return -1;
        return m_edit->cursorForPosition(inside).position();
    }
    void scrollToSubstring(int startIndex, int endIndex) override
    {
        m_edit->setTextCursor(cursorOver(endIndex, endIndex));
        m_edit->ensureCursorVisible();
        m_edit->setTextCursor(cursorOver(startIndex, startIndex));
        m_edit->ensureCursorVisible();
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        // One plain run of text, in the box's font.
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
        int *startOffset, int *endOffset) const override
    {
        // The nearest unit that ends where the offset's own begins, or before.
        const int own = boundaryAround(offset, boundaryType).first;
        for (int at = own - 1; at >= 0; --at) {
            const QPair<int, int> unit = boundaryAround(at, boundaryType);
            if (unit.second <= own && unit.first < unit.second)
                return found(unit, startOffset, endOffset);
        }
        return found({ 0, 0 }, startOffset, endOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
        int *endOffset) const override
    {
        return found(boundaryAround(offset, boundaryType), startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
        int *startOffset, int *endOffset) const override
    {
        // The nearest unit that begins where the offset's own ends, or after.
        const int own = boundaryAround(offset, boundaryType).second;
        const int count = characterCount();
        for (int at = own; at < count; ++at) {
            const QPair<int, int> unit = boundaryAround(at, boundaryType);
            if (unit.first >= own && unit.first < unit.second)
                return found(unit, startOffset, endOffset);
        }
        return found({ count, count }, startOffset, endOffset);
    }

private:
    // A cursor over a range of the text, its ends taken within the text.
    QTextCursor cursorOver(int startOffset, int endOffset) const
    {
        const int count = characterCount();
        QTextCursor cursor = m_edit->textCursor();
        cursor.setPosition(std::clamp(startOffset, 0, count));
        cursor.setPosition(std::clamp(endOffset, 0, count), QTextCursor::KeepAnchor);
        return cursor;
    }
    // The character, word, sentence, line or paragraph that holds an offset, as Qt's text
    // views find it.
    QPair<int, int> boundaryAround(int offset, QAccessible::TextBoundaryType boundaryType) const
    {
        if (boundaryType == QAccessible::NoBoundary)
            return { 0, characterCount() };
        return QAccessible::qAccessibleTextBoundaryHelper(cursorOver(offset, offset), boundaryType);
    }
    QString found(QPair<int, int> unit, int *startOffset, int *endOffset) const
    {
        *startOffset = unit.first;
        *endOffset = unit.second;
        return text(unit.first, unit.second);
    }
    static QString shown(QString selected)
    {
        return selected.replace(QChar::ParagraphSeparator, u'\n');
    }

    QPlainTextEdit *m_edit;
};

// What stands in for a text box's view until the box is first shown. Qt's accessibility finds
// the hidden box there as in its view: its role, name and states, and its text; being hidden,
// it is no object of the window's that a screen reader reaches.
class TextBoxStandIn final : public QWidget
{
public:
    TextBoxStandIn(QWidget *window, const TextBox *box) : QWidget(window), m_box(box)
    {
        static const bool installed = [] {
            QAccessible::installFactory(accessibleOf);
            return true;
        }();
        Q_UNUSED(installed);
        setFocusPolicy(Qt::StrongFocus);
        setBackgroundRole(QPalette::Base);
    }

    void forgetBox() { m_box = nullptr; }
    QString shownText() const { return m_box ? shownTextOf(m_box->Text()) : QString(); }
    bool locked() const { return m_box && m_box->Locked(); }

private:
    class Accessible;
    static QAccessibleInterface *accessibleOf(const QString &className, QObject *object);

    const TextBox *m_box;
};

// A hidden read-only text as a screen reader reads it: the text, with no caret or selection
// shown, since the box is off the screen.
class TextBoxStandIn::Accessible : public TextAccessible
{
public:
    explicit Accessible(TextBoxStandIn *standIn) : TextAccessible(standIn), m_standIn(standIn) { }

    bool readOnly() const override { return m_standIn->locked(); }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? m_standIn->shownText() : QAccessibleWidget::text(t);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return m_standIn->shownText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(m_standIn->shownText().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    int selectionCount() const override { return 0; }
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

private:
    TextBoxStandIn *m_standIn;
};

QAccessibleInterface *TextBoxStandIn::accessibleOf(const QString &className, QObject *object)
{
    // The stand-in has no meta-object of its own, and no kind derives from it: its exact type
    // tells it from every other plain widget at once, where a cast would search the hierarchy.
    if (className != QLatin1String("QWidget") || typeid(*object) != typeid(TextBoxStandIn))
        return nullptr;
    return new Accessible(static_cast<TextBoxStandIn *>(object));
}

TextBox::TextBox(Form &form, const ControlName &name)
    : Control(form, new TextBoxStandIn(form.window(), this), name, StandIn {})
{
}

QWidget *TextBox::makeWidget()
{
    static const bool installed = [] {
        QAccessible::installFactory(TextBoxAccessible::of);
        return true;
    }();
    Q_UNUSED(installed);
    auto *box = new TextBoxWidget(form().window(), this);
    box->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->setTabChangesFocus(true);
    // What the player types into an unlocked box becomes its Text, with CR LF line breaks. Text
    // that SetText shows is not read back: it keeps the very text that was written.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [this] {
        if (!m_settingText)
            m_text = edit()->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    });
    if (m_locked)
        showLocked(box);
    m_textBehind = true;
    return box;
}

TextBox::~TextBox()
{
    if (hasOwnWidget())
        static_cast<TextBoxWidget *>(widget())->forgetBox();
    else
        static_cast<TextBoxStandIn *>(widget())->forgetBox();
}

QPlainTextEdit *TextBox::edit() const
{
    return static_cast<QPlainTextEdit *>(widget());
}

void TextBox::SetText(const QString &text)
{
    m_text = text;
    // A box without a view is hidden, and no object of the window's for a screen reader.
    if (!hasOwnWidget())
        return;
    // Before the window shows it, the view has no size to lay the text out at.
    if (Visible() && !widget()->isVisible()) {
        m_textBehind = true;
        return;
    }
    const QString shown = showText();
    // What the program writes into a read-only box on the screen is news for the player.
    if (m_locked && widget()->isVisible())
        announceAfterTheEvent(widget(), shown);
}

QString TextBox::showText()
{
    const QString shown = shownTextOf(m_text);
    m_textBehind = false;
    // An empty box stays as it is when its text is emptied.
    if (shown.isEmpty() && edit()->document()->isEmpty())
        return shown;
    m_settingText = true;
    edit()->setPlainText(shown);
    m_settingText = false;
    m_textBehind = false;
    return shown;
}

void TextBox::SetLocked(bool locked)
{
    m_locked = locked;
    if (hasOwnWidget())
        showLocked(edit());
}

void TextBox::showLocked(QPlainTextEdit *box) const
{
    box->setReadOnly(m_locked);
    if (m_locked) {
        // Read-only, yet the caret moves and the text can be selected, with mouse or keys.
        box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

void TextBox::copySettingsFrom(const Control &model)
{
    Control::copySettingsFrom(model);
    const auto &box = static_cast<const TextBox &>(model);
    SetLocked(box.m_locked);
    SetText(box.m_text);
}

} // namespace formrt
