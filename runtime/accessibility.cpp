// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/accessibility.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace formrt {

namespace {

    // What the runtime keeps of a widget for screen readers.
    struct Facts
    {
        // Null once the widget is gone: a new widget made at the same address is then not the
        // one these facts are of.
        QPointer<QWidget> widget;
        std::optional<QString> namePattern;
        std::optional<QAccessible::Role> role;
        bool hidden = false;
        // Whether its tooltip is followed (NameFollower).
        bool followed = false;
        // The name and the description that screen readers were last told of, for a widget of
        // the runtime's own.
        QStringList told;
    };

    // The facts of the widgets, by address. The entries of widgets that are gone are dropped
    // whenever the table has doubled since it was last cleared of them, so that the table
    // grows with the widgets that live, at no cost to a widget's destruction.
    class FactTable
    {
    public:
        static FactTable &instance()
        {
            static FactTable table;
            return table;
        }

        // The facts of a widget, or null when it has none.
        const Facts *find(const QWidget *widget) const
        {
            const auto found = m_facts.constFind(widget);
            return found != m_facts.cend() && found->widget.data() == widget ? &*found : nullptr;
        }

        // The facts of a widget, made empty when it has none.
        Facts &of(QWidget *widget)
        {
            if (const auto found = m_facts.find(widget);
                found != m_facts.end() && found->widget.data() == widget)
                return *found;
            if (m_facts.size() >= m_clearAt) {
                m_facts.removeIf([](const auto &entry) { return !entry.value().widget; });
                m_clearAt = std::max<qsizetype>(2 * m_facts.size(), 64);
            }
            Facts &facts = m_facts[widget];
            facts = Facts { widget, {}, {}, false, false, {} };
            return facts;
        }

        // Calls f(widget, facts) for every widget that has facts.
        template <typename F> void forEach(F f)
        {
            for (auto entry = m_facts.begin(); entry != m_facts.end(); ++entry) {
                if (entry->widget)
                    f(entry->widget.data(), *entry);
            }
        }

    private:
        QHash<const QWidget *, Facts> m_facts;
        qsizetype m_clearAt = 64;
    };

    const Facts *factsOf(const QWidget *widget)
    {
        return FactTable::instance().find(widget);
    }

    // What gives the actions of the widgets in a window, kept as a child object of the window
    // so that it goes with it.
    class ActionSource : public QObject
    {
    public:
        ActionSource(QWidget *window, std::function<QList<AccessibleAction>(QWidget *)> actionsOf)
            : QObject(window), m_actionsOf(std::move(actionsOf))
        {
        }

        static ActionSource *on(const QWidget *window)
        {
            for (QObject *child : window->children()) {
                if (auto *source = dynamic_cast<ActionSource *>(child))
                    return source;
            }
            return nullptr;
        }

        static QList<AccessibleAction> of(QWidget *widget)
        {
            const ActionSource *source = on(widget->window());
            return source && source->m_actionsOf ? source->m_actionsOf(widget)
                                                 : QList<AccessibleAction>();
        }

        void set(std::function<QList<AccessibleAction>(QWidget *)> actionsOf)
        {
            m_actionsOf = std::move(actionsOf);
        }

    private:
        std::function<QList<AccessibleAction>(QWidget *)> m_actionsOf;
    };

    QString nameFromPattern(const QWidget *widget)
    {
        const QString pattern = accessibleNamePattern(widget);
        return pattern.contains(QLatin1String("%1")) ? pattern.arg(widget->toolTip()).trimmed()
                                                     : pattern;
    }

    QString descriptionOf(const QWidget *widget)
    {
        const auto *described = dynamic_cast<const DescribedWidget *>(widget);
        return described ? described->description() : widget->accessibleDescription();
    }

    // The changes waiting for the outermost batch to end, and the widgets shown meanwhile.
    struct Batch
    {
        int depth = 0;
        QList<QPointer<QWidget>> changed;
        QList<QPointer<QWidget>> shown;
    };

