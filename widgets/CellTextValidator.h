#pragma once

#include <QValidator>

namespace havenlist {

// Keeps line breaks and SUB out of what the cell editor inserts: a collection file holds one
// cell per line, so a CR would split the cell and a SUB would end the file early, and text
// copied from another program ends its lines with CR, LF or both. Of inserted text only what
// precedes its first CR or LF is kept, and SUB characters are dropped. The inserted part is
// found by comparing with the text last accepted, so text that was already in the editor (an LF
// read from a file among it) is left alone.
class CellTextValidator final : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;

    // The editor is about to show this text as it is (the cell's own text).
    void setBaseline(const QString& text) { accepted_ = text; }

    State validate(QString& input, int& pos) const override;

    // Of the inserted text, what may enter a cell.
    static QString cleanInserted(const QString& inserted);

private:
    mutable QString accepted_;
};

} // namespace havenlist
