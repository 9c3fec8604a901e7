// The account dialogs on a laid-out portal: the organisation choice (sent as an index, never a
// name), the profile dialog and its panel, and the updates and news dialog.
#include "PortalScreenFixture.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAccountPopover.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopOrgSelectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopProfileModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopTopBar.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUpdatesModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalProfilePanel.h"

#include <utility>
#include <vector>

namespace VornicAccountModalsTest
{
	// The fixture gives each test a shown portal root and a log of its setting events.
	// Expectations here compare FString values with ==, which ignores case, so a passing text
	// check proves the wording but not the capitals.
	class AccountModals : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		void SetUp() override
		{
			// The base fixture is set up before MakeRoot and Show are used. If the ASSERT below
			// fails, GoogleTest skips the test body, so tests can use Root without checking it
			// again.
			FPortalScreenTest::SetUp();
			Root = MakeRoot();
			ASSERT_NE(Root, nullptr);
			Show(Root);
			// The listener is added after Show, so anything raised while the portal is being built
			// or shown stays out of Events, and a test can compare the whole list with what it did
			// itself.
			Root->OnSettingChanged.AddLambda([this](const FString& Name, const FString& Value) { Events.emplace_back(Name, Value); });
		}
		UVornicNewPortalDesktopRoot* Root = nullptr;
		std::vector<std::pair<FString, FString>> Events;
	};
}
using VornicAccountModalsTest::AccountModals;

// Row 0 is the personal account and row n is organisation n - 1. The choice travels as that index
// in text form, "-1" for the personal account, so equal names and a name that looks like the
// personal account stay distinct.
TEST_F(AccountModals, TheOrganisationChoiceIsAnIndexNeverAName)
{
	UVornicNewPortalDesktopOrgSelectModal* Modal = Root->OrgSelectModal;
	TArray<FString> Chosen;
	Modal->OnOrganizationChosen.AddLambda([&Chosen](const FString& Choice) { Chosen.Add(Choice); });

	// With no organisations the menu still has its personal row, and confirming at once sends
	// "-1", the first entry in Chosen.
	Modal->Open({});
	ASSERT_EQ(Modal->MenuRows.Num(), 1);
	Modal->Confirm();
	// Two organisations share a name; a third is called like the personal account.
	Modal->Open({TEXT("Lab"), TEXT("Lab"), TEXT("personal ACCOUNT")});
	// Three organisations plus the personal row make four. Equal names are not merged.
	ASSERT_EQ(Modal->MenuRows.Num(), 4);
	Modal->HandleChipClicked();
	EXPECT_TRUE(Modal->bMenuOpen);
	// Row 2 is index 1, the second "Lab". A lookup by name would find the first one and send "0",
	// which the final list would show.
	Modal->MenuRows[2]->OnClicked.Broadcast();
	EXPECT_FALSE(Modal->bMenuOpen);
	EXPECT_EQ(Modal->ChipText->GetText().ToString(), TEXT("Lab"));
	// The one entry is still the "-1" from the confirm on the empty list. A pick only changes the
	// chip and closes the menu; Confirm sends it.
	EXPECT_TRUE(Chosen.Num() == 1) << "picking a row raises nothing";
	Modal->Confirm();
	EXPECT_FALSE(Modal->IsOpen());
	// The last pick was index 1, which would also fit this shorter list, so the -1 below shows
	// that Open resets the selection and does not merely clamp it.
	Modal->Open({TEXT("Lab"), TEXT("personal ACCOUNT")});
	EXPECT_EQ(Modal->GetSelectedIndex(), -1) << "a new opening starts from the personal account";
	// Row 2 is now the organisation called "personal ACCOUNT". The chip reads like the personal
	// account, yet Confirm must send "1" and not "-1".
	Modal->MenuRows[2]->OnClicked.Broadcast();
	EXPECT_EQ(Modal->ChipText->GetText().ToString(), TEXT("Personal Account"));
	Modal->Confirm();
	Modal->Open({TEXT("Lab")});
	Modal->MenuRows[1]->OnClicked.Broadcast();
	// Row 1, index 0, is picked but not confirmed. Dismiss drops the pick and sends the personal
	// account, so the last entry is "-1" and not "0".
	Modal->Dismiss();
	// In order: the confirm on the empty list, the second "Lab", the organisation named like the
	// personal account, and the dismissal.
	EXPECT_EQ(Chosen, (TArray<FString>{TEXT("-1"), TEXT("1"), TEXT("1"), TEXT("-1")}));
	// ChoiceLabel turns a sent choice back into a name using the list of the latest opening, and
	// that list still answers after the dialog is dismissed.
	EXPECT_EQ(Modal->ChoiceLabel(TEXT("-1")), TEXT("Personal"));
	EXPECT_EQ(Modal->ChoiceLabel(TEXT("0")), TEXT("Lab"));
}

