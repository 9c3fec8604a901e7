/*
 * Drives the dialog shell (title bar, resize grip, help button) and the download progress dialog
 * through their public accessors and synthetic mouse events, then checks geometry, visibility,
 * texts and signals. App() opens each test because a widget cannot be created without the
 * application object, which is shared by the whole run. Drag plays a press, move and release, and
 * serves the tests that move or resize a window. Dialogs are given a layout before
 * SetupVornicDialog, since the title bar is placed into it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "ShowroomTestSupport.h"
#include "VornicAdvancedTooltip.h"
#include "VornicCustomizedDialog.h"
#include "VornicMessage.h"
#include "VornicMessageManager.h"
#include "VornicVRShowroomDownloadProgressBar.h"

using namespace ShowroomTest;

namespace
{

// A drag from a point of the widget by an offset, as the window system delivers it.
void Drag(QWidget* widget, const QPoint& start, const QPoint& offset)
{
	QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, start);
	const QPoint end = start + offset;
	// Built by hand so that it carries the held left button and a global position. The sendEvent
	// call delivers it at once, so a widget that follows the drag has already moved when the
	// release is sent.
	QMouseEvent move(QEvent::MouseMove, QPointF(end), QPointF(widget->mapToGlobal(end)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
	QCoreApplication::sendEvent(widget, &move);
	QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, end);
}

} // namespace

TEST(ShowroomDialogShell, TitleBarBorderAndButtons)
{
	App();
	// Registers the picture bundle by hand, which Qt needs when resources are linked in from a
	// static library. The icon and arrow checks below depend on it.
	Q_INIT_RESOURCE(VornicCustomizedUI);
	Vornic::CVornicCustomizedDialog dialog;
	auto* layout = new QVBoxLayout(&dialog);
	layout->addWidget(new QLabel("content"));
	// Puts the title bar at index 0 of the existing layout and pushes the content label down. With
	// the third flag false the close button stays hidden; the test that clicks it passes true.
	dialog.SetupVornicDialog(&dialog, "Title", true, true, false, false, "#e2b639");
	ASSERT_NE(dialog.titleBar(), nullptr);
	EXPECT_EQ(layout->itemAt(0)->widget(), dialog.titleBar());
	// One pixel on each side leaves room for the border drawn by the style sheet.
	EXPECT_EQ(layout->contentsMargins(), QMargins(1, 1, 1, 1));
	EXPECT_EQ(dialog.objectName(), "VornicDialog");
	// The rule selects by object name, so the border applies to the dialog and is not inherited by
	// its child widgets.
	EXPECT_EQ(dialog.styleSheet(), "#VornicDialog{border:1px groove #2a2e35 ; border-width: 1px 1px 1px 1px;}");
	EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
	EXPECT_NE(dialog.findChild<Vornic::CVornicResizeWidget*>(), nullptr);
	// isVisible() is false for every child of a window that is not shown, so the three checks
	// below mean something only after this call.
	dialog.show();
	EXPECT_FALSE(dialog.titleBar()->closeButton()->isVisible());
	EXPECT_FALSE(dialog.titleBar()->infoButton()->isVisible());
	EXPECT_FALSE(dialog.titleBar()->informativeLabel()->isVisible());
	dialog.setupHelp("https://help.example");
	dialog.setupInformativeText("info");
	EXPECT_TRUE(dialog.titleBar()->infoButton()->isVisible());
	EXPECT_EQ(dialog.titleBar()->informativeLabel()->text(), "info");
	EXPECT_EQ(dialog.titleBar()->header()->text(), "Title");

	// The close button and the resize arrow draw pictures of the program's own bundle.
	EXPECT_FALSE(dialog.titleBar()->closeButton()->icon().pixmap(16, 16).isNull());
	auto* grip = dialog.findChild<Vornic::CVornicResizeWidget*>();
	ASSERT_NE(grip, nullptr);
	EXPECT_FALSE(grip->grip()->pixmap().isNull());

	// Without a layout there is nowhere to put a title bar, so none is made. The setupHelp call at
	// the end must then return quietly although there is no info button to show.
	Vornic::CVornicCustomizedDialog bare;
	bare.SetupVornicDialog(&bare, "No layout", false, false, true, false, "#fff");
	EXPECT_EQ(bare.titleBar(), nullptr);
	bare.setupHelp("x");
}

TEST(ShowroomDialogShell, FormsLayOutTheirChildrenInOrderUnderTheirNames)
{
	App();
	QWidget bar;
	Ui_CVornicCustomizedTitleBar form;
	form.setupUi(&bar);
	EXPECT_EQ(bar.objectName(), "CVornicCustomizedTitleBar");
	EXPECT_EQ(bar.maximumHeight(), 30);
	ASSERT_NE(form.horizontalLayout_2, nullptr);
	// Close button, a fixed and a stretching gap, the title, a stretching gap, the text and the info button.
	QLayout* row = form.horizontalLayout_2;
	// Fatal, because itemAt() returns null beyond the end and the lines below use its result
	// directly.
	ASSERT_EQ(row->count(), 7);
	EXPECT_EQ(row->itemAt(0)->widget(), form.closeToolButton);
	// spacerItem() is null for an entry that holds a widget, which is how gaps and widgets are
	// told apart here.
	ASSERT_NE(row->itemAt(1)->spacerItem(), nullptr);
	EXPECT_EQ(row->itemAt(1)->spacerItem()->sizeHint(), QSize(5, 20));
	EXPECT_EQ(row->itemAt(1)->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
	EXPECT_NE(row->itemAt(2)->spacerItem(), nullptr);
	EXPECT_EQ(row->itemAt(3)->widget(), form.header);
	EXPECT_NE(row->itemAt(4)->spacerItem(), nullptr);
	EXPECT_EQ(row->itemAt(5)->widget(), form.label);
	EXPECT_EQ(row->itemAt(6)->widget(), form.infoToolButton);
	EXPECT_EQ(form.header->font().pointSize(), 12);
	EXPECT_EQ(form.label->text(), "TextLabel");
	EXPECT_EQ(form.infoToolButton->toolTip(), "Help");

	// A widget that already has a name keeps it.
	QWidget strip;
	strip.setObjectName("grip");
	Ui_CVornicResizeWidget gripForm;
	gripForm.setupUi(&strip);
	EXPECT_EQ(strip.objectName(), "grip");
	EXPECT_EQ(strip.maximumHeight(), 16);
	ASSERT_NE(gripForm.resizeLabel, nullptr);
	EXPECT_EQ(gripForm.resizeLabel->objectName(), "resizeLabel");
	EXPECT_EQ(gripForm.resizeLabel->size(), QSize(8, 8));
	EXPECT_EQ(gripForm.resizeLabel->cursor().shape(), Qt::SizeFDiagCursor);
}

TEST(ShowroomDialogShell, DraggingTheTitleBarMovesTheWindow)
{
	App();
	Vornic::CVornicCustomizedDialog dialog;
	new QVBoxLayout(&dialog);
	dialog.SetupVornicDialog(&dialog, "Drag", false, false, true, false, "#e2b639");
	dialog.resize(300, 200);
	dialog.move(100, 100);
	dialog.show();
	{
		Vornic::CVornicCustomizedTitleBar* bar = dialog.titleBar();
		QSignalSpy finished(bar, &Vornic::CVornicCustomizedTitleBar::actionFinished);
		// The window must move by the offset, wherever on the bar the press was: 100 + 40 = 140
		// and 100 + 30 = 130. The finished signal comes once per drag, not once per move.
		Drag(bar, QPoint(50, 10), QPoint(40, 30));
		EXPECT_EQ(dialog.pos(), QPoint(140, 130));
		EXPECT_EQ(finished.count(), 1);
	}
}

TEST(ShowroomDialogShell, EmbeddedBarsStayInsideTheirParent)
{
	App();
	QWidget parent;
	parent.resize(400, 300);
	struct Case
	{
		QSize size;
		QPoint offset;
		QPoint expected;
	};
	// The parent is 400 by 300 and each target starts at (10, 10). Dragging a 100 by 50 target far
	// out stops it at 400 - 100 = 300 and 300 - 50 = 250, or at 0 in the other direction. A 500 by
	// 400 target does not fit, so 400 - 500 would give a negative limit; it is held at (0, 0)
	// instead.
	const Case cases[] = {
		{{100, 50}, {1000, 1000}, {300, 250}},
		{{100, 50}, {-1000, -1000}, {0, 0}},
		{{500, 400}, {60, 70}, {0, 0}},
	};
	for (const Case& c : cases)
	{
		auto* target = new QWidget(&parent);
		target->setGeometry(QRect(QPoint(10, 10), c.size));
		// The bar is a child of the target and drags it, not itself, inside the outer widget.
		auto* bar = new Vornic::CVornicCustomizedTitleBar(target, "Embedded", true, false, "#fff");
		bar->setGeometry(0, 0, c.size.width(), 30);
		parent.show();
		Drag(bar, QPoint(5, 5), c.offset);
		EXPECT_EQ(target->pos(), c.expected) << c.size.width() << " " << c.offset.x();
		// Takes the bar with it, so the next case starts with an empty parent.
		delete target;
	}
}

TEST(ShowroomDialogShell, OnlyTheArrowStartsResizing)
{
	App();
	Vornic::CVornicCustomizedDialog dialog;
	new QVBoxLayout(&dialog);
	dialog.SetupVornicDialog(&dialog, "Grip", false, true, true, false, "#e2b639");
	dialog.resize(300, 200);
	dialog.show();
	auto* grip = dialog.findChild<Vornic::CVornicResizeWidget*>();
	ASSERT_NE(grip, nullptr);
	auto* arrow = grip->findChild<QLabel*>("resizeLabel");
	ASSERT_NE(arrow, nullptr);
	const QSize before = dialog.size();
	// The point (2, 2) lies on the strip but beside the arrow.
	Drag(grip, QPoint(2, 2), QPoint(50, 40));
	EXPECT_EQ(dialog.size(), before);
	// The events go to the strip, which decides by position, so the arrow's centre is converted to
	// the strip's coordinates.
	const QPoint onArrow = arrow->mapTo(grip, arrow->rect().center());
	Drag(grip, onArrow, QPoint(50, 40));
	EXPECT_NE(dialog.size(), before);
	// A release clears the grip: a later move without a press leaves the size alone.
	const QSize after = dialog.size();
	// No button is held and the global position is far from the last one; if the grip were still
	// taken, the dialog would change size.
	QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(grip->mapToGlobal(QPoint(200, 200))), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
	QCoreApplication::sendEvent(grip, &move);
	EXPECT_EQ(dialog.size(), after);
}

TEST(ShowroomDialogShell, CloseButtonClosesTheDialog)
{
	App();
	Vornic::CVornicCustomizedDialog dialog;
	new QVBoxLayout(&dialog);
	dialog.SetupVornicDialog(&dialog, "Close", false, false, true, false, "#e2b639");
	dialog.show();
	ASSERT_TRUE(dialog.isVisible());
	// Closing by the button counts as a refusal of the dialog, as its result shows.
	QTest::mouseClick(dialog.titleBar()->closeButton(), Qt::LeftButton);
	EXPECT_FALSE(dialog.isVisible());
	EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(ShowroomDialogShell, VisibilityMessagesShowAndHideTheHelpButton)
{
	App();
	// The switch is global to the program, so its value is kept and put back at the end of the
	// test.
	const bool wasEnabled = VornicCustomizedUI::CVornicTooltipContentMapper::isAdvancedTooltipEnabled();
	VornicCustomizedUI::CVornicTooltipContentMapper::enableAdvancedTooltip(true);
	Vornic::CVornicCustomizedTitleBar bar(nullptr, "T", true, true, "#fff");
	const Vornic::CVornicString name(Vornic::CVornicCustomizedTitleBar::VisibilityMessageName());

	// The first message makes the help button; its value shows it, a message without one hides it.
	Vornic::CVornicMessage show {name};
	show.SetNamedValue(Vornic::CVornicString(L"visibility"), true);
	// The bar has reacted by the time this returns; the checks follow without turning the event
	// loop.
	Vornic::CVornicMessageManager::Instance()->DistributeMessage(show, Vornic::CVornicString(L"test"));
	ASSERT_NE(bar.helpButton(), nullptr);
	// isHidden() is asked instead of isVisible(), because the bar itself is never shown and
	// isVisible() would be false in both states.
	EXPECT_FALSE(bar.helpButton()->isHidden());
	Vornic::CVornicMessage bare {name};
	Vornic::CVornicMessageManager::Instance()->DistributeMessage(bare, Vornic::CVornicString(L"test"));
	EXPECT_TRUE(bar.helpButton()->isHidden());
	VornicCustomizedUI::CVornicTooltipContentMapper::enableAdvancedTooltip(wasEnabled);
}

TEST(ShowroomProgressDialog, TextSwitchesNearTheEndAndScreenshotIsSaved)
{
	App();
	CVornicVRShowroomDownloadProgressBar dialog("Package");
	EXPECT_EQ(dialog.label()->text(), "Downloading Package");
	ASSERT_NE(dialog.titleBar(), nullptr);
	EXPECT_EQ(dialog.titleBar()->header()->text(), "Vornic VR Viewer");
	dialog.show();
	dialog.progress(40, 100);
	EXPECT_EQ(dialog.progressBar()->value(), 40);
	EXPECT_EQ(dialog.progressBar()->maximum(), 100);
	// Lets pending layout and paint events run before the picture is taken.
	QCoreApplication::processEvents();
	const QString shot = QDir::currentPath() + "/showroom_progress_dialog.png";
	EXPECT_TRUE(dialog.grab().save(shot, "PNG"));
	EXPECT_TRUE(QFileInfo(shot).size() > 0);

	// The switch to "Installing..." lies at 95 percent: 94 of 100 keeps the download text and 95
	// of 100 changes it.
	dialog.progress(94, 100);
	EXPECT_EQ(dialog.label()->text(), "Downloading Package");
	dialog.progress(95, 100);
	EXPECT_EQ(dialog.label()->text(), "Installing...");
	// The change is one-way; falling back to 10 percent does not bring the old text back.
	dialog.progress(10, 100);
	EXPECT_EQ(dialog.name(), "Installing...");

	CVornicVRShowroomDownloadProgressBar unknown("x");
	// A total of -1 means the size is unknown, and the dialog then shows the later text at once.
	unknown.progress(3, -1);
	EXPECT_EQ(unknown.label()->text(), "Installing...");
	CVornicVRShowroomDownloadProgressBar huge("big");
	// Both numbers exceed the 2,147,483,647 that the bar's int range can hold, so they have to be
	// scaled down. Half done must stay half done: twice the value equals the maximum, give or take
	// 2 for rounding.
	huge.progress(3000000000LL, 6000000000LL);
	EXPECT_GT(huge.progressBar()->maximum(), 0);
	EXPECT_NEAR(huge.progressBar()->value() * 2.0, huge.progressBar()->maximum(), 2.0);
}

TEST(ShowroomProgressDialog, ClosingCancelsButAcceptDoesNot)
{
	App();
	CVornicVRShowroomDownloadProgressBar dialog("Package");
	QSignalSpy cancelled(&dialog, &CVornicVRShowroomDownloadProgressBar::cancel_downloads);
	dialog.show();
	// Accepting is how a finished download closes the dialog, so it must not ask for a cancel.
	dialog.accept();
	EXPECT_EQ(cancelled.count(), 0);
	// accept() has hidden the dialog, so it is shown again for the click. The single signal
	// counted afterwards comes from the close button.
	dialog.show();
	QTest::mouseClick(dialog.titleBar()->closeButton(), Qt::LeftButton);
	EXPECT_EQ(cancelled.count(), 1);
	EXPECT_FALSE(dialog.isVisible());
}
