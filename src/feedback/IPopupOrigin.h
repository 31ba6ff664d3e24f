#pragma once
// Where the crystal popups start on screen: above the carried ladder stack. The stack implements
// it, so the popups in this library need not know the character's library.
#include "engine/Math.h"

class IPopupOrigin {
public:
    virtual ~IPopupOrigin() = default;
    // The world position the popups rise from, before the offsets below are added.
    virtual engine::Vector3 PopupOriginPosition() const = 0;
    // The stack's popup offsets: x is added to the world z, y to the world height.
    virtual engine::Vector2 PopupCoordinates() const = 0;
};
