#pragma once

namespace havenlist::test {

// What the session manager does when the user logs off or shuts down: asks the program to commit
// its data (QGuiApplication::commitDataRequest), with the session manager the platform gives.
void requestCommitData();

} // namespace havenlist::test
