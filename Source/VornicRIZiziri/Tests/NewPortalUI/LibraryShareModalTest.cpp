// The share modal in its three modes: rows picked by key, the footer's counts and confirm label, the
// wait for the item's current recipients, stopping a share, search and blocked contacts.
#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "PortalScreenFixture.h"

#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopShareModal.h"

namespace
{
	// The tests drive the root's modal through its own methods, without showing it or ticking
	// Slate. What it asks of its owner is collected in Shares and Invites.
	class LibraryShareModal : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		void SetUp() override
		{
			FPortalScreenTest::SetUp();
			Root = MakeRoot();
			Modal = Root->ShareModal;
			// A fatal failure in SetUp makes the test framework skip the test body, so the tests
			// can use Modal without checking it again.
			ASSERT_NE(Modal, nullptr);
			Modal->EnsureLayoutBuilt();
			// Two contacts share the name Ann and differ in key and e-mail, so a selection kept by
			// name would mix them up. The third has the last flag set, which marks it as blocked.
			FVornicNewPortalContact Ann{TEXT("u:ann"), TEXT("Ann"), TEXT("ann@x.com"), TEXT("ann@x.com"), true, false};
			FVornicNewPortalContact Ann2{TEXT("u:ann2"), TEXT("Ann"), TEXT("other@x.com"), TEXT("other@x.com"), false, false};
			FVornicNewPortalContact Blocked{TEXT("b:bad"), TEXT("Bad"), TEXT("bad@x.com"), TEXT("bad@x.com"), false, true};
			FVornicNewPortalGroup Team;
			Team.Key = TEXT("g:team");
			Team.Name = TEXT("Team");
			// The confirm label counts members, not groups: this group adds 4 to it but 1 to the
			// summary.
			Team.MemberCount = 4;
			Modal->SetPeople({Ann, Ann2, Blocked}, {Team});
			Item.Guid = TEXT("Item-1");
			Item.Name = TEXT("Pump");
			Modal->OnShareRequested.AddLambda([this](const FVornicNewPortalItemData&, const TArray<FString>& C, const TArray<FString>& G, bool bBack, bool bOff) {
				Shares.Add({C, G, bBack, bOff});
			});
			Modal->OnInviteRequested.AddLambda([this](const FVornicNewPortalItemData&, const TArray<FString>& C, const TArray<FString>& G, bool bBack, bool bOff) {
				Invites.Add({C, G, bBack, bOff});
			});
		}

		// Filled by brace initialisation in the order the listeners receive their arguments.
		// Swapping the two bools here would still compile and exchange their meaning.
		struct FSent
		{
			TArray<FString> Contacts;
			TArray<FString> Groups;
			bool bShareBack;
			bool bOffline;
		};
		UVornicNewPortalDesktopRoot* Root = nullptr;
		UVornicNewPortalDesktopShareModal* Modal = nullptr;
		FVornicNewPortalItemData Item;
		TArray<FSent> Shares;
		TArray<FSent> Invites;
	};
}

TEST_F(LibraryShareModal, SharingWaitsForTheCurrentRecipientsAndCountsGroupMembers)
{
	Modal->Open(Item, EVornicNewPortalShareMode::Share);
	ASSERT_TRUE(Modal->IsOpen());
	// Same-named people are two rows; the blocked one is never offered.
	EXPECT_EQ(Modal->GetShownKeys(), TArray<FString>({TEXT("u:ann"), TEXT("u:ann2")}));
	// Ticked while the modal still waits. The choice is kept and joined with the recipients that
	// arrive later, but Confirm neither sends nor closes until then.
	Modal->ClickContact(TEXT("u:ann2"));
	Modal->Confirm();
	EXPECT_TRUE(Shares.IsEmpty());
	EXPECT_TRUE(Modal->IsOpen());

	// A preselection for another item is ignored; the item's own ends the wait.
	Modal->SetPreselected(TEXT("other"), {TEXT("u:ann")}, {}, true);
	EXPECT_TRUE(Modal->bAwaitingPreselection);
	// The item was opened as Item-1, so ids match whatever their letter case.
	Modal->SetPreselected(TEXT("item-1"), {}, {TEXT("g:team")}, true);
	EXPECT_FALSE(Modal->bAwaitingPreselection);
	EXPECT_EQ(Modal->GetSummary(), TEXT("1 contacts \u00B7 1 groups"));
	// One contact, Ann2, plus the 4 members of Team gives 5.
	EXPECT_EQ(Modal->GetConfirmLabel(), TEXT("Share 5"));
	// The toolkit button shows it.
	ASSERT_NE(Modal->ConfirmButton->Label, nullptr);
	EXPECT_EQ(Modal->ConfirmButton->Label->GetText().ToString(), TEXT("Share 5"));

	Modal->SetOffline(true);
	Modal->Confirm();
	ASSERT_EQ(Shares.Num(), 1);
	EXPECT_EQ(Shares[0].Contacts, TArray<FString>({TEXT("u:ann2")}));
	EXPECT_EQ(Shares[0].Groups, TArray<FString>({TEXT("g:team")}));
	// Share-back was not set by hand: it came with the preselection, while offline came from
	// SetOffline.
	EXPECT_TRUE(Shares[0].bShareBack);
	EXPECT_TRUE(Shares[0].bOffline);
	EXPECT_FALSE(Modal->IsOpen());
}

