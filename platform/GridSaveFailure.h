#pragma once

#include <QString>

namespace db { class DbError; }

// What an inline-edited grid says when the database refuses its row:
// "保存失败！（原因：…）", a duplicate as 名称或编码重复, any other refusal with
// the database's own reason (the Chinese sentence of an engine fault).
QString grid_save_failure(const db::DbError &e);
