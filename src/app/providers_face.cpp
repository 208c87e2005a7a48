/*
 * Passes the QML singleton's disconnect on to the shared holder registry.
 */
#include "providers_face.h"

#include "providers/registry.h"

void ProvidersFace::disconnect() {
    Providers::instance().disconnect();
}
