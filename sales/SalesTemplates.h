#pragma once

#include "documents/goods/DocTemplates.h"

// The default templates of the sales documents and their query lists,
// shipped under rep/ (made with the report engine's default-template maker
// from the fields of the print and list queries).
namespace sales_templates {

QList<doc_templates::Shipped> all();

} // namespace sales_templates
