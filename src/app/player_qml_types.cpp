#include "player_qml_types.h"
