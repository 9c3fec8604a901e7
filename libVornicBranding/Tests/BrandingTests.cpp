/*
 * Checks which texts, numbers, flags and lists CVornicBranding gives for an edition key and a
 * product type. The key selects a row, the generic section supplies what the row leaves open, and
 * some texts also depend on the type. An empty key is replaced by one derived from the running
 * executable, so the expected "vornicbrandingtests" holds only while the test binary has that
 * name. One test uses the shared instance, whose type must be set before getInstance is first
 * called; the others build objects of their own.
 */
#include "VornicBranding.h"

#include <gtest/gtest.h>

#include <cctype>

using Vornic::CVornicBranding;
using B = CVornicBranding;

TEST(VornicBranding, EditionKeyFromExecutablePath)
{
	// The key is the last path part after either kind of slash, without its last extension and in
	// lower case; spaces stay. "Tool.beta.bin" loses only ".bin" and gives "tool.beta", while in
	// ".hidden" the only dot comes first, so nothing is left.
	struct
	{
		const char* path;
		const char* key;
	} cases[] = {
		{"/opt/vornic/bin/VornicVRShowroom", "vornicvrshowroom"},
		{"/usr/bin/Tool.beta.bin", "tool.beta"},
		{"C:\\Programs\\Vornic\\Tessary.exe", "tessary"},
		{"/home/u/.hidden", ""},
		{"Plain", "plain"},
		{"/opt/Aldersoft Studio/Aldersoft Studio", "aldersoft studio"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(B::EditionKeyFromPath(c.path), c.key) << c.path;
}

TEST(VornicBranding, TypeIsDeclaredOnceBeforeFirstUse)
{
	EXPECT_TRUE(B::setBrandingType(B::TypeViewer));
	// The second call reports success too, yet the texts below are those of TypeViewer: the first
	// declared type stays in force.
	EXPECT_TRUE(B::setBrandingType(B::TypeAdmin));
	B* branding = B::getInstance();
	ASSERT_EQ(branding, B::getInstance());
	EXPECT_EQ(branding->getBranding(), "vornicbrandingtests"); // from /proc/self/exe
	EXPECT_EQ(branding->getString(B::ProductName), "Vornic VR Viewer");
	EXPECT_EQ(branding->getString(B::ApplicationName), "Vornic VR Showroom");
}

TEST(VornicBranding, ShowroomKeyAndGenericSection)
{
	// None of these selects an edition row, so all four must give the same generic values.
	// "Aldersoft Studio" differs from a real key only in its capitals; the constructor keeps the
	// key as passed and does not lower its case.
	for (const char* key : {"vornicvrshowroom", "", "VornicVRShowroom", "Aldersoft Studio"})
	{
		SCOPED_TRACE(key);
		B b(key, B::TypeViewer);
		// An empty stored key means: derive it from the executable again.
		EXPECT_EQ(b.getBranding(), *key != 0 ? std::string(key) : std::string("vornicbrandingtests"));
		EXPECT_EQ(b.getString(B::OrganizationName), "Vornic");
		EXPECT_EQ(b.getString(B::ProductShortName), "VR Viewer");
		EXPECT_EQ(b.getString(B::ApplicationName), "Vornic VR Showroom");
		EXPECT_EQ(b.getString(B::ShowroomRegistrationName), "Vornic VR Showroom");
		EXPECT_EQ(b.getString(B::ShowroomExecutableName), "VornicVRShowroom");
		EXPECT_EQ(b.getString(B::ViewerRelativePath), "/VR Viewer/Vornic VR Viewer.app");
		EXPECT_EQ(b.getString(B::ViewerSplashShowroom), ":/CVornicVRShowroom/Resources/RIZiziriSplash.png");
		EXPECT_EQ(b.getInteger(B::VersionMajor), 17);
		EXPECT_EQ(b.getInteger(B::DisplayVersion), 2026);
		EXPECT_EQ(b.getBoolean(B::AdvancedTooltips), B::TriTrue);
		EXPECT_EQ(b.getBoolean(B::Flag15), B::TriFalse);
		EXPECT_EQ(b.getString(B::WindowIcon), ":/CVornicTessary/Resources/logo 130-130.png");
		EXPECT_EQ(b.getString(B::UnusedText), "");
		EXPECT_EQ(b.getFeature(B::FeatureVR), "VR");
		EXPECT_EQ(b.getHelp(B::ScriptingHelpTitle), "Scripting Help");
		EXPECT_EQ(b.getFeaturesList().size(), 11u);
		EXPECT_EQ(b.getTessaryHelp().size(), 12u);
		EXPECT_EQ(b.getWorkbenchesList().size(), 10u);
		EXPECT_EQ(b.getLibrariesList().size(), 7u);
		EXPECT_EQ(b.getImportersList().size(), 38u);
		// The size alone would not show which importer is absent, so the one left out is checked
		// by its value.
		EXPECT_EQ(b.getImportersList().count(static_cast<B::Importer>(31)), 0u);
		EXPECT_EQ(b.getExportersList().size(), 29u);
		const B::splashScreen splash = b.getSplashScreen();
		EXPECT_EQ(splash.kind, 1);
		EXPECT_EQ(splash.imagePrefix, ":/CVornicTessary/Resources/SplashScreen_");
		EXPECT_EQ(splash.fontSize, 14);
		EXPECT_EQ(splash.textRect[0], 235);
		EXPECT_EQ(splash.textRect[3], 100);
		EXPECT_EQ(splash.textColor[1], 180);
	}
}

TEST(VornicBranding, PerKindGenericTexts)
{
	struct
	{
		B::Type type;
		const char* product;
		const char* shortName;
		const char* application;
	} cases[] = {
		{B::TypeTessary, "Vornic Tessary 17", "Tessary", "Vornic Tessary 2028"},
		{B::TypeViewer, "Vornic VR Viewer", "VR Viewer", "Vornic VR Showroom"},
		{B::TypeDesigner, "Vornic Template Designer 17", "Designer", "Vornic Tessary 2028"},
		{static_cast<B::Type>(7), "Vornic Tessary 17", "Tessary", "Vornic Tessary 2028"},
	};
	for (const auto& c : cases)
	{
		B b("", c.type);
		EXPECT_EQ(b.getString(B::ProductName), c.product);
		EXPECT_EQ(b.getString(B::ProductShortName), c.shortName);
		EXPECT_EQ(b.getString(B::ApplicationName), c.application);
	}
	EXPECT_NE(B("", B::TypeConverter).getString(B::SupportedFormatsLink), B("", B::TypeTessary).getString(B::SupportedFormatsLink));
}

TEST(VornicBranding, AbsentKeysAreEnteredByTheGetters)
{
	B b("", B::TypeTessary);
	// Asking for a key that has no value is not an error: a flag reads as TriFalse and not
	// TriUnset, a number as 0 and a text as empty.
	EXPECT_EQ(b.getBoolean(B::Flag14), B::TriFalse);
	EXPECT_EQ(b.getInteger(static_cast<B::Integer>(9)), 0);
	EXPECT_EQ(b.getString(static_cast<B::String>(80)), "");
	// Taken before the read, so that the comparison afterwards shows that asking for
	// FeatureReserved does not make the list longer.
	const size_t features = b.getFeaturesList().size();
	EXPECT_EQ(b.getFeature(B::FeatureReserved), "");
	EXPECT_EQ(b.getFeaturesList().size(), features);

	// The values are chosen to differ from the defaults, so a reset can be seen: the prefix goes
	// from "x_" to empty, the font size from 30 to 12, and the last colour component becomes 255.
	b.setSplashScreen(B::splashScreen{1, "x_", "a", "b", 30, true, true, {1, 2, 3, 4}, {5, 6, 7, 8}});
	b.initializeSplashScreen();
	const B::splashScreen splash = b.getSplashScreen();
	EXPECT_EQ(splash.kind, 1);
	EXPECT_EQ(splash.imagePrefix, "");
	EXPECT_EQ(splash.fontSize, 12);
	EXPECT_EQ(splash.textColor[3], 255);
}

TEST(VornicBranding, SecondFillKeepsTextsAndAddsSetMembers)
{
	B b("", B::TypeTessary);
	// The object is already filled from the generic section, and this fills it again without
	// clearing it. The organisation stays "Vornic", although a new object with this key says
	// "Ironbark"; workbenches 11 and 12 are present, and the help title is Ironbark's. To get an
	// edition's own texts, pass its key to the constructor.
	b.setBranding("ironbark");
	EXPECT_EQ(b.getString(B::OrganizationName), "Vornic");
	EXPECT_EQ(b.getWorkbenchesList().count(static_cast<B::Workbench>(11)), 1u);
	EXPECT_EQ(b.getWorkbenchesList().count(static_cast<B::Workbench>(12)), 1u);
	EXPECT_EQ(b.getHelp(B::TessaryHelpTitle), "Ironbark Help");
	EXPECT_EQ(b.getHelp(B::ScriptingHelpTitle), "Scripting Help");
}

// Every edition key: its row's values win, the generic section fills the rest, and the same key
// in another letter case selects the default row.
TEST(VornicBranding, EveryEditionKeySelectsItsRow)
{
	// A row need not set everything: "aldersoft lite" shows the generic organisation "Vornic" and
	// the generic version 17.
	struct
	{
		const char* key;
		const char* organisation;
		int versionMajor;
		bool viewerEdition;
	} editions[] = {
		{"aldersoft studio", "Aldersoft", 4, false},
		{"aldersoft lite", "Vornic", 17, false},
		{"brightmere 3d", "Brightmere", 9, false},
		{"cobaltforge", "Cobalt Forge", 17, false},
		{"dunmore visual", "Dunmore", 2, false},
		{"evenstar", "Evenstar", 5, false},
		{"evenstar designer", "Evenstar", 5, false},
		{"evenstar movie", "Evenstar", 5, false},
		{"evenstar converter", "Evenstar", 5, false},
		{"evenstar viewer", "Evenstar", 5, false},
		{"evenstar web", "Evenstar", 5, false},
		{"fenwickvrshowroom", "Fenwick", 3, true},
		{"glenhollowvrshowroom", "Glenhollow", 4, true},
		{"harrowgatevrshowroom", "Harrowgate", 5, true},
		{"ironbark", "Ironbark", 17, false},
		{"ironbark admin", "Ironbark", 17, false},
		{"ironbarkadmin", "Ironbark", 17, false},
		{"juniper kiosk", "Juniper", 17, false},
	};
	// Together with the check of each key below, this keeps the table complete: an edition added
	// to the class but not here fails at once.
	ASSERT_EQ(B::EditionKeys().size(), std::size(editions));
	B generic("", B::TypeViewer);
	for (const auto& e : editions)
	{
		SCOPED_TRACE(e.key);
		EXPECT_EQ(B::EditionKeys().count(e.key), 1u);
		B b(e.key, B::TypeViewer);
		EXPECT_EQ(b.getString(B::OrganizationName), e.organisation);
		EXPECT_EQ(b.getInteger(B::VersionMajor), e.versionMajor);
		// Stays 17 even where the edition counts its own versions, such as 4 for "aldersoft
		// studio".
		EXPECT_EQ(b.getInteger(B::BaseVersionMajor), 17);
		EXPECT_EQ(b.getString(B::UnusedText), "");
		EXPECT_FALSE(b.getString(B::HelpLinkSuffix).empty());
		EXPECT_FALSE(b.getString(B::WindowIcon).empty());
		// Either true or false will do; what matters is that the row or the generic section has
		// decided it.
		EXPECT_NE(b.getBoolean(B::Flag6), B::TriUnset);
		EXPECT_EQ(b.getBoolean(B::Flag14), B::TriFalse);
		// Every object in this loop has TypeViewer, so it is the key and not the type that empties
		// the lists. For these editions the generic lists must not be filled in, unlike the
		// generic texts.
		if (e.viewerEdition)
		{
			EXPECT_TRUE(b.getFeaturesList().empty());
			EXPECT_TRUE(b.getTessaryHelp().empty());
			EXPECT_TRUE(b.getWorkbenchesList().empty() && b.getLibrariesList().empty());
			EXPECT_TRUE(b.getImportersList().empty() && b.getExportersList().empty());
			EXPECT_EQ(b.getSplashScreen().kind, 0);
			EXPECT_NE(b.getString(B::ShowroomExecutableName), "VornicVRShowroom");
			EXPECT_NE(b.getString(B::ViewerSplashShowroom), generic.getString(B::ViewerSplashShowroom));
		}
		else
		{
			EXPECT_EQ(b.getSplashScreen().kind, 1);
			EXPECT_NE(b.getSplashScreen().imagePrefix, ":/CVornicTessary/Resources/SplashScreen_");
		}

		std::string upper = e.key;
		// The cast matters because toupper is undefined for negative char values. "evenstar"
		// becomes "Evenstar", which matches no key and so gets the default row.
		upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
		B other(upper, B::TypeViewer);
		EXPECT_EQ(other.getString(B::OrganizationName), "Vornic");
		EXPECT_EQ(other.getFeaturesList(), generic.getFeaturesList());
	}

	// Per-kind values of an edition row.
	EXPECT_EQ(B("evenstar viewer", B::TypeViewer).getString(B::ApplicationName), "Evenstar VR Showroom");
	// The same key with another type gives another application name, so a row can hold several
	// texts for one entry and the type chooses between them.
	EXPECT_EQ(B("evenstar viewer", B::TypeTessary).getString(B::ApplicationName), "Evenstar Studio");
	EXPECT_EQ(B("ironbark admin", B::TypeAdmin).getString(B::ProductShortName), "Ironbark Admin");
	EXPECT_EQ(B("ironbark admin", B::TypeViewer).getString(B::ProductShortName), "Ironbark");
	EXPECT_EQ(B("cobaltforge", B::TypeViewer).getBoolean(B::AdvancedTooltips), B::TriFalse);
}