TEST_F(AccountModals, ThePickedOrganisationReachesTheAccountLabel)
{
	FString Selected;
	Root->OnOrganizationSelected.AddLambda([&Selected](const FString& Choice) { Selected = Choice; });
	Root->SetOrganizations({TEXT("North"), TEXT("South")});
	Root->OrgSelectModal->Open(Root->Organizations);
	// PickRow takes the organisation index, not the menu position: 1 is "South", the entry that
	// sits at MenuRows[2]. Counting the personal row would give "North" here.
	Root->OrgSelectModal->PickRow(1);
	Root->OrgSelectModal->Confirm();
	EXPECT_EQ(Selected, TEXT("1"));
	// Listeners of the root get the index "1", while the top bar shows the name found at that
	// index.
	EXPECT_EQ(Root->TopBar->GetAccountOrg(), TEXT("South"));
}

TEST_F(AccountModals, TheProfileDialogShowsItsModeAndSavesOnce)
{
	UVornicNewPortalDesktopProfileModal* Modal = Root->ProfileModal;
	Root->SetAccount(TEXT("nova"), FString());
	FVornicNewPortalAvatarOption Hand;
	Hand.Id = TEXT("glove-2");
	// The second list fills the left hand row. Its one glove plus the Custom tile give the two
	// children expected in LeftHandBox below.
	Root->SetProfileAvatars({}, {Hand}, {});
	// Avatar mode hides the footer, so there is no Save step: the tile click further down is
	// reported without one.
	Modal->Open(EVornicNewPortalProfileModalMode::Avatar);
	ASSERT_NE(Modal->Panel, nullptr);
	EXPECT_EQ(Modal->FooterRow->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Modal->Panel->NameSection->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Modal->Panel->AvatarSection->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Modal->TitleText->GetText().ToString(), TEXT("Avatar"));
	EXPECT_EQ(Modal->Panel->LeftHandBox->GetChildrenCount(), 2);
	(*Modal->Panel->TileButtons(TEXT("HandsLeft")))[0]->OnClicked.Broadcast();

	// The dialog is opened again without being closed first, so Open has to switch the sections
	// and footer of a dialog that is already showing.
	Modal->Open(EVornicNewPortalProfileModalMode::EditProfile);
	EXPECT_EQ(Modal->FooterRow->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Modal->Panel->PhotoSection->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Modal->Panel->NameInput->GetText().ToString(), TEXT("nova"));
	EXPECT_EQ(Modal->Panel->PhotoInitialText->GetText().ToString(), TEXT("N"));
	Modal->Panel->HandleNameCommitted(FText::FromString(TEXT("Nova B")), ETextCommit::OnEnter);
	// OnCleared is the commit type for an abandoned edit. Its text must not replace "Nova B" or
	// add an event.
	Modal->Panel->HandleNameCommitted(FText::FromString(TEXT("gone")), ETextCommit::OnCleared);
	Modal->SaveButton->OnClicked.Broadcast();
	EXPECT_FALSE(Modal->IsOpen());
	// The dialog's events arrive through the root's OnSettingChanged. Two name commits and one
	// save leave a single display name entry, and Profile.Save has an empty payload because the
	// name has its own event.
	const std::vector<std::pair<FString, FString>> Want = {{TEXT("HandsLeft"), TEXT("glove-2")}, {TEXT("Profile.DisplayName"), TEXT("Nova B")},
		{TEXT("Profile.Save"), TEXT("")}};
	EXPECT_EQ(Events, Want);
	// Cancel raises nothing.
	Modal->Open(EVornicNewPortalProfileModalMode::EditProfile);
	Modal->CancelButton->OnClicked.Broadcast();
	EXPECT_FALSE(Modal->IsOpen());
	// Still the three events from before: neither reopening the dialog nor Cancel adds one.
	EXPECT_EQ(Events.size(), 3u);
}

