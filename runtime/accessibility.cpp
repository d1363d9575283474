// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 The Mozaro developers
#include "runtime/accessibility.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace formrt {

namespace {

    const char *const NamePatternProperty = "_formrt_accessibleNamePattern";
    const char *const RoleProperty = "_formrt_accessibleRole";

    QString nameFromPattern(const QWidget *widget)
    {
        const QString pattern = accessibleNamePattern(widget);
        return pattern.contains(QLatin1String("%1")) ? pattern.arg(widget->toolTip()).trimmed()
                                                     : pattern;
    }

    // A widget painted by the runtime tells its name when a screen reader asks for it, so its
    // tooltip may change as often as a new deal changes it at no cost while no screen reader
    // listens; when one does, it hears that the name changed. Qt's own widgets keep the name.
    void applyNamePattern(QWidget *widget)
    {
        if (widget->property(RoleProperty).isValid()) {
            if (QAccessible::isActive()) {
                QAccessibleEvent event(widget, QAccessible::NameChanged);
                QAccessible::updateAccessibility(&event);
            }
            return;
        }
        const QString name = nameFromPattern(widget);
        if (widget->accessibleName() != name)
            widget->setAccessibleName(name);
    }

    // Keeps the accessible names of the widgets it watches in step with their tooltips.
    class NameFollower : public QObject
    {
    public:
        using QObject::QObject;

        static NameFollower *instance()
        {
            // Owned by the application, so that it goes with it.
            static QPointer<NameFollower> follower;
            if (!follower)
                follower = new NameFollower(QCoreApplication::instance());
            return follower;
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::ToolTipChange && watched->isWidgetType())
                applyNamePattern(static_cast<QWidget *>(watched));
            return false;
        }
    };

    // A widget painted by the runtime, seen by screen readers in the role it was given.
    class PaintedWidgetAccessible : public QAccessibleWidget
    {
    public:
        PaintedWidgetAccessible(QWidget *widget, QAccessible::Role role)
            : QAccessibleWidget(widget, role)
        {
        }

        QString text(QAccessible::Text t) const override
        {
            if (widget()->property(NamePatternProperty).isValid()) {
                if (t == QAccessible::Name)
                    return nameFromPattern(widget());
                if (t == QAccessible::Description)
                    return widget()->accessibleDescription();
            }
            return QAccessibleWidget::text(t);
        }
    };

    QAccessibleInterface *paintedWidgetInterface(const QString &className, QObject *object)
    {
        // Widgets painted by the runtime have no meta-object of their own.
        if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
            return nullptr;
        const QVariant role = object->property(RoleProperty);
        if (!role.isValid())
            return nullptr;
        return new PaintedWidgetAccessible(
            static_cast<QWidget *>(object), static_cast<QAccessible::Role>(role.toInt()));
    }

} // namespace

void setAccessibleNamePattern(QWidget *widget, const QString &pattern)
{
    if (!widget->property(NamePatternProperty).isValid())
        widget->installEventFilter(NameFollower::instance());
    widget->setProperty(NamePatternProperty, pattern);
    applyNamePattern(widget);
}

QString accessibleNamePattern(const QWidget *widget)
{
    return widget->property(NamePatternProperty).toString();
}

void setAccessibleRole(QWidget *widget, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(paintedWidgetInterface);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(RoleProperty, static_cast<int>(role));
}

void announce(QObject *object, const QString &text)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (text.isEmpty() || !QAccessible::isActive())
        return;
    QAccessibleAnnouncementEvent event(object, text);
    QAccessible::updateAccessibility(&event);
#else
    Q_UNUSED(object);
    Q_UNUSED(text);
#endif
}

} // namespace formrt
