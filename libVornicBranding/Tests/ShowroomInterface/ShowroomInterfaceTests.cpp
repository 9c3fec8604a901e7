// The interface the showroom program uses, through the two shared libraries: the templates below
// are compiled here, in the client, and work on objects that the libraries created.

#include "VornicBranding.h"
#include "VornicColor.h"
#include "VornicFont.h"
#include "VornicMessageManager.h"
#include "VornicPtr.h"
#include "VornicString.h"
#include "VornicUUID.h"
#include "VornicVariantDictionary.h"

#include <gtest/gtest.h>

using namespace Vornic;

namespace
{

// The showroom declares its kind before main.
const bool g_kindDeclared = CVornicBranding::setBrandingType(CVornicBranding::TypeViewer);

// A client-side record carried in messages, as the showroom's network errors are.
struct CVornicNetworkError
{
	int code = 0;
	CVornicString text;
};

// Registers itself for two messages when built and copies the named values it is interested in
// into its fields, so that a test can compare them after the message has been distributed.
class ShowroomHandler
{
public:
	ShowroomHandler()
	{
		// The returned id is what OnMessage compares with, so the text name of a message is needed
		// only here.
		m_progressId = CVornicMessageManager::Instance()->RegisterTo(this, L"eMessageType_DOWNLOAD_FILE_PROGRESS");
		m_helpId = CVornicMessageManager::Instance()->RegisterTo(this, L"eMessageType_SET_HELP_BUTTON_VISIBILITY_REQUIRED_BY_ADVANCED_TOOLTIP");
	}
	~ShowroomHandler()
	{
		// A test may already have given up one registration. Whatever is left must go before the
		// object dies, because the manager was handed its address.
		if (CVornicMessageManager::Instance()->IsRegisteredBefore(this))
			CVornicMessageManager::Instance()->UnregisterFromAll(this);
	}

	// The ids are known only at run time, hence comparisons instead of a switch. A message with
	// another id leaves the fields as they were.
	void OnMessage(CVornicMessage& message)
	{
		if (message.MessageID() == m_progressId)
		{
			message.GetNamedValue(L"bytes", m_bytes);
			message.GetNamedValue(L"error", m_error);
		}
		else if (message.MessageID() == m_helpId)
		{
			message.GetNamedValue(L"visible", m_visible);
		}
	}

	int m_progressId = 0;
	int m_helpId = 0;
	long long m_bytes = 0;
	bool m_visible = false;
	CVornicNetworkError m_error;
};

} // namespace

TEST(ShowroomInterface, StringsAndPaths)
{
	// The è makes the round trip through CVornicString and back cover a character outside ASCII.
	CVornicString path(std::string("/home/user/Vornic/scène.vrpackage"));
	EXPECT_EQ(path.Extension(), CVornicString(L"vrpackage"));
	CVornicString name(path);
	name.RemovePath();
	name.RemoveExt();
	EXPECT_EQ(name.toStdString(), "scène");
	EXPECT_STREQ(path.Path(L'/').GetAscii(), "/home/user/Vornic/");
	// The path holds "Vornic" in mixed case, so this passes only if the second argument makes the
	// search ignore case.
	EXPECT_TRUE(path.Contains(L"VORNIC", true));
}

TEST(ShowroomInterface, UuidsThroughText)
{
	CVornicUUID id;
	id.Generate();
	const std::string text = static_cast<CVornicString>(id).toStdString();
	// The text form is wrapped in braces by hand, so the constructor has to accept the braced
	// spelling as well.
	CVornicUUID braced(CVornicString("{" + text + "}"));
	EXPECT_EQ(braced, id);
}

TEST(ShowroomInterface, ColoursFontsAndCountedPointers)
{
	CVornicColor c;
	c.SetRGBA256(255, 0, 128, 255);
	// An exact comparison of floating-point values works here because full intensity, 255, has to
	// come out as exactly 1.0.
	EXPECT_EQ(c.R(), 1.0);
	CVornicFont font;
	font.SetFontName(L"Arial");
	font.SetFontFileNormal(L"/usr/share/fonts/arial.ttf");
	EXPECT_TRUE(font.IsWebSafefont());
	EXPECT_TRUE(font.HasNormal());

	CVornicPtr<CVornicVariant> value(new CVornicDefinedVariant<long long>(5));
	CVornicPtr<CVornicVariant> copy(value);
	// The object is held by value and by copy, so its count is 2.
	EXPECT_EQ(value->ReferenceCount(), 2);
}

TEST(ShowroomInterface, MessagesAcrossTheLibraryBoundary)
{
	ShowroomHandler handler;
	EXPECT_NE(handler.m_progressId, CVornicMessage::NULL_ID);

	CVornicMessage progress(L"eMessageType_DOWNLOAD_FILE_PROGRESS");
	// Five thousand million does not fit in 32 bits, so a cut to int on the way would fail the
	// comparison below.
	long long bytes = 5'000'000'000LL;
	CVornicNetworkError error{404, L"not found"};
	EXPECT_TRUE(progress.PerformSetNamedValue(L"bytes", bytes));
	EXPECT_TRUE(progress.PerformSetNamedValue(L"error", error));
	// The fields are checked on the next line, so the test relies on the handler being called
	// before DistributeMessage returns.
	CVornicMessageManager::Instance()->DistributeMessage(progress, L"file: showroom, line #1");
	EXPECT_EQ(handler.m_bytes, bytes);
	EXPECT_EQ(handler.m_error.code, 404);

	// A bool stored by the library's exported setter is read by this program's own instance.
	CVornicMessage help(L"eMessageType_SET_HELP_BUTTON_VISIBILITY_REQUIRED_BY_ADVANCED_TOOLTIP");
	EXPECT_TRUE(help.SetNamedValue(L"visible", true));
	// The handler does not read this value; the line only checks that a narrow literal is
	// accepted.
	EXPECT_TRUE(help.SetNamedValue(L"name", "help"));
	CVornicMessageManager::Instance()->DistributeMessage(help, L"file: showroom, line #2");
	EXPECT_TRUE(handler.m_visible);
	// Ends one registration only. The other one is left for the handler's destructor.
	EXPECT_TRUE(CVornicMessageManager::Instance()->UnregisterFrom(&handler, handler.m_helpId));
}

TEST(ShowroomInterface, BrandingGetters)
{
	ASSERT_TRUE(g_kindDeclared);
	// The first call fills the tables, so the kind must have been declared by now. The texts below
	// come from the generic section for TypeViewer and hold as long as the test executable's name
	// matches no edition row.
	CVornicBranding* branding = CVornicBranding::getInstance();
	EXPECT_EQ(branding->getString(CVornicBranding::OrganizationName), "Vornic");
	EXPECT_EQ(branding->getString(CVornicBranding::ApplicationName), "Vornic VR Showroom");
	EXPECT_EQ(branding->getString(CVornicBranding::ProductShortName), "VR Viewer");
	EXPECT_FALSE(branding->getString(CVornicBranding::ViewerDownloadLink).empty());
	EXPECT_EQ(branding->getInteger(CVornicBranding::VersionMajor), 17);
	EXPECT_NE(branding->getBoolean(CVornicBranding::AdvancedTooltips), CVornicBranding::TriFalse);
}
