#include "browse_qml_types.h"