TEST_F(AccountModals, ThePanelsTilesCropTheirThumbnailsAndAnEmptyRowHoldsOnlyTheCustomTile)
{
	UVornicNewPortalProfilePanel* Panel = CreateWidget<UVornicNewPortalProfilePanel>(Root, UVornicNewPortalProfilePanel::StaticClass());
	ASSERT_NE(Panel, nullptr);
	FVornicNewPortalAvatarOption Square;
	Square.Id = TEXT("square");
	Square.Thumbnail = UTexture2D::CreateTransient(8, 8);
	// The default choice: no id and no picture.
	Panel->SetAvatars({FVornicNewPortalAvatarOption(), Square});
	// The first flag covers photo and name, the second the avatar rows. Avatars and flags are set
	// ahead of EnsureLayoutBuilt, so they must be in force once it has returned.
	Panel->SetSections(false, true);
	ASSERT_TRUE(Panel->EnsureLayoutBuilt());
	// Photo and name hide together whatever bShowPhotoSection says; only the avatar section shows.
	EXPECT_TRUE(Panel->bShowPhotoSection);
	EXPECT_EQ(Panel->PhotoSection->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Panel->NameSection->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Panel->AvatarSection->GetVisibility(), ESlateVisibility::Visible);

	const TArray<UVornicNewPortalTextButton*>* Tiles = Panel->TileButtons(TEXT("Avatar"));
	// Two choices and the Custom tile, in that order. The pointer is tested before the count
	// because the tiles are dereferenced below.
	ASSERT_TRUE(Tiles && Tiles->Num() == 3);
	// The square picture covers the 84 x 112 tile from its middle three quarters.
	const UPanelWidget* Layers = (*Tiles)[1]->GetParent();
	// The button is child 0 and its picture child 1, so the picture is drawn over the button. It
	// has to be HitTestInvisible, or it would take the clicks meant for the tile.
	ASSERT_TRUE(Layers && Layers->GetChildrenCount() == 2);
	const UImage* Picture = Cast<UImage>(Layers->GetChildAt(1));
	ASSERT_NE(Picture, nullptr);
	EXPECT_EQ(Picture->GetVisibility(), ESlateVisibility::HitTestInvisible);
	// The tile's ratio is 84 / 112 = 0.75 and the picture's is 1, so 0.75 of the width is kept and
	// (1 - 0.75) / 2 = 0.125 is cut from each side.
	EXPECT_NEAR(Picture->GetBrush().GetUVRegion().Min.X, 0.125, 1e-6);
	EXPECT_NEAR(Picture->GetBrush().GetUVRegion().Max.X, 0.875, 1e-6);
	// Without a picture of its own or a default one, the default choice draws the person glyph
	// (which takes no space where the icon font is missing).
	const UPanelWidget* DefaultLayers = (*Tiles)[0]->GetParent();
	ASSERT_TRUE(DefaultLayers && DefaultLayers->GetChildrenCount() == 2);
	ASSERT_NE(DefaultLayers->GetChildAt(1), nullptr);
	EXPECT_TRUE(DefaultLayers->GetChildAt(1)->IsA<UVornicNewPortalGlyphIcon>());
	// The expected value depends on whether the icon font is present, so the test holds on
	// machines with and without it.
	EXPECT_EQ(DefaultLayers->GetChildAt(1)->GetVisibility(),
		FVornicNewPortalStyle::HasIconFont() ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);

	std::vector<std::pair<FString, FString>> Seen;
	Panel->OnProfileEvent.AddLambda([&Seen](const FString& Name, const FString& Payload) { Seen.emplace_back(Name, Payload); });
	(*Tiles)[0]->OnClicked.Broadcast();
	// A row with no choices holds only its Custom tile.
	Panel->SetRightHands({});
	EXPECT_EQ(Panel->RightHandBox->GetChildrenCount(), 1);
	(*Panel->TileButtons(TEXT("HandsRight")))[0]->OnClicked.Broadcast();
	// A tile sends its choice's id, which is empty for the default choice. The Custom tile sends
	// its row's name with ".AddCustom" instead. Filling the right hand row raises nothing.
	const std::vector<std::pair<FString, FString>> Want = {{TEXT("Avatar"), TEXT("")}, {TEXT("HandsRight.AddCustom"), TEXT("")}};
	EXPECT_EQ(Seen, Want);
}

