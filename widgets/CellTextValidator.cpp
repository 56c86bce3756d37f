/*
 * Repairs text entered in the cell editor instead of refusing it: each check compares the input
 * with the text last accepted, cleans only the stretch that differs, and keeps the result for the
 * next comparison. The cell's own text must be set as the baseline first, or it would be cleaned
 * as if inserted.
 */
#include "widgets/CellTextValidator.h"

#include <algorithm>

namespace havenlist {

namespace {

constexpr QChar kSub(u'\x1a');

} // namespace

QString CellTextValidator::cleanInserted(const QString& inserted)
{
    const auto lineBreak = std::find_if(inserted.cbegin(), inserted.cend(),
                                        [](QChar c) { return c == u'\r' || c == u'\n'; });
    QString kept = inserted.left(lineBreak - inserted.cbegin());
    kept.remove(kSub);
    return kept;
}

QValidator::State CellTextValidator::validate(QString& input, int& pos) const
{
    if (input == accepted_)
        return Acceptable;
    // The changed stretch lies between the longest common prefix and suffix.
    const qsizetype maxCommon = std::min(input.size(), accepted_.size());
    qsizetype prefix = 0;
    while (prefix < maxCommon && input[prefix] == accepted_[prefix])
        ++prefix;
    // Stops short of the prefix so the two never overlap: "aa" grown to "aaa" gives prefix 2,
    // suffix 0 and one inserted "a".
    qsizetype suffix = 0;
    while (suffix < maxCommon - prefix &&
           input[input.size() - 1 - suffix] == accepted_[accepted_.size() - 1 - suffix])
        ++suffix;
    const QString inserted = input.mid(prefix, input.size() - prefix - suffix);
    const QString kept = cleanInserted(inserted);
    // Cleaning only removes characters, so equal sizes mean nothing changed.
    if (kept.size() != inserted.size()) {
        input = input.left(prefix) + kept + input.right(suffix);
        pos = static_cast<int>(prefix + kept.size());
    }
    accepted_ = input;
    return Acceptable;
}

} // namespace havenlist
