#pragma once
// Marks an enemy: the character's gate sensor counts a contact with it as an enemy hit.
#include "engine/Component.h"

class EnemyHandler : public engine::Component {};
