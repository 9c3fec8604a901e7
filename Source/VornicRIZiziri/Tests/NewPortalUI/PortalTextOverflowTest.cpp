// Single-line texts that can outgrow their place (names, titles, captions, menu entries) end in an
// ellipsis and are clipped only when they overflow, on every screen that lays them out in one line.
#include "PortalScreenFixture.h"

#include "Blueprint/WidgetTree.h"
#include "Components/TextBlock.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapePeople.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAccountPopover.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopOrgSelectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopToolbar.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopModelCard.h"

using namespace VornicNewPortalTests;

namespace
{
	// Builds each listed portal widget off screen, finds one text block in its tree by name and
	// checks that overflowing text in it ends in an ellipsis. Built makes a new widget on every
	// call, so two cases of the same class look at separate instances. A widget, tree or name that
	// is missing comes back as null, and the test's loop turns that into a failure naming the
	// block.
	class PortalTextOverflow : public FPortalScreenTest
	{
	protected:
		template <typename T>
		UTextBlock* Built(const TCHAR* TextName)
		{
			T* Widget = CreateWidget<T>(World(), T::StaticClass());
			if (!Widget)
			{
				return nullptr;
			}
			Widget->EnsureLayoutBuilt();
			// FindWidget needs the template keyword because the type of Widget depends on T;
			// without it the < would be read as a comparison.
			return Widget->WidgetTree ? Widget->WidgetTree->template FindWidget<UTextBlock>(FName(TextName)) : nullptr;
		}
	};
}

TEST_F(PortalTextOverflow, NamesTitlesAndCaptionsEndInAnEllipsis)
{
	struct FCase
	{
		const TCHAR* Text;
		UTextBlock* Block;
	};
	// All widgets are built before the loop starts, so a null block is only stored here and is
	// reported later under its name.
	const FCase Cases[] = {
		{TEXT("CardName"), Built<UVornicNewPortalDesktopModelCard>(TEXT("CardName"))},
		{TEXT("CardMeta"), Built<UVornicNewPortalDesktopModelCard>(TEXT("CardMeta"))},
		{TEXT("ToolbarTitle"), Built<UVornicNewPortalDesktopToolbar>(TEXT("ToolbarTitle"))},
		{TEXT("LoadingCaption"), Built<UVornicNewPortalDesktopLoadingOverlay>(TEXT("LoadingCaption"))},
		{TEXT("AccountPopoverName"), Built<UVornicNewPortalDesktopAccountPopover>(TEXT("AccountPopoverName"))},
		{TEXT("AccountPopoverOrg"), Built<UVornicNewPortalDesktopAccountPopover>(TEXT("AccountPopoverOrg"))},
		{TEXT("OrgSelectChipText"), Built<UVornicNewPortalDesktopOrgSelectModal>(TEXT("OrgSelectChipText"))},
		{TEXT("CollabServerText"), Built<UVornicNewPortalDesktopCollabLobby>(TEXT("CollabServerText"))},
		{TEXT("CollabDockTitle"), Built<UVornicNewPortalDesktopCollabLobby>(TEXT("CollabDockTitle"))},
		{TEXT("CompactChatName"), Built<UVornicNewPortalLandscapePeople>(TEXT("CompactChatName"))},
	};
	for (const FCase& Case : Cases)
	{
		// These two checks are fatal because the lines after them dereference the block and read
		// the optional policy, and GetValue on an unset optional asserts.
		ASSERT_NE(Case.Block, nullptr) << TCHAR_TO_UTF8(Case.Text);
		ASSERT_TRUE(Case.Block->TextOverflowPolicy.IsSet()) << TCHAR_TO_UTF8(Case.Text);
		EXPECT_EQ(Case.Block->TextOverflowPolicy.GetValue(), ETextOverflowPolicy::Ellipsis) << TCHAR_TO_UTF8(Case.Text);
		EXPECT_EQ(Case.Block->GetClipping(), EWidgetClipping::OnDemand) << TCHAR_TO_UTF8(Case.Text);
	}
}