// CoverRegion is static and works on two ratios alone, so this test needs no fixture, root or
// layout.
TEST(ProfilePanelPicture, ThumbnailsAreCroppedToCoverTheirTile)
{
	struct FCase
	{
		// Both ratios are width divided by height; Want is the part of the texture to show, in UV
		// from 0 to 1.
		float Tile;
		float Texture;
		FBox2D Want;
	};
	// A tile narrower than the picture loses the sides: 0.75 / 1 keeps U from 0.125 to 0.875. A
	// wider one loses top and bottom: 1 / 2 keeps V from 0.25 to 0.75. Equal ratios keep
	// everything.
	const FCase Cases[] = {
		{84.f / 112.f, 1.f, FBox2D(FVector2D(0.125, 0.0), FVector2D(0.875, 1.0))},
		{2.f, 1.f, FBox2D(FVector2D(0.0, 0.25), FVector2D(1.0, 0.75))},
		{1.f, 1.f, FBox2D(FVector2D(0.0, 0.0), FVector2D(1.0, 1.0))},
	};
	for (const FCase& Case : Cases)
	{
		const FBox2D Got = UVornicNewPortalProfilePanel::CoverRegion(Case.Tile, Case.Texture);
		EXPECT_NEAR(Got.Min.X, Case.Want.Min.X, 1e-6);
		EXPECT_NEAR(Got.Min.Y, Case.Want.Min.Y, 1e-6);
		EXPECT_NEAR(Got.Max.X, Case.Want.Max.X, 1e-6);
		EXPECT_NEAR(Got.Max.Y, Case.Want.Max.Y, 1e-6);
	}
}

TEST_F(AccountModals, TheUpdatesDialogFiltersRowsAndOpensTheRelease)
{
	UVornicNewPortalDesktopUpdatesModal* Modal = Root->UpdatesModal;
	TArray<TPair<FString, FString>> Raised;
	Modal->OnUpdatesEvent.AddLambda([&Raised](const FString& Name, const FString& Payload) { Raised.Emplace(Name, Payload); });
	// The last field marks an item as news: false here, true for the training item. The filters
	// and the row click both depend on it.
	FVornicNewPortalUpdateItem Release{TEXT("Viewer 4.12"), TEXT("Thu, 09 Apr 2026"), FString(), false};
	FVornicNewPortalUpdateItem News{TEXT("Training at scale"), TEXT("Mon, 02 Mar 2026"), TEXT("How teams roll out headsets."), true};
	Root->SetUpdatesData({Release, News}, FVornicNewPortalUpdateChangelog{TEXT("4.12.0"), TEXT("4.11.3"), TEXT("Thu, 09 Apr 2026"), {}, {TEXT("Catalogs")}});
	Modal->Open(false);
	EXPECT_EQ(Modal->GetPage(), 0);
	EXPECT_EQ(Modal->ShownRows.Num(), 2);

	// Updates off leaves the news; news then cannot go off too; updates come back on.
	Modal->ToggleFilter(true);
	// ShownRows holds indices into the data given to SetUpdatesData, not positions on screen, so
	// the remaining news row is 1. ToggleFilter(true) switches the updates, ToggleFilter(false)
	// the news.
	EXPECT_EQ(Modal->ShownRows, (TArray<int32>{1}));
	// News is the last filter still on, so this toggle is refused; otherwise the list would be
	// empty.
	Modal->ToggleFilter(false);
	EXPECT_TRUE(Modal->bShowNews);
	// The argument is a position among the shown rows. Position 0 maps to item 1, the news, which
	// raises an event with its title and leaves the dialog on the list page.
	Modal->ClickShownRow(0);
	EXPECT_EQ(Modal->GetPage(), 0);
	Modal->ToggleFilter(true);
	EXPECT_EQ(Modal->ShownRows.Num(), 2);
	Modal->ToggleFilter(false);
	// The news filter was switched off just before, so both flags being true shows that Open
	// resets the filters.
	Modal->Open(false);
	EXPECT_TRUE(Modal->bShowNews && Modal->bShowUpdates);
	// The same position 0 now maps to item 0, the release. It turns to the detail page and raises
	// no event, which is why Raised holds just two entries at the end.
	Modal->ClickShownRow(0);
	EXPECT_EQ(Modal->GetPage(), 1);
	// The title uses the changelog's version, "4.12.0", not the row's own title, "Viewer 4.12".
	// The download event carries that version too.
	EXPECT_EQ(Modal->DetailTitleText->GetText().ToString(), TEXT("Viewer 4.12.0"));
	// No fixes: the release card and the features section only.
	EXPECT_EQ(Modal->ChangelogBox->GetChildrenCount(), 3);
	Modal->DownloadButton->OnClicked.Broadcast();
	ASSERT_EQ(Raised.Num(), 2);
	EXPECT_EQ(Raised[0].Key, TEXT("Updates.OpenNews"));
	EXPECT_EQ(Raised[0].Value, TEXT("Training at scale"));
	EXPECT_EQ(Raised[1].Key, TEXT("Updates.Download"));
	EXPECT_EQ(Raised[1].Value, TEXT("4.12.0"));
}