TEST_F(LibraryShareModal, UntickingEveryEarlierRecipientStopsSharingButOnlyWhenSharing)
{
	Modal->Open(Item, EVornicNewPortalShareMode::Share);
	Modal->SetPreselected(Item.Guid, {TEXT("u:ann")}, {TEXT("g:gone")}, false);
	// A preselected group the modal does not list counts in the summary, not in the label.
	EXPECT_EQ(Modal->GetSummary(), TEXT("1 contacts \u00B7 1 groups"));
	// Ann counts 1, and the unlisted group adds nothing because its member count is not known.
	EXPECT_EQ(Modal->GetConfirmLabel(), TEXT("Share 1"));
	Modal->ClickContact(TEXT("u:ann"));
	Modal->SelectTab(1);
	// A group without a row can still be unticked by its key. With it gone the selection is empty,
	// and since there were earlier recipients the label turns to Stop sharing.
	Modal->ClickGroup(TEXT("g:gone"));
	EXPECT_EQ(Modal->GetConfirmLabel(), TEXT("Stop sharing"));
	Modal->Confirm();
	ASSERT_EQ(Shares.Num(), 1);
	// Stopping goes out as an ordinary share request with both lists empty, so a listener has to
	// read that as the end of the share.
	EXPECT_TRUE(Shares[0].Contacts.IsEmpty() && Shares[0].Groups.IsEmpty());

	// Invite: no wait, no options, and nothing to stop.
	Modal->Open(Item, EVornicNewPortalShareMode::Invite);
	EXPECT_EQ(Modal->ShareOptionsRow->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Modal->GetConfirmLabel(), TEXT("Invite"));
	Modal->SetPreselected(Item.Guid, {TEXT("u:ann")}, {}, false);
	// The preselection is taken in this mode too, so this click unticks Ann. Had it been ignored,
	// the label would read Invite 1.
	Modal->ClickContact(TEXT("u:ann"));
	EXPECT_EQ(Modal->GetConfirmLabel(), TEXT("Invite"));
	// With nothing selected, Confirm sends no invite, unlike the empty share above.
	Modal->Confirm();
	EXPECT_TRUE(Invites.IsEmpty());
	Modal->ClickGroup(TEXT("g:team"));
	Modal->ClickContact(TEXT("u:ann"));
	// The 4 members of Team plus Ann.
	EXPECT_EQ(Modal->GetConfirmLabel(), TEXT("Invite 5"));
	Modal->Confirm();
	ASSERT_EQ(Invites.Num(), 1);
	EXPECT_FALSE(Invites[0].bShareBack || Invites[0].bOffline);
}

TEST_F(LibraryShareModal, SearchFiltersLiveAndANewMessagePicksOneRecipient)
{
	Modal->Open(Item, EVornicNewPortalShareMode::Share);
	// Contacts match by name or e-mail in any letter case; groups by name only.
	Modal->HandleSearchChanged(FText::FromString(TEXT(" OTHER ")));
	EXPECT_EQ(Modal->GetShownKeys(), TArray<FString>({TEXT("u:ann2")}));
	// This fits both the name and the e-mail of the blocked contact, which stays out of the list
	// all the same.
	Modal->HandleSearchChanged(FText::FromString(TEXT("bad")));
	EXPECT_TRUE(Modal->GetShownKeys().IsEmpty());
	Modal->HandleSearchChanged(FText::FromString(TEXT("tea")));
	// The query typed on the contacts tab stays and now filters the groups. Opening the modal
	// again clears it and returns to the first tab.
	Modal->SelectTab(1);
	EXPECT_EQ(Modal->SearchQuery, TEXT("tea"));
	EXPECT_EQ(Modal->GetShownKeys(), TArray<FString>({TEXT("g:team")}));
	Modal->Open(Item, EVornicNewPortalShareMode::Share);
	EXPECT_TRUE(Modal->SearchQuery.IsEmpty());
	EXPECT_EQ(Modal->ActiveTab, 0);

	Modal->Open(FVornicNewPortalItemData(), EVornicNewPortalShareMode::NewMessage);
	// Hidden keeps the summary's space in the footer, while the collapsed button takes none.
	EXPECT_EQ(Modal->SummaryText->GetVisibility(), ESlateVisibility::Hidden);
	EXPECT_EQ(Modal->ConfirmButton->GetVisibility(), ESlateVisibility::Collapsed);
	TArray<FString> Picked;
	Modal->OnRecipientPicked.AddLambda([&Picked](const FString& Kind, const FString& Key) { Picked.Add(Kind + TEXT("=") + Key); });
	// In this mode the click is the whole action: it reports the kind and key, closes the modal
	// and leaves nothing selected.
	Modal->ClickContact(TEXT("u:ann2"));
	EXPECT_EQ(Picked, TArray<FString>({TEXT("Contact=u:ann2")}));
	EXPECT_FALSE(Modal->IsOpen());
	EXPECT_TRUE(Modal->SelectedContacts.IsEmpty());
}

// Uses a second root made as a preview, not the one from SetUp. No SetPreselected call is made
// here, so the button has to be enabled from the opening on.
TEST_F(LibraryShareModal, ThePreviewHasNoRecipientsToWaitForSoItsShareButtonWorks)
{
	// The preview has no service to name the current recipients: the dialog must not wait for them.
	UVornicNewPortalDesktopRoot* Preview = MakeRoot(true);
	Preview->SetSignedIn(true);
	ASSERT_TRUE(Preview->SelectItemByGuid(TEXT("demo-1")));
	// Goes through the root's action handler with the inspector's item, so the root's own way of
	// opening the modal is covered, not just Open.
	Preview->HandleItemAction(Preview->Inspector->Item, EVornicNewPortalItemAction::Share);
	UVornicNewPortalDesktopShareModal* Share = Preview->ShareModal;
	ASSERT_TRUE(Share->IsOpen());
	ASSERT_NE(Share->ConfirmButton, nullptr);
	EXPECT_TRUE(Share->ConfirmButton->GetIsEnabled());
}
