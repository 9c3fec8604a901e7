#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "ShowroomTestSupport.h"
#include "VornicAdvancedTooltip.h"
#include "VornicCustomizedDialog.h"

using namespace ShowroomTest;
using namespace VornicCustomizedUI;

TEST(ShowroomTooltipContent, LinksCarryTheCampaignQuery)
{
	const QString id = "?utm_source=Tessary&utm_medium=Tooltips&utm_campaign=Tooltips";
	const SAdvancedTooltipContentInfo info("T", "D", "", "https://h/help#bkmrk-a", "https://h/t#x#y", "https://v/watch?v=1",
		"https://academy/a", "https://h/blog/b", "", "https://h/p");
	EXPECT_EQ(info.m_documentationLink, "https://h/help" + id + "#bkmrk-a");
	EXPECT_EQ(info.m_tutorialLink, "https://h/t#x" + id + "#y");
	EXPECT_EQ(info.m_youtubeLink, "https://v/watch?v=1" + id);
	EXPECT_EQ(info.m_academyLink, "https://academy/a");
	EXPECT_EQ(info.m_blogLink, "https://h/blog/b" + id);
	EXPECT_TRUE(info.m_scriptingApiLink.isEmpty());
	EXPECT_EQ(info.m_webpageLink, "https://h/p" + id);
}

TEST(ShowroomTooltipMapper, SwitchBroadcastsAndTitleBarsFollow)
{
	App();
	Vornic::CVornicCustomizedDialog dialog;
	new QVBoxLayout(&dialog);
	dialog.SetupVornicDialog(&dialog, "Vornic VR Viewer", false, false, true, true, "#e2b639");
	ASSERT_NE(dialog.titleBar(), nullptr);
	EXPECT_EQ(dialog.titleBar()->helpButton(), nullptr);

	CVornicTooltipContentMapper::enableAdvancedTooltip(true);
	EXPECT_FALSE(CVornicTooltipContentMapper::contentMap().isEmpty());
	ASSERT_NE(dialog.titleBar()->helpButton(), nullptr);
	EXPECT_EQ(dialog.titleBar()->helpButton()->objectName(), "Vornic VR Viewer");
	EXPECT_FALSE(dialog.titleBar()->helpButton()->isHidden());

	CVornicTooltipContentMapper::enableAdvancedTooltip(false);
	EXPECT_TRUE(CVornicTooltipContentMapper::contentMap().isEmpty());
	EXPECT_TRUE(dialog.titleBar()->helpButton()->isHidden());
}

TEST(ShowroomTooltipWidget, ClickModeButtonShowsThePopupOnce)
{
	App();
	CVornicTooltipContentMapper::enableAdvancedTooltip(true);
	QWidget window;
	window.resize(300, 200);
	auto* button = new CVornicToolButton(&window, true, CVornicToolButton::eButtonMode_TooltipOnClick);
	button->setObjectName("Vornic VR Viewer");
	window.show();
	QSignalSpy clicked(button, &QToolButton::clicked);
	QTest::mouseClick(button, Qt::LeftButton);
	EXPECT_EQ(clicked.count(), 1);
	CVornicTooltipWidget* popup = CVornicTooltipWidget::instance();
	ASSERT_NE(popup, nullptr);
	EXPECT_TRUE(popup->isVisible());
	const QLabel* name = popup->findChild<QLabel*>("labelName");
	ASSERT_NE(name, nullptr);
	EXPECT_EQ(name->text(), "Vornic VR Viewer");
	EXPECT_NE(popup->findChild<QLabel*>("labelDocumentation"), nullptr);
	EXPECT_NE(popup->findChild<QLabel*>("labelWebpage"), nullptr);

	// A second request while one is shown is dropped.
	EXPECT_TRUE(CVornicTooltipContentMapper::displayAdvancedTooltip(button, button, QPoint(10, 10)));
	EXPECT_EQ(CVornicTooltipWidget::instance(), popup);

	popup->hide();
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_EQ(CVornicTooltipWidget::instance(), nullptr);

	QObject unnamed;
	EXPECT_FALSE(CVornicTooltipContentMapper::displayAdvancedTooltip(&unnamed, nullptr, QPoint()));
	EXPECT_FALSE(CVornicTooltipContentMapper::displayAdvancedTooltip(nullptr, nullptr, QPoint()));
	CVornicTooltipContentMapper::enableAdvancedTooltip(false);
}

TEST(ShowroomTooltipWidget, PopupHidesItselfAfterItsTime)
{
	App();
	CVornicTooltipContentMapper::enableAdvancedTooltip(true);
	QObject named;
	named.setObjectName("Loading");
	named.setProperty("keyboardShortcut", "Ctrl+L");
	ASSERT_TRUE(CVornicTooltipContentMapper::displayAdvancedTooltip(&named, nullptr, QPoint(500, 400)));
	CVornicTooltipWidget* popup = CVornicTooltipWidget::instance();
	ASSERT_NE(popup, nullptr);
	EXPECT_EQ(popup->findChild<QLabel*>("labelKeyboardShortcut")->text(), "(Ctrl+L)");
	QElapsedTimer clock;
	clock.start();
	while (CVornicTooltipWidget::instance() && clock.elapsed() < 6000)
		QTest::qWait(50);
	EXPECT_EQ(CVornicTooltipWidget::instance(), nullptr);
	EXPECT_GE(clock.elapsed(), 1500);
	CVornicTooltipContentMapper::enableAdvancedTooltip(false);
}