TEST_F(AccountModals, TheUpdatesDialogFollowsTheWindowsHeightExceptOnTheCompactShell)
{
	UVornicNewPortalDesktopUpdatesModal* Modal = Root->UpdatesModal;
	Modal->Open(true);
	// The dialog's height is derived from the modal's cached geometry, which exists only after a
	// layout pass. The second tick lets the derived size settle before it is compared.
	TickSlate();
	TickSlate();
	// The modal fills the 1000 tall window: its dialog is 72 % of it, 760 wide.
	const float Height = float(Modal->GetCachedGeometry().GetLocalSize().Y);
	// Without a real height the next check would compare 0 with 0 and prove nothing.
	ASSERT_GT(Height, 1.f);
	EXPECT_NEAR(Modal->DialogSizeBox->HeightOverride, 0.72f * Height, 0.5f);
	EXPECT_FLOAT_EQ(Modal->DialogSizeBox->WidthOverride, 760.f);
	FVornicNewPortalStyle::SetCompactShell(true);
	// 300 is a marker value. If the tick still applied the 72 % rule, it would be overwritten with
	// about 720.
	Modal->DialogSizeBox->SetHeightOverride(300.f);
	TickSlate();
	// The compact flag is static and shared by all tests in the process, so it is put back as soon
	// as the tick is done.
	FVornicNewPortalStyle::SetCompactShell(false);
	EXPECT_FLOAT_EQ(Modal->DialogSizeBox->HeightOverride, 300.f);
}

TEST_F(AccountModals, OnlyTheSignInFieldsSubmitOnEnterAndNoEventHoldsAPassword)
{
	UVornicNewPortalDesktopAuthModal* Modal = Root->AuthModal;
	TArray<TPair<FString, FString>> Raised;
	Modal->OnAuthEvent.AddLambda([&Raised](const FString& Name, const FString& Payload) { Raised.Emplace(Name, Payload); });
	// The dialog stays open after a submit, so sign-in, sign-up and the error checks can run on
	// one opening.
	Modal->bCloseOnSubmit = false;
	Modal->Open();
	ASSERT_NE(Modal->SignInPassword, nullptr);
	EXPECT_TRUE(Modal->SignInPassword->IsPassword);
	EXPECT_TRUE(Modal->SignUpConfirm->IsPassword);
	Modal->SignInEmail->SetText(FText::FromString(TEXT("ann@example.test")));
	// The sign-in and sign-up passwords differ, so the search through the payloads below can tell
	// which one got into an event.
	Modal->SignInPassword->SetText(FText::FromString(TEXT("Hunter2!")));
	Modal->SignUpPassword->SetText(FText::FromString(TEXT("Secret1")));
	Modal->SignUpConfirm->SetText(FText::FromString(TEXT("Secret1")));

	// Enter in the reset and sign-up fields does nothing; focus loss in a sign-in field neither.
	for (UEditableTextBox* Field : {Modal->ForgotEmail, Modal->SignUpEmail, Modal->SignUpConfirm})
	{
		Field->OnTextCommitted.Broadcast(Field->GetText(), ETextCommit::OnEnter);
	}
	// Moving the focus away also commits the text, so the handler must look at the commit type or
	// leaving the field would submit the form.
	Modal->SignInPassword->OnTextCommitted.Broadcast(Modal->SignInPassword->GetText(), ETextCommit::OnUserMovedFocus);
	EXPECT_TRUE(Raised.IsEmpty());
	Modal->SignInPassword->OnTextCommitted.Broadcast(Modal->SignInPassword->GetText(), ETextCommit::OnEnter);
	// Page 2 is the sign-up page. It stays the shown page until the dialog is reopened, which
	// decides where SetError puts its text.
	Modal->ShowPage(2);
	Modal->SubmitSignUp();
	Modal->ToggleKeepLoggedIn();
	ASSERT_EQ(Raised.Num(), 3);
	EXPECT_EQ(Raised[0].Key, TEXT("Auth.SignIn"));
	EXPECT_EQ(Raised[0].Value, TEXT("ann@example.test"));
	EXPECT_EQ(Raised[1].Key, TEXT("Auth.SignUp"));
	EXPECT_EQ(Raised[2].Value, TEXT("1"));
	for (const TPair<FString, FString>& Event : Raised)
	{
		// Find ignores case by default, so a payload with changed capitals would be caught as
		// well.
		EXPECT_EQ(Event.Value.Find(TEXT("Hunter2")), INDEX_NONE);
		EXPECT_EQ(Event.Value.Find(TEXT("Secret1")), INDEX_NONE);
	}
	// The password is read through this getter, since the sign-in event carries the e-mail address
	// alone.
	EXPECT_EQ(Modal->GetSignInPassword(), TEXT("Hunter2!"));
	EXPECT_TRUE(Modal->IsOpen());

	// Errors land on the shown page; clearing the fields keeps the reset address and the boxes.
	Modal->SetError(TEXT("The passwords do not match."));
	EXPECT_EQ(Modal->SignUpError->GetVisibility(), ESlateVisibility::HitTestInvisible);
	EXPECT_EQ(Modal->SignInError->GetVisibility(), ESlateVisibility::Collapsed);
	Modal->ForgotEmail->SetText(FText::FromString(TEXT("keep@example.test")));
	Modal->ClearCredentialFields();
	EXPECT_TRUE(Modal->GetSignInPassword().IsEmpty());
	EXPECT_EQ(Modal->ForgotEmail->GetText().ToString(), TEXT("keep@example.test"));
	Modal->Close();
	Modal->Open();
	// The box was ticked by ToggleKeepLoggedIn above and survives both the clearing and the
	// reopening, while the page goes back to sign-in.
	EXPECT_TRUE(Modal->bKeepLoggedIn);
	EXPECT_EQ(Modal->GetPage(), 0);
}

