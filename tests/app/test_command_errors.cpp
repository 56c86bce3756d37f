// Whatever ends a window command early, expected or not, is shown in the error box and the
// window goes on.
#include "app/support/MainWindowFixture.h"

#include "collection/Errors.h"
#include "widgets/Panel.h"

#include <QDialog>

#include <functional>
#include <new>
#include <stdexcept>

using havenlist::test::MainWindowFixture;

namespace {

struct Thrown {
    const char* name;
    std::function<void()> raise;
    QString shown;
};

class CommandErrors : public MainWindowFixture, public testing::WithParamInterface<int> {};

const std::vector<Thrown>& thrownCases()
{
    static const std::vector<Thrown> cases{
        {"LogicError", [] { throw std::logic_error("the about box lost its text"); },
         "error: the about box lost its text."},
        {"OutOfMemory", [] { throw std::bad_alloc(); }, "error: Out of memory."},
        {"NotAnException", [] { throw 42; }, "error: Unexpected error."},
        {"ProgramError", [] { throw havenlist::Error(havenlist::ErrorCode::PrintingInProgress); },
         "error: Printing in progress."},
    };
    return cases;
}

// The About box is driven by the test's script: a throw from there comes from inside the
// command, as a fault in the box's own code would.
TEST_P(CommandErrors, AreShownAndTheWindowGoesOn)
{
    const Thrown& thrown = thrownCases()[static_cast<std::size_t>(GetParam())];
    dialogs.modals.push_back([&thrown](QDialog&) { thrown.raise(); });
    form->About1->trigger();

    EXPECT_EQ(dialogs.shown, (QStringList{"modal: Form2", thrown.shown}));
    EXPECT_TRUE(form->isVisible());
    // The window still takes commands.
    form->AddWeb1->trigger();
    EXPECT_EQ(form->WebCount, 2);
    EXPECT_EQ(countText(), "2");
}

INSTANTIATE_TEST_SUITE_P(Exceptions, CommandErrors, testing::Range(0, 4),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(
                                 thrownCases()[static_cast<std::size_t>(info.param)].name);
                         });

} // namespace