    Batch &batch()
    {
        static Batch gathered;
        return gathered;
    }

    // Tells screen readers what changed of the widget's name and description since they were
    // last told of them, when the widget has the keyboard's focus: a screen reader presents the
    // focused widget anew when it changes, and reads any other afresh when the player comes to
    // it. Telling of every widget would flood it when a new deal changes every slot and cell at
    // once, and it would let go of the very sentences that tell of the deal. A widget shown
    // meanwhile is told nothing either: showing it tells it all.
    void tellNow(QWidget *widget, bool shown)
    {
        const QStringList now { nameFromPattern(widget), descriptionOf(widget) };
        Facts &facts = FactTable::instance().of(widget);
        if (now == facts.told)
            return;
        const QStringList told = std::exchange(facts.told, now);
        if (shown || !widget->isVisible() || !widget->hasFocus())
            return;
        if (told.value(0) != now.at(0)) {
            QAccessibleEvent event(widget, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        if (told.value(1) != now.at(1)) {
            QAccessibleEvent event(widget, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }

    // A widget painted by the runtime tells its name when a screen reader asks for it, so its
    // tooltip may change as often as a new deal changes it at no cost while no screen reader
    // listens; when one does, it hears of the change. Qt's own widgets keep the name.
    void applyNamePattern(QWidget *widget)
    {
        const Facts *facts = factsOf(widget);
        if (facts && facts->role) {
            tellChanges(widget);
            return;
        }
        const QString name = nameFromPattern(widget);
        if (widget->accessibleName() != name)
            widget->setAccessibleName(name);
    }

    // Keeps the accessible names of the widgets it watches in step with their tooltips. It
    // watches Qt's own widgets, which keep their names, from the moment they have a name pattern;
    // the widgets that the runtime paints, whose names are made when asked for, only while a
    // screen reader listens, since only one that listens hears of a change.
    class NameFollower : public QObject, public QAccessible::ActivationObserver
    {
    public:
        explicit NameFollower(QObject *parent) : QObject(parent)
        {
            QAccessible::installActivationObserver(this);
        }
        ~NameFollower() override { QAccessible::removeActivationObserver(this); }

        static NameFollower *instance()
        {
            // Owned by the application, so that it goes with it.
            static QPointer<NameFollower> follower;
            if (!follower)
                follower = new NameFollower(QCoreApplication::instance());
            return follower;
        }

        // Watches the widget when it is to be watched and is not yet.
        void follow(QWidget *widget, Facts &facts)
        {
            if (facts.followed || !facts.namePattern || (facts.role && !QAccessible::isActive()))
                return;
            widget->installEventFilter(this);
            facts.followed = true;
        }

        void accessibilityActiveChanged(bool active) override
        {
            if (active)
                FactTable::instance().forEach(
                    [this](QWidget *widget, Facts &facts) { follow(widget, facts); });
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (!watched->isWidgetType())
                return false;
            auto *widget = static_cast<QWidget *>(watched);
            if (event->type() == QEvent::ToolTipChange)
                applyNamePattern(widget);
            else if (event->type() == QEvent::Show && batch().depth > 0 && QAccessible::isActive()
                && !batch().shown.contains(widget))
                batch().shown << widget;
            return false;
        }
    };

    // A widget painted by the runtime, seen by screen readers in the role it was given, with
    // the actions it was given, and without the children hidden from screen readers or from
    // sight.
    class PaintedWidgetAccessible : public QAccessibleWidget
    {
    public:
        PaintedWidgetAccessible(QWidget *widget, QAccessible::Role role)
            : QAccessibleWidget(widget, role)
        {
        }

        QString text(QAccessible::Text t) const override
        {
            const Facts *facts = factsOf(widget());
            if (facts && facts->namePattern) {
                if (t == QAccessible::Name)
                    return nameFromPattern(widget());
                if (t == QAccessible::Description)
                    return descriptionOf(widget());
            }
            return QAccessibleWidget::text(t);
        }

        int childCount() const override { return static_cast<int>(shownChildren().size()); }

        QAccessibleInterface *child(int index) const override
        {
            const QList<QWidget *> children = shownChildren();
            return index >= 0 && index < children.size()
                ? QAccessible::queryAccessibleInterface(children.at(index))
                : nullptr;
        }

        int indexOfChild(const QAccessibleInterface *child) const override
        {
            return child ? static_cast<int>(shownChildren().indexOf(child->object())) : -1;
        }

        QStringList actionNames() const override
        {
            QStringList names = QAccessibleWidget::actionNames();
            for (const AccessibleAction &action : ActionSource::of(widget()))
                names << action.name;
            return names;
        }

        void doAction(const QString &name) override
        {
            const QList<AccessibleAction> actions = ActionSource::of(widget());
            const auto found = std::find_if(actions.cbegin(), actions.cend(),
                [&name](const AccessibleAction &action) { return action.name == name; });
            if (found == actions.cend())
                QAccessibleWidget::doAction(name);
            else
                found->perform();
        }

        QStringList keyBindingsForAction(const QString &name) const override
        {
            const QList<AccessibleAction> actions = ActionSource::of(widget());
            const bool own = std::any_of(actions.cbegin(), actions.cend(),
                [&name](const AccessibleAction &action) { return action.name == name; });
            // The runtime's actions are the keyboard's Space.
            return own ? QStringList { QKeySequence(Qt::Key_Space).toString() }
                       : QAccessibleWidget::keyBindingsForAction(name);
        }

    private:
        // The child widgets that screen readers see, in the order Qt gives them: what is hidden
        // is no object of the window's for them, so that nothing that reads the window through,
        // such as Say All, reads what the window does not show.
        QList<QWidget *> shownChildren() const
        {
            QList<QWidget *> children;
            for (QObject *object : widget()->children()) {
                if (!object->isWidgetType())
                    continue;
                auto *child = static_cast<QWidget *>(object);
                if (child->isWindow() || child->isHidden())
                    continue;
                if (const Facts *facts = factsOf(child); !facts || !facts->hidden)
                    children << child;
            }
            return children;
        }
    };

    QAccessibleInterface *paintedWidgetInterface(const QString &className, QObject *object)
    {
        // Widgets painted by the runtime have no meta-object of their own.
        if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
            return nullptr;
        auto *widget = static_cast<QWidget *>(object);
        const Facts *facts = factsOf(widget);
        return facts && facts->role ? new PaintedWidgetAccessible(widget, *facts->role) : nullptr;
    }

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Where Qt has no announcements, a screen reader says the name of a notification as it
    // is shown: the window's notifier shows one for each text. A screen reader that is behind
    // reads a notification with the name it has when it comes to it, so the texts go to
    // notifications of their own, taken in turn, enough of them for a screen reader far behind
    // quick moves to read each text in its order. They have no size, take no focus and no
    // pointer, and stay shown until their turn comes again; they are made the first time a
    // screen reader is to hear something.
    class Notifier : public QObject
    {
    public:
        static Notifier &of(QWidget *window)
        {
            for (QObject *child : window->children()) {
                if (auto *notifier = dynamic_cast<Notifier *>(child))
                    return *notifier;
            }
            return *new Notifier(window);
        }

        void say(const QString &text)
        {
            // Its name follows the text without an event of its own: a screen reader that falls
            // behind quick moves takes more than 50 waiting events for a flood, and then lets
            // go of the showings that carry the texts.
            QWidget *notification = m_notifications[m_next];
            m_next = (m_next + 1) % Count;
            notification->hide();
            setAccessibleNamePattern(notification, text);
            notification->show();
        }

    private:
        // Orca 43 falls ten texts behind five quick pick-ups, each put back.
        static constexpr int Count = 16;

        explicit Notifier(QWidget *window) : QObject(window)
        {
            // Orca 43 names the role of a notification before its text, but not of one in a
            // status bar.
            auto *bar = new QWidget(window);
            makeSilent(bar, QAccessible::StatusBar);
            bar->show();
            for (QWidget *&notification : m_notifications) {
                notification = new QWidget(bar);
                makeSilent(notification, QAccessible::Notification);
            }
        }

        // A widget of no size that takes no focus and no pointer.
        static void makeSilent(QWidget *widget, QAccessible::Role role)
        {
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
            widget->setFocusPolicy(Qt::NoFocus);
            widget->resize(0, 0);
            setAccessibleRole(widget, role);
        }

        std::array<QWidget *, Count> m_notifications {};
        int m_next = 0;
    };
#endif

} // namespace

void tellChanges(QWidget *widget)
{
    if (!QAccessible::isActive())
        return;
    if (batch().depth == 0)
        tellNow(widget, false);
    else if (!batch().changed.contains(widget))
        batch().changed << widget;
}

ScreenReaderBatch::ScreenReaderBatch()
{
    ++batch().depth;
}

ScreenReaderBatch::~ScreenReaderBatch()
{
    if (--batch().depth > 0)
        return;
    const QList<QPointer<QWidget>> changed = std::exchange(batch().changed, {});
    const QList<QPointer<QWidget>> shown = std::exchange(batch().shown, {});
    if (!QAccessible::isActive())
        return;
    for (const QPointer<QWidget> &widget : changed) {
        if (widget)
            tellNow(widget, shown.contains(widget));
    }
}

void setAccessibleNamePattern(QWidget *widget, const QString &pattern)
{
    Facts &facts = FactTable::instance().of(widget);
    facts.namePattern = pattern;
    NameFollower::instance()->follow(widget, facts);
    applyNamePattern(widget);
}

QString accessibleNamePattern(const QWidget *widget)
{
    const Facts *facts = factsOf(widget);
    return facts && facts->namePattern ? *facts->namePattern : QString();
}

void setAccessibleRole(QWidget *widget, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(paintedWidgetInterface);
        return true;
    }();
    Q_UNUSED(installed);
    FactTable::instance().of(widget).role = role;
}

void setAccessibleActions(
    QWidget *window, std::function<QList<AccessibleAction>(QWidget *widget)> actionsOf)
{
    if (ActionSource *source = ActionSource::on(window))
        source->set(std::move(actionsOf));
    else
        new ActionSource(window, std::move(actionsOf));
}

void hideFromScreenReaders(QWidget *widget)
{
    FactTable::instance().of(widget).hidden = true;
}

namespace {

    void say(QObject *object, const QString &text)
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QAccessibleAnnouncementEvent event(object, text);
        QAccessible::updateAccessibility(&event);
#else
        if (object->isWidgetType())
            Notifier::of(static_cast<QWidget *>(object)->window()).say(text);
#endif
    }

    // Texts to be said once the event that brought them is over, with their objects.
    struct Pending
    {
        QPointer<QObject> object;
        QString text;
    };

    QList<Pending> &pending()
    {
        static QList<Pending> texts;
        return texts;
    }

    void sayPending()
    {
        const QList<Pending> texts = std::exchange(pending(), {});
        for (const Pending &waiting : texts) {
            if (waiting.object && QAccessible::isActive())
                say(waiting.object, waiting.text);
        }
    }

} // namespace

void announce(QObject *object, const QString &text)
{
    if (text.isEmpty() || !QAccessible::isActive())
        return;
    say(object, text);
    sayPending();
}

void announceAfterTheEvent(QObject *object, const QString &text)
{
    if (text.isEmpty() || !QAccessible::isActive())
        return;
    pending().append({ object, text });
    if (pending().size() == 1)
        QTimer::singleShot(0, QCoreApplication::instance(), sayPending);
}

} // namespace formrt
