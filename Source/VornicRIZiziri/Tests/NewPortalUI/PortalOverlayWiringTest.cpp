// The desktop root's wiring of its overlays: the payloads it builds for new contacts and saved
// groups and the rows it changes, the launch-mode picker's two channels, the guest join, and the
// preview-only answers (the updates download box).
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAddContactModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUrlLauncherModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopTopBar.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopShareModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConnectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopGroupModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopJoinCollabModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLaunchModePicker.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUpdatesModal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "PortalScreenFixture.h"

namespace
{
	// Drives a desktop portal root through the delegates and handlers of its child overlays and
	// checks what comes out: changed rows, opened or closed modals, and the events the root sends
	// on. A test first makes its root with MakeRoot, where false gives one that treats its data as
	// real and true gives a preview one that answers some requests itself. Listeners must be
	// attached before the overlay is driven, since they record only what is broadcast afterwards.
	// Timed behaviour is reached by ticking, so those checks depend on the order of ticks and
	// expectations.
	class OverlayWiring : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		// Records the root's events as "name=payload" strings, one array per channel. The lambdas
		// capture this, so a log must stay at its address, neither copied nor moved, for as long
		// as its root can broadcast.
		struct FLog
		{
			explicit FLog(UVornicNewPortalDesktopRoot* Root)
			{
				Root->OnPeopleEvent.AddLambda([this](const FString& Name, const FString& Payload) { People.Add(Name + TEXT("=") + Payload); });
				Root->OnCollabEvent.AddLambda([this](const FString& Name, const FString& Payload) { Collab.Add(Name + TEXT("=") + Payload); });
				Root->OnLaunchModeChosen.AddLambda([this](const FString& Mode, const FString& Link) { Launch.Add(Mode + TEXT("=") + Link); });
				// Shares the Launch array with the mode event above, so one comparison shows both
				// the content and the order of the two channels.
				Root->OnLaunchUrl.AddLambda([this](const FString& Link) { Launch.Add(TEXT("open=") + Link); });
				Root->OnGuestJoinRequested.AddLambda([this](const FString& Name, const FString& Mail) { Collab.Add(TEXT("guest=") + Name + Mail); });
				// Keeps the name only; the payload, such as a version, is dropped.
				Root->OnUpdatesEvent.AddLambda([this](const FString& Name, const FString&) { Updates.Add(Name); });
			}
			TArray<FString> People;
			TArray<FString> Collab;
			TArray<FString> Launch;
			TArray<FString> Updates;
		};
		// Returns -1 when no row has the name, which keeps a missing group apart from a group with
		// zero members.
		static int32 CountOf(const UVornicNewPortalDesktopRoot* Root, const TCHAR* Group)
		{
			const FVornicNewPortalGroup* Row = Root->Groups.FindByPredicate([Group](const FVornicNewPortalGroup& G) { return G.Name == Group; });
			return Row ? Row->MemberCount : -1;
		}
	};
}

TEST_F(OverlayWiring, NewContactsAndSavedGroupsChangeTheRowsAndCarryTheirPayloads)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(false);
	ASSERT_NE(Root, nullptr);
	FLog Log(Root);
	FVornicNewPortalGroup Team;
	Team.Name = TEXT("Team");
	Team.MemberCount = 2;
	// The baseline: no contacts and one group of 2, so the counts checked below come from the
	// broadcasts alone.
	Root->SetPeopleData({}, {Team}, {});

	// One contact for each case: a group in another case, no group, and a group that has no row.
	// Only the first may touch Team, taking it from 2 to 3.
	Root->AddContactModal->OnContactsCommitted.Broadcast({{TEXT("a@x.org"), TEXT("team")}, {TEXT("b@x.org"), FString()}, {TEXT("c@x.org"), TEXT("Nobody")}});
	EXPECT_EQ(Log.People.Last(), TEXT("Contacts.AddCommit=a@x.org|team,b@x.org|,c@x.org|Nobody")) << "every contact is written as e-mail|group, an empty group too";
	EXPECT_EQ(CountOf(Root, TEXT("Team")), 3) << "the group matched in any case, once; an unknown group changes no row";
	ASSERT_EQ(Root->Contacts.Num(), 3);
	// The modal hands over only an address and a group, so the address serves as the new row's
	// name.
	EXPECT_EQ(Root->Contacts[1].Name, TEXT("b@x.org"));

	// A new group is appended; a rename finds the old name in any case; an unknown old name changes
	// nothing but is still told.
	Root->GroupModal->OnGroupSaved.Broadcast(FString(), TEXT("Crew"), {TEXT("a"), TEXT("b")});
	// The payload is old name|new name|members. A new group has no old name, hence the bar right
	// after the equals sign.
	EXPECT_EQ(Log.People.Last(), TEXT("Groups.Saved=|Crew|a,b"));
	EXPECT_EQ(CountOf(Root, TEXT("Crew")), 2);
	Root->GroupModal->OnGroupSaved.Broadcast(TEXT("crew"), TEXT("Deck"), {TEXT("a")});
	EXPECT_EQ(CountOf(Root, TEXT("Deck")), 1);
	// This points into the Groups array, so it may be used only until the next change to the
	// groups.
	const FVornicNewPortalGroup* Deck = Root->Groups.FindByPredicate([](const FVornicNewPortalGroup& G) { return G.Name == TEXT("Deck"); });
	ASSERT_NE(Deck, nullptr);
	EXPECT_EQ(Deck->Members, TArray<FString>({TEXT("a")})) << "the row lists the saved members until the service's lists arrive";
	// The rename changed the existing row; had it appended one, Crew would still be found.
	EXPECT_EQ(CountOf(Root, TEXT("Crew")), -1);
	const int32 Rows = Root->Groups.Num();
	Root->GroupModal->OnGroupSaved.Broadcast(TEXT("Ghosts"), TEXT("Spirits"), {});
	EXPECT_EQ(Root->Groups.Num(), Rows);
	EXPECT_EQ(Log.People.Last(), TEXT("Groups.Saved=Ghosts|Spirits|"));
}

