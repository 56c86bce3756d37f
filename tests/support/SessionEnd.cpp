/*
 * Calls Qt's own private commit step, so no real logoff is needed.
 */
#include "support/SessionEnd.h"

#include <QtGui/private/qguiapplication_p.h>

namespace havenlist::test {

void requestCommitData()
{
    QGuiApplicationPrivate::instance()->commitData();
}

} // namespace havenlist::test
