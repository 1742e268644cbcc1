#pragma once

#include <QString>

namespace report {

// The folder of the templates: rep/ beside the program.
QString defaultRepDir();

// Finds a template by name without regard to case: "JXC_CG_RK.frf",
// "rep\\jxc_cg_rk.FRF" or "rep/sub/x.frf" under repDir. A leading "rep"
// folder in the name is the folder itself. Returns the existing file's
// path, or an empty text when there is none.
QString findTemplateFile(const QString &repDir, const QString &name);

// Where a template of that name is (or would be) kept: the existing file
// when there is one, otherwise repDir + the name as given.
QString templatePath(const QString &repDir, const QString &name);

} // namespace report
