#pragma once

#include <QString>

// The collection file named on the command line, as the path to open: a file: URI on this
// machine (file managers may pass one) becomes its path, anything else is a path taken from
// the current folder.
QString pathOfFileArgument(const QString& argument);