TEST_F(AccountModals, PairingCodesFillTheDigitBoxesFromTheLeft)
{
	// A separate instance is used, so the pairing flag does not touch the root's own sign-in
	// dialog.
	UVornicNewPortalDesktopAuthModal* Modal = CreateWidget<UVornicNewPortalDesktopAuthModal>(Root, UVornicNewPortalDesktopAuthModal::StaticClass());
	Modal->bUsePairingLogin = true;
	TArray<FString> Raised;
	// The listener is in place before Open so that it catches the request for a code.
	Modal->OnAuthEvent.AddLambda([&Raised](const FString& Name, const FString&) { Raised.Add(Name); });
	Modal->Open();
	ASSERT_EQ(Modal->PairDigitTexts.Num(), 4);
	// No made-up code: a placeholder until the service's number.
	EXPECT_TRUE(Modal->GetPairingCode().IsEmpty());
	EXPECT_EQ(Modal->PairDigitTexts[0]->GetText().ToString(), UVornicNewPortalDesktopAuthModal::PairingPlaceholder);
	auto Shown = [Modal]()
	{
		FString Text;
		for (UTextBlock* Digit : Modal->PairDigitTexts)
		{
			// An empty box becomes "_", so the joined text also shows which boxes are blank.
			Text += Digit->GetText().IsEmpty() ? FString(TEXT("_")) : Digit->GetText().ToString();
		}
		return Text;
	};
	// Four boxes take the first four characters and the fifth is dropped.
	Modal->SetPairingCode(TEXT("12345"));
	EXPECT_EQ(Shown(), TEXT("1234"));
	// An empty code blanks the boxes; it does not bring the placeholder back.
	Modal->SetPairingCode(FString());
	EXPECT_EQ(Shown(), TEXT("____"));
	// The active tab's click changes nothing; an error turns to the e-mail side without aborting.
	Modal->SelectRailTab(true);
	Modal->SetError(TEXT("Sign-in failed"));
	EXPECT_FALSE(Modal->bPairTabActive);
	EXPECT_EQ(Modal->EmailPane->GetVisibility(), ESlateVisibility::Visible);
	// One request in all: the tab click did not ask for a second code, and the switch to the
	// e-mail side did not abort the first.
	EXPECT_EQ(Raised, (TArray<FString>{TEXT("Auth.PairCodeRequested")}));
	Modal->Close();
	// The abort comes with Close, even though the e-mail side is showing by then.
	EXPECT_EQ(Raised.Last(), TEXT("Auth.PairAborted"));
}

