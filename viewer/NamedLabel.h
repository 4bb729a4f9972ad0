#pragma once
// A label made with its object name, by which tests and settings find it.

#include <QLabel>

namespace zkt {

// Width 0 leaves the width to the layout.
inline QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Text, int Width = 0)
{
    auto* label = new QLabel(Text, Parent);
    label->setObjectName(Name);
    if (Width > 0)
        label->setFixedWidth(Width);
    return label;
}

}  // namespace zkt
