/*
 * Gives each widget that also implements AccessibleValue an accessibility interface of its own.
 * install registers the factory with Qt once; the factory wraps such widgets in
 * ValueWidgetAccessible, which answers value and description from spokenValue. setStaleMark stores
 * the mark through the friend setStaleMarkOf, repaints, then calls valueChanged to announce both
 * changes to clients.
 */
#include "widgets/accessible_value.h"

#include <QAccessibleWidget>
#include <QWidget>
#include <mutex>

namespace {

class ValueWidgetAccessible : public QAccessibleWidget
{
public:
    ValueWidgetAccessible(QWidget* widget, const AccessibleValue* source)
        : QAccessibleWidget(widget, source->accessibleRole()), m_source(source)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Value:
            return m_source->spokenValue();
        case QAccessible::Description: {
            const QString own = widget()->accessibleDescription();
            // A description set on the widget wins; without one, clients that only show the
            // description still hear the value.
            return own.isEmpty() ? m_source->spokenValue() : own;
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }

private:
    const AccessibleValue* m_source;
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Other widgets get nullptr, which leaves them to Qt's other factories.
    if (const auto* source = dynamic_cast<const AccessibleValue*>(widget))
        return new ValueWidgetAccessible(widget, source);
    return nullptr;
}

} // namespace

QString AccessibleValue::spokenValue() const
{
    const QString value = accessibleValue();
    if (m_staleMark.isEmpty())
        return value;
    // Value "12 bar" with mark "old" reads "12 bar (old)"; an empty value reads just "old".
    return value.isEmpty() ? m_staleMark : value + QStringLiteral(" (") + m_staleMark + u')';
}

void setStaleMarkOf(AccessibleValue& value, const QString& mark)
{
    value.m_staleMark = mark;
}

namespace accessibility {

void install()
{
    static std::once_flag once;
    // call_once keeps the calls from every constructed widget from adding the factory more than
    // once.
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}

void valueChanged(QWidget* widget)
{
    // Without an active client no events are built.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent description(widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
    const auto* source = dynamic_cast<const AccessibleValue*>(widget);
    QAccessibleValueChangeEvent value(widget, source ? source->spokenValue() : QString());
    QAccessible::updateAccessibility(&value);
}

void setStaleMark(QWidget* widget, const QString& mark)
{
    auto* source = dynamic_cast<AccessibleValue*>(widget);
    // An unchanged mark returns before repainting or notifying, so repeated calls with the same
    // mark cost nothing.
    if (!source || source->staleMark() == mark)
        return;
    setStaleMarkOf(*source, mark);
    widget->update();
    valueChanged(widget);
}

} // namespace accessibility
