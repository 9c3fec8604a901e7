/*
 * Covers the advanced tooltips from three sides: the links and table entries that feed them, the
 * static switch in CVornicTooltipContentMapper, and the popup widget with its arrow, preview and
 * lifetime. Turning the switch on fills the content map and builds the title bars' help buttons;
 * turning it off empties the map again. That state is shared by the whole process, so a test that
 * turns the switch on turns it off at its end. The popup on display is reached through
 * CVornicTooltipWidget::instance(), which is null once the popup has gone.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "ShowroomTestSupport.h"
#include "VornicAdvancedTooltip.h"
#include "VornicMessage.h"
#include "VornicMessageManager.h"
#include "VornicCustomizedDialog.h"

using namespace ShowroomTest;
using namespace VornicCustomizedUI;

TEST(ShowroomTooltipContent, LinksCarryTheCampaignQuery)
{
	const QString id = "?utm_source=Tessary&utm_medium=Tooltips&utm_campaign=Tooltips";
	// The arguments after the name and description are the image path, then the links for
	// documentation, tutorial, video, academy, blog, scripting API and web page, in that order.
	const SAdvancedTooltipContentInfo info("T", "D", "", "https://h/help#bkmrk-a", "https://h/t#x#y", "https://v/watch?v=1",
		"https://academy/a", "https://h/blog/b", "", "https://h/p");
	EXPECT_EQ(info.m_documentationLink, "https://h/help" + id + "#bkmrk-a");
	EXPECT_EQ(info.m_tutorialLink, "https://h/t#x" + id + "#y");
	EXPECT_EQ(info.m_youtubeLink, "https://v/watch?v=1" + id);
	EXPECT_EQ(info.m_academyLink, "https://academy/a");
	EXPECT_EQ(info.m_blogLink, "https://h/blog/b" + id);
	// An empty link stays empty. If the query were added to it, the tooltip would take it for a
	// link, and the counts of non-empty links in the table test would be wrong.
	EXPECT_TRUE(info.m_scriptingApiLink.isEmpty());
	EXPECT_EQ(info.m_webpageLink, "https://h/p" + id);
}

namespace
{

// Receiver for the message manager that counts calls without looking at the message. It is
// registered by address and lives on the test's stack, so it must be unregistered before it goes
// out of scope.
struct HelpVisibilityCounter
{
	void OnMessage(Vornic::CVornicMessage&) { ++m_calls; }
	int m_calls = 0;
};

} // namespace

TEST(ShowroomTooltipMapper, SwitchBroadcastsAndTitleBarsFollow)
{
	App();
	Vornic::CVornicCustomizedDialog dialog;
	// Built with the dialog as its parent, the layout installs itself there and is deleted with
	// it, so no pointer is kept.
	new QVBoxLayout(&dialog);
	dialog.SetupVornicDialog(&dialog, "Vornic VR Viewer", false, false, true, true, "#e2b639");
	ASSERT_NE(dialog.titleBar(), nullptr);
	// Before the switch is first turned on there is no button at all; after it is turned off again
	// the button exists but is hidden. The two states are checked differently for that reason.
	EXPECT_EQ(dialog.titleBar()->helpButton(), nullptr);

	CVornicTooltipContentMapper::enableAdvancedTooltip(true);
	EXPECT_FALSE(CVornicTooltipContentMapper::contentMap().isEmpty());
	ASSERT_NE(dialog.titleBar()->helpButton(), nullptr);
	// The button is named after the dialog's title, and that name is the key under which its
	// tooltip is looked up.
	EXPECT_EQ(dialog.titleBar()->helpButton()->objectName(), "Vornic VR Viewer");
	// isHidden() is asked instead of isVisible() because the dialog is never shown, and a child of
	// an unshown window is not visible even when it is not hidden.
	EXPECT_FALSE(dialog.titleBar()->helpButton()->isHidden());

	CVornicTooltipContentMapper::enableAdvancedTooltip(false);
	EXPECT_TRUE(CVornicTooltipContentMapper::contentMap().isEmpty());
	EXPECT_TRUE(dialog.titleBar()->helpButton()->isHidden());

	// Only a change of the switch is broadcast: on, on, off, on sends three messages.
	HelpVisibilityCounter counter;
	// Registered while the switch is off, so the two changes above are not counted and the first
	// call below is a real change.
	Vornic::CVornicMessageManager::Instance()->RegisterTo(&counter, Vornic::CVornicString(Vornic::CVornicCustomizedTitleBar::VisibilityMessageName()));
	CVornicTooltipContentMapper::enableAdvancedTooltip(true);
	CVornicTooltipContentMapper::enableAdvancedTooltip(true);
	CVornicTooltipContentMapper::enableAdvancedTooltip(false);
	CVornicTooltipContentMapper::enableAdvancedTooltip(true);
	EXPECT_EQ(counter.m_calls, 3);
	Vornic::CVornicMessageManager::Instance()->UnregisterFromAll(&counter);
	CVornicTooltipContentMapper::enableAdvancedTooltip(false);
}

TEST(ShowroomTooltipWidget, ClickModeButtonShowsThePopupOnce)
{
	App();
	CVornicTooltipContentMapper::enableAdvancedTooltip(true);
	QWidget window;
	window.resize(300, 200);
	auto* button = new CVornicToolButton(&window, true, CVornicToolButton::eButtonMode_TooltipOnClick);
	// The name must be set before the click, since the mapper finds the content by it.
	button->setObjectName("Vornic VR Viewer");
	window.show();
	// Showing the popup must not swallow the click or repeat it: the button still emits clicked
	// exactly once.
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
	// The dropped request still answers true, so the unchanged pointer is what proves that no
	// second popup replaced the first.
	EXPECT_EQ(CVornicTooltipWidget::instance(), popup);

	// Hiding the popup leads to a deferred delete, which would otherwise wait for an event loop.
	// Sending those events by hand makes instance() null before the next check.
	popup->hide();
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_EQ(CVornicTooltipWidget::instance(), nullptr);

	// An object without a name has no key to look up, and a null object is refused as well; both
	// calls report false.
	QObject unnamed;
	EXPECT_FALSE(CVornicTooltipContentMapper::displayAdvancedTooltip(&unnamed, nullptr, QPoint()));
	EXPECT_FALSE(CVornicTooltipContentMapper::displayAdvancedTooltip(nullptr, nullptr, QPoint()));
	CVornicTooltipContentMapper::enableAdvancedTooltip(false);
}

TEST(ShowroomTooltipWidget, PopupHidesItselfAfterItsTime)
{
	App();
	CVornicTooltipContentMapper::enableAdvancedTooltip(true);
	// A plain QObject is enough here: the mapper takes the key from its object name and the
	// shortcut from its dynamic property, which the popup shows in brackets, "Ctrl+L" as
	// "(Ctrl+L)".
	QObject named;
	named.setObjectName("Loading");
	named.setProperty("keyboardShortcut", "Ctrl+L");
	ASSERT_TRUE(CVornicTooltipContentMapper::displayAdvancedTooltip(&named, nullptr, QPoint(500, 400)));
	CVornicTooltipWidget* popup = CVornicTooltipWidget::instance();
	ASSERT_NE(popup, nullptr);
	EXPECT_EQ(popup->findChild<QLabel*>("labelKeyboardShortcut")->text(), "(Ctrl+L)");
	QElapsedTimer clock;
	clock.start();
	// qWait runs the event loop, so the popup's own timing and deletion can proceed. The limit of
	// 6000 ms makes a popup that never closes fail the test instead of hanging it.
	while (CVornicTooltipWidget::instance() && clock.elapsed() < 6000)
		QTest::qWait(50);
	EXPECT_EQ(CVornicTooltipWidget::instance(), nullptr);
	// The clock starts after the popup is displayed, so it measures slightly less than the popup's
	// real lifetime.
	EXPECT_GE(clock.elapsed(), 1500);
	CVornicTooltipContentMapper::enableAdvancedTooltip(false);
}

TEST(ShowroomTooltipContent, TheTableHoldsNinetyEntries)
{
	App();
	const QString campaign = SAdvancedTooltipContentInfo::SourceIdentifier();
	// The flag selects between two variants of the table. They hold the same keys in the same
	// order and are compared entry by entry, with the documentation links counted separately for
	// each.
	const auto other = CVornicTooltipContentMapper::tooltipsContent(false);
	const auto designer = CVornicTooltipContentMapper::tooltipsContent(true);
	// Fatal on purpose: the loop uses one index for both lists.
	ASSERT_EQ(other.size(), 90);
	ASSERT_EQ(designer.size(), 90);

	QMap<qsizetype, int> keySizes;
	QSet<QString> names;
	QSet<QStringList> keys;
	int images = 0, documentation = 0, designerDocumentation = 0, differingDocumentation = 0, tutorials = 0, videos = 0,
		academy = 0, articles = 0, scripting = 0, webpages = 0, helpButtons = 0, documents = 0;
	for (qsizetype i = 0; i < other.size(); ++i)
	{
		const QStringList& key = other[i].first;
		const SAdvancedTooltipContentInfo& info = other[i].second;
		const SAdvancedTooltipContentInfo& alternative = designer[i].second;
		EXPECT_EQ(designer[i].first, key);
		++keySizes[key.size()];
		keys.insert(key);
		for (const QString& name : key)
		{
			// A name may occur in one key only, because a name in two keys would make the lookup
			// ambiguous. It is tested before being inserted, or each name would find itself.
			EXPECT_FALSE(names.contains(name)) << name.toStdString();
			names.insert(name);
			helpButtons += name.endsWith("HelpButton") ? 1 : 0;
		}
		EXPECT_FALSE(info.m_name.isEmpty());
		EXPECT_FALSE(info.m_description.isEmpty());
		// A remaining "%1" would mean that a placeholder was shown to the user instead of its
		// value.
		EXPECT_FALSE(info.m_description.contains("%1")) << info.m_name.toStdString();
		documents += info.m_description.startsWith("<html>") ? 1 : 0;
		if (!info.m_imagePath.isEmpty())
		{
			++images;
			EXPECT_TRUE(info.m_imagePath.startsWith(":/CVornicTessary/Resources/tooltips/previews/")) << info.m_imagePath.toStdString();
		}
		documentation += info.m_documentationLink.isEmpty() ? 0 : 1;
		designerDocumentation += alternative.m_documentationLink.isEmpty() ? 0 : 1;
		differingDocumentation += info.m_documentationLink != alternative.m_documentationLink ? 1 : 0;
		tutorials += info.m_tutorialLink.isEmpty() ? 0 : 1;
		videos += info.m_youtubeLink.isEmpty() ? 0 : 1;
		academy += info.m_academyLink.isEmpty() ? 0 : 1;
		articles += info.m_blogLink.isEmpty() ? 0 : 1;
		scripting += info.m_scriptingApiLink.isEmpty() ? 0 : 1;
		webpages += info.m_webpageLink.isEmpty() ? 0 : 1;
		// Every link but the academy's carries the campaign query.
		for (const QString* link : {&info.m_documentationLink, &alternative.m_documentationLink, &info.m_tutorialLink, &info.m_youtubeLink,
				 &info.m_blogLink, &info.m_scriptingApiLink, &info.m_webpageLink})
		{
			if (!link->isEmpty())
			{
				EXPECT_TRUE(link->contains(campaign)) << link->toStdString();
			}
		}
		EXPECT_FALSE(info.m_academyLink.contains(campaign));
	}
	// Keys by their number of names: 56 + 33 + 1 gives the 90 entries, and 56 * 1 + 33 * 2 + 1 * 5
	// gives the 127 distinct names checked next.
	EXPECT_EQ(keySizes, (QMap<qsizetype, int> {{1, 56}, {2, 33}, {5, 1}}));
	EXPECT_EQ(names.size(), 127);
	EXPECT_EQ(keys.size(), 90);
	EXPECT_EQ(helpButtons, 3);
	EXPECT_EQ(documents, 3);
	EXPECT_EQ(images, 19);
	EXPECT_EQ(documentation, 56);
	// An entry with a link in just one variant also counts as differing, so 59 links against 56
	// accounts for at least three of the 31 differences.
	EXPECT_EQ(designerDocumentation, 59);
	EXPECT_EQ(differingDocumentation, 31);
	EXPECT_EQ(tutorials, 2);
	EXPECT_EQ(videos, 61);
	EXPECT_EQ(academy, 7);
	EXPECT_EQ(articles, 20);
	EXPECT_EQ(scripting, 3);
	EXPECT_EQ(webpages, 11);

	bool shortcutFilled = false;
	for (const auto& entry : other)
		shortcutFilled = shortcutFilled || entry.second.m_description.contains("Ctrl+B");
	EXPECT_TRUE(shortcutFilled);

	CVornicTooltipContentMapper::enableAdvancedTooltip(true);
	EXPECT_EQ(CVornicTooltipContentMapper::contentMap().size(), 90);
	CVornicTooltipContentMapper::enableAdvancedTooltip(false);
}

TEST(ShowroomTooltipWidget, TheArrowShapesTheWindow)
{
	App();
	// Resources linked in from a static library need this call to be registered; without them the
	// arrow's pixmap would be null.
	Q_INIT_RESOURCE(VornicCustomizedUI);
	QScreen* screen = QGuiApplication::primaryScreen();
	ASSERT_NE(screen, nullptr);
	// Integer halves of the screen. The popup picks its arrow by comparing positions with them, so
	// the last case can hit the border exactly with half.x().
	const QPoint half(screen->geometry().width() / 2, screen->geometry().height() / 2);
	const SAdvancedTooltipContentInfo content("Title", "A description long enough to take a few lines of the tooltip's body.", "", "",
		"", "", "", "", "", "");

	{
		// Upper left: the arrow at the top of the left column, the rest of that column cut away.
		CVornicTooltipWidget popup(content, "", nullptr);
		const int H = popup.height();
		popup.showAppropriateVisualImmersiveArrow(QPoint(10, 10));
		EXPECT_EQ(popup.findChild<QLabel*>("labelRight"), nullptr);
		const QLabel* arrow = popup.findChild<QLabel*>("labelLeft");
		ASSERT_NE(arrow, nullptr);
		ASSERT_FALSE(arrow->pixmap().isNull());
		const QSize cell = arrow->size();
		// Keeps the point probed just below the arrow inside the window; outside it, the check
		// that it is cut away would pass for the wrong reason.
		ASSERT_LT(cell.height() + 2, H);
		const QRegion shape = popup.mask();
		EXPECT_TRUE(shape.contains(QPoint(cell.width() + 5, H / 2)));
		EXPECT_FALSE(shape.contains(QPoint(cell.width() / 2, cell.height() + 1)));
		// Inside the cell the mask's set pixels are cut, the arrow's stay.
		EXPECT_TRUE(shape.contains(QPoint(cell.width() - 1, 0)));
		EXPECT_FALSE(shape.contains(QPoint(0, cell.height() - 1)));
	}
	{
		// Lower right: the arrow at the bottom of the right column.
		CVornicTooltipWidget popup(content, "", nullptr);
		const int W = popup.width();
		const int H = popup.height();
		popup.showAppropriateVisualImmersiveArrow(QPoint(half.x() * 2 - 10, half.y() * 2 - 10));
		EXPECT_EQ(popup.findChild<QLabel*>("labelLeft"), nullptr);
		const QLabel* arrow = popup.findChild<QLabel*>("labelRight");
		ASSERT_NE(arrow, nullptr);
		const QSize cell = arrow->size();
		const QRegion shape = popup.mask();
		EXPECT_FALSE(shape.contains(QPoint(W - cell.width() / 2 - 1, 1)));
		// The cell's inner upper corner stays while the window's outermost corner is cut, which
		// shows that the arrow's own mask is applied and not a plain rectangle.
		EXPECT_TRUE(shape.contains(QPoint(W - cell.width(), H - cell.height())));
		EXPECT_FALSE(shape.contains(QPoint(W - 1, H - 1)));
		EXPECT_TRUE(shape.contains(QPoint(W / 2, H / 2)));
	}
	{
		// On the border between the halves: no arrow and no shape.
		CVornicTooltipWidget popup(content, "", nullptr);
		popup.showAppropriateVisualImmersiveArrow(QPoint(half.x(), 10));
		EXPECT_NE(popup.findChild<QLabel*>("labelLeft"), nullptr);
		EXPECT_NE(popup.findChild<QLabel*>("labelRight"), nullptr);
		EXPECT_TRUE(popup.mask().isEmpty());
	}
}

// The whole suffix decides, after lower-casing: "picture.PNG" gives "png" and is shown, while
// "archive.tar.png" gives "tar.png" and gets no preview label.
TEST(ShowroomTooltipWidget, PreviewsByTheirWholeLowerCasedSuffix)
{
	App();
	const QString folder = NewFolder("previews");
	QImage image(40, 20, QImage::Format_RGB32);
	image.fill(Qt::red);
	struct Case
	{
		const char* name;
		bool shown;
	};
	for (const Case& c : {Case {"picture.PNG", true}, Case {"archive.tar.png", false}})
	{
		const QString path = folder + "/" + c.name;
		// The format is given explicitly, so both files hold a valid picture and nothing but the
		// name can make the difference.
		ASSERT_TRUE(image.save(path, "PNG")) << c.name;
		const SAdvancedTooltipContentInfo content("Title", "Text", path, "", "", "", "", "", "", "");
		CVornicTooltipWidget popup(content, "", nullptr);
		EXPECT_EQ(popup.findChild<QLabel*>("labelPreview") != nullptr, c.shown) << c.name;
		if (c.shown)
		{
			EXPECT_EQ(popup.width(), 40);
			// The still is drawn at its own height, across the width the preview has.
			QLabel* preview = popup.findChild<QLabel*>("labelPreview");
			const QImage drawn = preview->grab().toImage();
			int red = 0;
			for (int y = 0; y < drawn.height(); ++y)
				for (int x = 0; x < drawn.width(); ++x)
					red += drawn.pixelColor(x, y) == QColor(Qt::red);
			// Twenty full rows must be red. A label 38 pixels wide gives 20 * 38 = 760; one of 50
			// still gives 20 * 40 = 800, because the picture is not stretched.
			EXPECT_EQ(red, 20 * std::min(drawn.width(), 40)) << drawn.width() << "x" << drawn.height();
		}
	}
}
