/*
 * Builds a category from a panel JSON object, passing "Unknown" as the name's fallback.
 */
#include "models/category.h"

#include "core/panel_json.h"

StreamCategory StreamCategory::fromJson(panel_json::Object json) {
    return StreamCategory(panel_json::text(json, "category_id"),
                          panel_json::text(json, "category_name", "Unknown"));
}
