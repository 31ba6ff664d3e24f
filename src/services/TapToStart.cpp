/*
 * Passes a press on to the OnTapDown responses, ignoring the pointer's data.
 */
#include "services/TapToStart.h"

void TapToStart::OnPointerDown(const engine::PointerEventData&) { OnTapDown.Invoke(); }
