/*
 * Reads the login answer's server details, taking "http" when the panel names no protocol.
 */
#include "models/server_info.h"

#include "core/panel_json.h"

ServerInfo ServerInfo::fromJson(panel_json::Object json) {
    return ServerInfo(panel_json::text(json, "url"), panel_json::text(json, "port"),
                      panel_json::text(json, "server_protocol", "http"));
}