TEST_F(OverlayWiring, PickerGuestJoinAndPreviewOnlyAnswers)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(false);
	ASSERT_NE(Root, nullptr);
	FLog Log(Root);
	Root->LaunchModePicker->PendingPayload = TEXT("vornicvr://p/1");
	Root->LaunchModePicker->HandleVRPicked();
	// Comparing the whole array also proves that each channel fired exactly once, the mode before
	// the link.
	EXPECT_EQ(Log.Launch, TArray<FString>({TEXT("Launch.Mode.VR=vornicvr://p/1"), TEXT("open=vornicvr://p/1")}));

	Root->JoinCollabModal->OnJoinAsGuest.Broadcast(TEXT("Ann"), TEXT("a@x.org"));
	// The dedicated guest event comes before the general collaboration event, and only the latter
	// separates its fields with a bar.
	EXPECT_EQ(Log.Collab, TArray<FString>({TEXT("guest=Anna@x.org"), TEXT("Collab.JoinAsGuest=Ann|a@x.org")}));

	// With real data an updates download is only passed on.
	Root->UpdatesModal->OnUpdatesEvent.Broadcast(TEXT("Updates.Download"), TEXT("2.4"));
	EXPECT_EQ(Log.Updates, TArray<FString>({TEXT("Updates.Download")}));
	EXPECT_FALSE(Root->ConfirmModal->IsOpen());
	// A second root, because preview or real data is chosen when the root is made. The log stays
	// attached to the first one.
	UVornicNewPortalDesktopRoot* Preview = MakeRoot(true);
	ASSERT_NE(Preview, nullptr);
	Preview->UpdatesModal->OnUpdatesEvent.Broadcast(TEXT("Updates.Download"), TEXT("2.4"));
	EXPECT_TRUE(Preview->ConfirmModal->IsOpen());
}

TEST_F(OverlayWiring, TheGuestJoinModalNamesTheSessionAndAPressOutsideItsCardKeepsItOpen)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	ASSERT_NE(Root, nullptr);
	Show(Root);
	int32 Selections = 0;
	Root->OnItemSelected.AddLambda([&Selections](const FVornicNewPortalItemData&) { ++Selections; });
	UVornicNewPortalDesktopJoinCollabModal* Modal = Root->JoinCollabModal;
	Modal->Open(TEXT("Ann"));
	TickSlate();
	EXPECT_EQ(Modal->GetTitle(), TEXT("Joining VR Collaboration Session"));
	ASSERT_NE(Modal->SignInButton, nullptr);
	ASSERT_NE(Modal->JoinButton, nullptr);
	EXPECT_EQ(Modal->SignInButton->Icon, FName(TEXT("log-in")));
	EXPECT_EQ(Modal->JoinButton->Icon, FName(TEXT("users-round")));
	EXPECT_EQ(Modal->GetCloseTooltip(), TEXT("Close"));
	// The library's first card lies outside the centred card: the press neither closes the modal nor
	// reaches the card.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridCard0")));
	TickSlate();
	EXPECT_TRUE(Modal->IsOpen());
	// Zero means something only because the click itself was asserted: a press that found no
	// widget would leave the count at zero too.
	EXPECT_EQ(Selections, 0);
}

TEST_F(OverlayWiring, EditingAGroupListsItsMembersFirstAndKeepsRowsInPlaceWhenTicked)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(false);
	ASSERT_NE(Root, nullptr);
	UVornicNewPortalDesktopGroupModal* Modal = Root->GroupModal;
	Modal->EnsureLayoutBuilt();
	const TArray<FString> Offered = {TEXT("Ann"), TEXT("Bob"), TEXT("Cid"), TEXT("Dee")};
	Modal->OpenForEdit(TEXT("Crew"), {TEXT("cid"), TEXT("Bob")}, Offered);
	// The numbers are indices into Offered. Members cid and Bob match Cid (2) and Bob (1), listed
	// as 1, 2 in offered order; Ann (0) and Dee (3) follow.
	EXPECT_EQ(Modal->ShownRows, (TArray<int32>{1, 2, 0, 3})) << "members in offered order, then the others";
	// Unticking a member keeps its row where it is.
	Modal->ToggleOffered(1);
	EXPECT_EQ(Modal->ShownRows, (TArray<int32>{1, 2, 0, 3}));
	// Adding keeps the offered order.
	Modal->OpenForAdd(Offered);
	EXPECT_EQ(Modal->ShownRows, (TArray<int32>{0, 1, 2, 3}));
}

