#pragma once

#include <QString>

// The collection file named on the command line, as the path to open: a file: URI on this
// machine (file managers may pass one) becomes its path, anything else is a path taken from
// the current folder. `argument` is the parsed FILE; `argv` holds its bytes, which a name that
// is not UTF-8 needs (see FileNames.h).
QString pathOfFileArgument(const QString& argument, int argc = 0,
                           const char* const* argv = nullptr);
