#include "guide_qml_types.h"