TEST_F(AccountModals, APressOutsideTheOpenMenuOnlyClosesTheMenu)
{
	UVornicNewPortalDesktopOrgSelectModal* Modal = Root->OrgSelectModal;
	TArray<FString> Chosen;
	Modal->OnOrganizationChosen.AddLambda([&Chosen](const FString& Choice) { Chosen.Add(Choice); });
	Modal->Open({TEXT("Lab")});
	TickSlate();
	Modal->HandleChipClicked();
	// The menu needs a layout pass before the simulated press can be tested against its geometry.
	TickSlate();
	// The top bar's logo lies under the scrim, outside the card and the menu.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("TopBarLogo")));
	EXPECT_FALSE(Modal->bMenuOpen);
	EXPECT_TRUE(Modal->IsOpen());
	EXPECT_TRUE(Chosen.IsEmpty());
	TickSlate();
	// The same press again, now without a menu, dismisses the dialog and sends the personal
	// account.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("TopBarLogo")));
	EXPECT_FALSE(Modal->IsOpen());
	EXPECT_EQ(Chosen, (TArray<FString>{TEXT("-1")}));
}

TEST_F(AccountModals, TheOrganisationAndProfileDialogsStandOnTheDeepBackgroundItself)
{
	// Unlike the dimming scrims of the other dialogs, these two cover the portal with the deep
	// background colour.
	Root->OrgSelectModal->Open({TEXT("Lab")});
	Root->ProfileModal->Open(EVornicNewPortalProfileModalMode::EditProfile);
	// The casts give both dialogs one common pointer type, which the braced list needs for its
	// element type to be deduced.
	for (UVornicNewPortalWidget* Modal : {static_cast<UVornicNewPortalWidget*>(Root->OrgSelectModal), static_cast<UVornicNewPortalWidget*>(Root->ProfileModal)})
	{
		// Cast gives null if the root widget is not a border, so the ASSERT stops the test before
		// Background is read. The messages name the dialog that failed.
		const UBorder* Scrim = Cast<UBorder>(Modal->WidgetTree->RootWidget);
		ASSERT_NE(Scrim, nullptr) << TCHAR_TO_UTF8(*Modal->GetName());
		EXPECT_EQ(Scrim->Background.TintColor.GetSpecifiedColor(), FVornicNewPortalStyle::BgDeep()) << TCHAR_TO_UTF8(*Modal->GetName());
	}
}

