#pragma once

class QWidget;
class QString;

// The name a box goes by in messages: the text of the label that names it
// (its buddy, its form-layout label, or the label just before it in a grid
// row or a box layout), without its accelerator and trailing colon; empty
// when no label names it.
namespace box_label {

QString of(const QWidget *w);

} // namespace box_label
