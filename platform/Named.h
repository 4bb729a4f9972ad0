#pragma once
// Components are made under the names by which tests and settings find them.

#include <QLatin1String>
#include <QString>

namespace zkt {

// The component under its name.
template <typename Component>
Component* Named(Component* component, const char* name)
{
    component->setObjectName(QLatin1String(name));
    return component;
}

template <typename Component>
Component* Named(Component* component, const QString& name)
{
    component->setObjectName(name);
    return component;
}

}  // namespace zkt