TEST_F(OverlayWiring, ThePreviewUploadRunsItsRingForAboutThreeAndAHalfSecondsAndReportsOnce)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	ASSERT_NE(Root, nullptr);
	FVornicNewPortalItemData Item;
	Item.Guid = TEXT("item");
	Item.Name = TEXT("Pump");
	Root->HandleItemAction(Item, EVornicNewPortalItemAction::Upload);
	ASSERT_NE(Root->LoadingOverlay, nullptr);
	EXPECT_TRUE(Root->LoadingOverlay->IsVisible());
	// The two ticks bracket the end of the upload: still running after 3.3 seconds, finished by
	// 3.3 + 0.6 = 3.9.
	TickFor(3.3f);
	EXPECT_TRUE(Root->LoadingOverlay->IsVisible());
	EXPECT_FALSE(Root->ConfirmModal->IsOpen());
	TickFor(0.6f);
	EXPECT_FALSE(Root->LoadingOverlay->IsVisible());
	ASSERT_TRUE(Root->ConfirmModal->IsOpen());
	EXPECT_EQ(Root->ConfirmModal->GetTitleText(), TEXT("Upload complete"));
	// Read and closed, the box stays closed: the upload's timer has stopped.
	Root->ConfirmModal->Close();
	// A timer still running would have another second in which to open the box again.
	TickFor(1.f);
	EXPECT_FALSE(Root->ConfirmModal->IsOpen());
}

TEST_F(OverlayWiring, ScansRememberTheirModalAndAShareMessageOpensTheChat)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(false);
	ASSERT_NE(Root, nullptr);
	FLog Log(Root);
	int32 Scans = 0;
	Root->OnScanQrRequested.AddLambda([&Scans]() { ++Scans; });
	Root->ConnectModal->OnScanQrRequested.Broadcast();
	// Both modals' scans leave through the same root event, which carries no sender, so this field
	// is what tells them apart. Connect goes first: the 0 checked next then has to be a fresh
	// write over this 1.
	EXPECT_EQ(Root->QrScanRequester, 1);
	Root->UrlLauncher->OnScanQrRequested.Broadcast();
	EXPECT_EQ(Root->QrScanRequester, 0);
	EXPECT_EQ(Scans, 2);

	// A message from the share dialog: the chat with that person, then the people channel is told.
	Root->ShareModal->OnRecipientPicked.Broadcast(TEXT("ignored"), TEXT("u:7"));
	// Only the key travels in the payload; the display name given first must not appear in it.
	EXPECT_EQ(Log.People, TArray<FString>({TEXT("Messages.NewWith=u:7")}));

	// The top bar's sign-in opens the sign-in modal.
	ASSERT_FALSE(Root->AuthModal->IsOpen());
	Root->TopBar->OnSignInClicked.Broadcast();
	EXPECT_TRUE(Root->AuthModal->IsOpen());
}

TEST_F(OverlayWiring, ALookChangeIsToldAtOnceAndTheRestyleFollowsOnTheNextFrame)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(false);
	ASSERT_NE(Root, nullptr);
	// Both listeners write to one array, so it shows the order in which the setting and the
	// restyle were told.
	TArray<FString> Order;
	Root->OnSettingChanged.AddLambda([&Order](const FString& Name, const FString& Value) { Order.Add(Name + TEXT("=") + Value); });
	Root->OnUIRestyle.AddLambda([&Order]() { Order.Add(TEXT("restyle")); });
	Root->HandleSettingChanged(TEXT("UI.LightMode"), TEXT("1"));
	// The style itself has already switched when the handler returns; only the restyle event is
	// put off.
	EXPECT_TRUE(FVornicNewPortalStyle::IsLightMode());
	EXPECT_EQ(Order, TArray<FString>({TEXT("UI.LightMode=1")})) << "the restyle waits for the next frame";
	TickFor(0.05f);
	EXPECT_EQ(Order, TArray<FString>({TEXT("UI.LightMode=1"), TEXT("restyle")}));
	// Other interface settings are only told.
	Root->HandleSettingChanged(TEXT("UI.ViewMode"), TEXT("1"));
	TickFor(0.1f);
	// A restyle caused by this setting would have been appended during the tick and would now be
	// the last entry.
	EXPECT_EQ(Order.Last(), TEXT("UI.ViewMode=1"));
	// Light mode is held by the style class, not by the root, so it would carry over into later
	// tests if it were not reset.
	FVornicNewPortalStyle::SetLightMode(false);
}
