/*
 * Drives the About box, TForm2, with synthetic keys, clicks and window states, then reads back its
 * widgets' state, and checks the text of helpMessage(). Every test builds its own box, so the
 * order of the tests does not matter. Input goes either to the box itself or to one of its
 * children, and a box that has closed is recognised by isVisible() turning false. The appearance
 * tests compare exact pixels, colours and fonts, so a change to the box's layout has to be made in
 * their tables as well.
 */
#include "app/Havenlist02.h"
#include "widgets/Panel.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using havenlist::Panel;

namespace {

struct KeyCase {
    const char* name;
    Qt::Key key;
    bool closes;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of KeyCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class AboutKeys : public ::testing::TestWithParam<KeyCase> {};

// The key goes to the box, not to a child. For Return, closes is true, so isVisible() must be
// false; for Escape, which closes an ordinary QDialog, the box must still be visible.
TEST_P(AboutKeys, OnlyEnterCloses)
{
    TForm2 box;
    box.show();
    QTest::keyClick(&box, GetParam().key);
    EXPECT_EQ(box.isVisible(), !GetParam().closes);
}

// Qt reports the main Enter key and the keypad's as two different keys, so both have a case. The
// case names become part of the test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(Keys, AboutKeys,
                         ::testing::Values(KeyCase{"Return", Qt::Key_Return, true},
                                           KeyCase{"KeypadEnter", Qt::Key_Enter, true},
                                           KeyCase{"Escape", Qt::Key_Escape, false},
                                           KeyCase{"Space", Qt::Key_Space, false},
                                           KeyCase{"Letter", Qt::Key_A, false},
                                           KeyCase{"F4", Qt::Key_F4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AboutBox, TitleBarCloseButtonCloses)
{
    TForm2 box;
    box.show();
    box.close();
    EXPECT_FALSE(box.isVisible());
}

class AboutPanel : public ::testing::TestWithParam<Qt::MouseButton> {};

// Press and release are sent separately, because a single click would hide the state in between:
// both bevels lowered and the box still open.
TEST_P(AboutPanel, PressLowersAndReleaseRaisesAndCloses)
{
    TForm2 box;
    box.show();
    const QPoint centre = box.Panel1->rect().center();

    QTest::mousePress(box.Panel1, GetParam(), {}, centre);
    EXPECT_EQ(box.Panel1->bevelOuter(), Panel::Bevel::Lowered);
    EXPECT_EQ(box.Panel1->bevelInner(), Panel::Bevel::Lowered);
    EXPECT_TRUE(box.isVisible());

    QTest::mouseRelease(box.Panel1, GetParam(), {}, centre);
    EXPECT_EQ(box.Panel1->bevelOuter(), Panel::Bevel::Raised);
    EXPECT_EQ(box.Panel1->bevelInner(), Panel::Bevel::Raised);
    EXPECT_FALSE(box.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Buttons, AboutPanel, ::testing::Values(Qt::LeftButton, Qt::RightButton));

// The first box is destroyed while still pressed and moved away, so a bevel or position kept
// outside the object would show up in the second.
TEST(AboutBox, EachBoxStartsRaisedAndCentred)
{
    {
        TForm2 first;
        first.show();
        QTest::mousePress(first.Panel1, Qt::LeftButton, {}, first.Panel1->rect().center());
        // Without a panel that is really lowered here, the checks on the second box would prove
        // nothing.
        ASSERT_TRUE(first.Panel1->isLowered());
        first.move(0, 0);
    }
    TForm2 second;
    EXPECT_EQ(second.Panel1->bevelOuter(), Panel::Bevel::Raised);
    EXPECT_EQ(second.Panel1->bevelInner(), Panel::Bevel::Raised);
    // Moved before it is shown, so the box can end up in the centre only if showing it sets the
    // position again.
    second.move(0, 0);
    second.show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The Manhattan length adds both axes: integer rounding may put the centre one pixel off in x
    // or in y, but not in both.
    EXPECT_LE((second.geometry().center() - screen.center()).manhattanLength(), 1);
}

TEST(AboutBox, IsAFixedDialogWhereNothingTakesFocus)
{
    TForm2 box;
    box.show();
    EXPECT_EQ(box.objectName(), QStringLiteral("Form2"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("AbouT"));
    EXPECT_EQ(box.size(), QSize(318, 215));
    // Equal minimum and maximum sizes are what keep the user from resizing the box.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_EQ(box.palette().color(QPalette::Window), QColor(128, 128, 255));
    const Qt::WindowFlags flags = box.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // The mask holds both bits, so the result is false only when neither button is asked for.
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(box.focusWidget(), nullptr);
    EXPECT_EQ(box.Panel1->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(box.Panel1->caption(), QStringLiteral("Oki Doki"));
    EXPECT_EQ(box.Panel1->geometry(), QRect(82, 183, 155, 25));
}

// Title bars that Qt draws itself offer minimise and maximise on every window; the box keeps
// its place and size whichever is pressed.
TEST(AboutBox, ComesBackFromMinimiseAndMaximise)
{
    QWidget owner;
    owner.show();
    TForm2 box(&owner);
    box.show();
    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowMinimized}) {
        box.setWindowState(state);
        // The state may change back only once events are handled, so this runs the event loop
        // until it does or the wait times out. The second state then starts from the restored box.
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.windowState() == Qt::WindowNoState; }))
            << "state " << int(box.windowState());
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(box.size(), QSize(318, 215));
    }
}

TEST(AboutBox, CornerButtonsAreDisabledAndDoNothing)
{
    TForm2 box;
    box.show();
    // The positions mirror each other in the 318 by 215 box. On the right 298 + 11 = 309 leaves 9
    // pixels, as on the left; at the bottom 196 + 11 = 207 leaves 8, as at the top.
    const std::pair<QPushButton*, QPoint> corners[] = {{box.Button1, {9, 8}},
                                                       {box.Button2, {298, 196}},
                                                       {box.Button3, {298, 8}},
                                                       {box.Button4, {9, 196}}};
    for (const auto& [button, topLeft] : corners) {
        EXPECT_EQ(button->geometry(), QRect(topLeft, QSize(11, 11))) << topLeft.x();
        EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(button->text().isEmpty());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_TRUE(box.isVisible());
    }
}

// The face drawn for each face the box asks for, on Debian with scripts/install-deps.sh's fonts:
// Arial and Times New Roman become their metric-compatible Liberation faces, and MS Sans Serif,
// which no free font copies, the system's sans-serif face.
QString faceShownFor(const QString& asked)
{
    if (asked == u"Arial")
        return QStringLiteral("Liberation Sans");
    if (asked == u"Times New Roman")
        return QStringLiteral("Liberation Serif");
    return QStringLiteral("DejaVu Sans");
}

TEST(AboutBox, LabelsStackBackToFrontWithTheirLooks)
{
    // The label is a pointer to member, so the table can be written before a box exists and is
    // applied to one with box.*look.label.
    struct Look {
        QLabel* TForm2::*label;
        QString text;
        QPoint topLeft;
        QString face;
        int pixelSize;
        bool bold;
        bool italic;
        QColor color;
        bool transparent;
    };
    // Rows are in stacking order, back to front, not in order of the labels' numbers: Label4 comes
    // after Label5 so that the blue text at (82, 55) covers the larger cyan one at (77, 53).
    const Look looks[] = {
        {&TForm2::Label1, "Havenlist", {65, 13}, "Arial", 29, true, false, Qt::red, true},
        {&TForm2::Label2,
         "Havenlist",
         {68, 14},
         "Arial",
         28,
         true,
         false,
         QColor(0, 128, 128),
         true},
        {&TForm2::Label3, "v.1.0", {260, 27}, "MS Sans Serif", 13, false, false, Qt::red, false},
        {&TForm2::Label5, "Quorvane", {77, 53}, "Times New Roman", 43, true, true, Qt::cyan, true},
        {&TForm2::Label6, "by", {151, 45}, "MS Sans Serif", 13, true, false, Qt::cyan, false},
        {&TForm2::Label7,
         "Copyright (c) Quorvane",
         {12, 112},
         "MS Sans Serif",
         16,
         true,
         false,
         QColor(128, 0, 128),
         false},
        {&TForm2::Label4, "Quorvane", {82, 55}, "Times New Roman", 41, true, true, Qt::blue, true},
        {&TForm2::Label8,
         "Made by Quorvane",
         {83, 136},
         "Times New Roman",
         15,
         true,
         true,
         Qt::yellow,
         false},
        {&TForm2::Label9,
         "quorvane@example.org",
         {75, 154},
         "MS Sans Serif",
         13,
         false,
         false,
         Qt::yellow,
         false},
    };
    TForm2 box;
    QList<QLabel*> stacked = box.findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    // The loop indexes this list up to 8, so a wrong count has to end the test here.
    ASSERT_EQ(stacked.size(), 9);
    for (int i = 0; i < 9; ++i) {
        const Look& look = looks[i];
        QLabel* label = box.*look.label;
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(stacked[i], label); // children paint in the order they were made
        EXPECT_EQ(label->text(), look.text);
        EXPECT_EQ(label->pos(), look.topLeft);
        EXPECT_EQ(label->size(), label->sizeHint());
        EXPECT_EQ(label->font().family(), look.face);
        // What the user sees: the font actually drawn, not the one asked for.
        const QFontInfo shown(label->font());
        EXPECT_EQ(shown.family().toStdString(), faceShownFor(look.face).toStdString());
        EXPECT_EQ(shown.pixelSize(), look.pixelSize);
        EXPECT_EQ(shown.bold(), look.bold);
        EXPECT_EQ(shown.italic(), look.italic);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), look.color);
        // An opaque label paints its whole rectangle itself, a transparent one its characters
        // only: drawn alone, without the window's background, its corner is clear.
        QImage alone(label->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it is cleared first; otherwise the corner of a
        // transparent label could hold anything.
        alone.fill(Qt::transparent);
        label->render(&alone, {}, {}, QWidget::DrawChildren);
        EXPECT_EQ(alone.pixelColor(0, 0),
                  look.transparent ? QColor(Qt::transparent) : QColor(128, 128, 255));
        // Transparent labels carry the same background colour in their palette, so the difference
        // seen above comes from whether it is painted, not from the colour.
        EXPECT_EQ(label->palette().color(QPalette::Window), QColor(128, 128, 255));
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
    }
}

// The size adds up as 21 characters, two line-end characters and 20 more, 43 in all. The line feed
// at 21 comes before the carriage return at 22, the reverse of the usual pair, and the final count
// rules out any further line break.
TEST(HelpMessage, HoldsTwoSentencesSplitByLineFeedThenCarriageReturn)
{
    const QString text = helpMessage();
    EXPECT_EQ(text.size(), 43);
    EXPECT_EQ(text.left(21), QStringLiteral("You Don`t Need Help !"));
    EXPECT_EQ(text.at(7).unicode(), 96);
    EXPECT_EQ(text.at(21).unicode(), 10);
    EXPECT_EQ(text.at(22).unicode(), 13);
    EXPECT_EQ(text.mid(23), QStringLiteral("Use Your Brain M@n !"));
    EXPECT_EQ(text.count(QChar(10)) + text.count(QChar(13)), 2);
}

} // namespace
