#pragma once

// The names of panel JSON values, for headers that only declare readers (a record's fromJson).
// Only sources that read values include core/panel_json.h and with it simdjson.h (31k lines).

namespace simdjson::dom {
class element;
class object;
class array;
} // namespace simdjson::dom

namespace panel_json {

using Element = simdjson::dom::element;
using Object = simdjson::dom::object;
using Array = simdjson::dom::array;

} // namespace panel_json
