// Prints the peak resident memory, in KiB, of the program with its main window on screen and,
// when a collection file is named, that collection opened and painted:
// memory_probe [FILE]. Without a file it is the empty program the target is measured against.
#include "BenchDialogs.h"
#include "app/Havenlist01.h"
#include "widgets/StringGrid.h"

#include <QApplication>

#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    havenlist::BenchDialogs dialogs;
    TForm1 form;
    form.show();
    QCoreApplication::processEvents();
    if (argc > 1) {
        dialogs.file = QString::fromLocal8Bit(argv[1]);
        form.Open1Click();
    }
    QCoreApplication::processEvents();
    form.WebGrid1->viewport()->repaint();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    return dialogs.messages == 0 ? 0 : 1;
}