TEST_F(AccountModals, TheAccountPopoverShowsWhoIsSignedInAndOffersAvatarProfileAndLogOut)
{
	UVornicNewPortalDesktopAccountPopover* Popover = Root->AccountPopover;
	ASSERT_NE(Popover, nullptr);
	Root->SetAccount(TEXT("nora"), TEXT("Personal"));
	// The popover is opened through the top bar's account event, which also checks the link
	// between the two.
	Root->TopBar->OnAccountClicked.Broadcast();
	TickSlate();
	TickSlate();
	ASSERT_TRUE(Popover->IsVisible());
	// The bound widgets are checked together here, since everything below dereferences them.
	ASSERT_TRUE(Popover->PanelFrame && Popover->NameText && Popover->PlanText && Popover->AvatarInitialText && Popover->AvatarImage);
	EXPECT_NEAR(Popover->PanelFrame->GetCachedGeometry().GetLocalSize().X, 312.f, 0.5f);
	EXPECT_EQ(Popover->NameText->GetText().ToString(), TEXT("nora"));
	EXPECT_EQ(Popover->PlanText->GetText().ToString(), TEXT("Personal"));
	EXPECT_EQ(Popover->AvatarInitialText->GetText().ToString(), TEXT("N"));
	ASSERT_TRUE(Popover->AvatarButton && Popover->EditProfileButton && Popover->LogOutButton);
	EXPECT_EQ(Popover->AvatarButton->GetGlyph(), FName(TEXT("user-cog")));
	EXPECT_EQ(Popover->AvatarButton->GetTooltip(), TEXT("Avatar"));
	EXPECT_EQ(Popover->EditProfileButton->GetGlyph(), FName(TEXT("pen-line")));
	EXPECT_EQ(Popover->EditProfileButton->GetTooltip(), TEXT("Edit profile"));
	EXPECT_EQ(Popover->LogOutButton->LabelText, TEXT("Log out"));
	EXPECT_EQ(Popover->LogOutButton->Icon, FName(TEXT("log-out")));
	EXPECT_FLOAT_EQ(Popover->LogOutButton->Height, 42.f);

	// The photo takes the initial's place, and gives it back.
	UTexture2D* Photo = UTexture2D::CreateTransient(8, 8);
	Root->SetUserPhoto(Photo);
	EXPECT_EQ(Popover->AvatarImage->GetVisibility(), ESlateVisibility::HitTestInvisible);
	EXPECT_EQ(Popover->AvatarInitialText->GetVisibility(), ESlateVisibility::Collapsed);
	Root->SetUserPhoto(nullptr);
	EXPECT_EQ(Popover->AvatarImage->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Popover->AvatarInitialText->GetVisibility(), ESlateVisibility::HitTestInvisible);

	// A press on the card keeps it; the avatar button closes it and opens the avatar page.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("AccountPopoverName")));
	TickSlate();
	EXPECT_TRUE(Popover->IsVisible());
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("AccountAvatar")));
	TickSlate();
	EXPECT_FALSE(Popover->IsVisible());
	ASSERT_TRUE(Root->ProfileModal->IsOpen());
	EXPECT_EQ(Root->ProfileModal->GetMode(), EVornicNewPortalProfileModalMode::Avatar);
	// The dialog covers the portal, so it is hidden directly to let the next press reach the
	// popover.
	Root->ProfileModal->SetVisibility(ESlateVisibility::Collapsed);

	// A press anywhere else closes it, and the portal under it never sees the press.
	Popover->Toggle();
	TickSlate();
	// The click aims at the settings button, but the open popover lies over it. It has to take the
	// press and close, leaving the settings overlay hidden.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("SettingsAction")));
	TickSlate();
	EXPECT_FALSE(Popover->IsVisible());
	EXPECT_FALSE(Root->SettingsOverlay->IsVisible()) << "the settings button under the popover got the press";
	// A name without letters shows no initial.
	Root->SetAccount(FString(), FString());
	EXPECT_TRUE(Popover->AvatarInitialText->GetText().IsEmpty());
}

TEST_F(AccountModals, LoggingOutFromTheAccountPopoverAsksFirstAndThenSignsOut)
{
	TArray<FString> AuthEvents;
	Root->OnAuthEvent.AddLambda([&AuthEvents](const FString& Name, const FString&) { AuthEvents.Add(Name); });
	// The listener is already attached, so the empty list checked further down also shows that
	// setting the state raises no event.
	Root->SetSignedIn(true);
	// The edit-profile button opens the profile page; the log-out button asks before anything happens.
	Root->AccountPopover->Toggle();
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("AccountEditProfile")));
	TickSlate();
	EXPECT_FALSE(Root->AccountPopover->IsVisible());
	ASSERT_TRUE(Root->ProfileModal->IsOpen());
	EXPECT_EQ(Root->ProfileModal->GetMode(), EVornicNewPortalProfileModalMode::EditProfile);
	// The profile dialog is hidden again so that it does not cover the popover's log-out button.
	Root->ProfileModal->SetVisibility(ESlateVisibility::Collapsed);

	Root->AccountPopover->Toggle();
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("AccountLogOut")));
	TickSlate();
	EXPECT_FALSE(Root->AccountPopover->IsVisible());
	ASSERT_TRUE(Root->ConfirmModal->IsOpen());
	EXPECT_EQ(Root->ConfirmModal->GetTitleText(), TEXT("Log out?"));
	EXPECT_EQ(Root->ConfirmModal->GetMessageText(), TEXT("You'll need to sign in again to access your library."));
	EXPECT_EQ(Root->ConfirmModal->GetConfirmLabel(), TEXT("Log out"));
	EXPECT_EQ(Root->ConfirmModal->GetIcon(), FName(TEXT("log-out")));
	// Up to the confirmation nothing has changed: no event has been raised and the root still
	// counts as signed in.
	EXPECT_TRUE(AuthEvents.IsEmpty());
	EXPECT_TRUE(Root->bSignedIn);
	Root->ConfirmModal->GetConfirmButton()->OnClicked.Broadcast();
	EXPECT_FALSE(Root->bSignedIn);
	EXPECT_FALSE(Root->TopBar->IsSignedIn());
	// Exactly one logout event, raised by the confirm button. The root and the top bar have both
	// left the signed-in state by then.
	EXPECT_EQ(AuthEvents, TArray<FString>({TEXT("Auth.Logout")}));
}
