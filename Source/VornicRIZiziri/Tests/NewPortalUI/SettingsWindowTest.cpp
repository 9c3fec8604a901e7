// The settings window on a laid-out portal: which categories it offers, the pairing digits, the
// enterprise-key and attribute rows it sends back, the AI key's Clear and the branding field; and
// the change-password dialog's checks.
#include "PortalScreenFixture.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Engine/Texture2D.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuAnchor.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalInputCard.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopChangePasswordModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalProfilePanel.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "HAL/PlatformProcess.h"
#include "Misc/ConfigCacheIni.h"
#include "Slate/WidgetAutomation.h"
#include "Stereo/VornicStereoscopicMode.h"

#include <utility>
#include <vector>

namespace
{
	using ECategory = EVornicNewPortalSettingsCategory;

	// Gives a test a laid-out portal with its settings window open on General and a user signed
	// in. What the window raises is collected in four lists, one for each delegate bound in SetUp,
	// so a test can check what was sent, in which order, and that nothing was sent.
	class SettingsWindow : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		// The base class must be set up before a root can be made and shown. A failed ASSERT here
		// returns from SetUp and GoogleTest then skips the test body, so the tests may use Root,
		// Settings and PageSwitcher without checking them again.
		void SetUp() override
		{
			FPortalScreenTest::SetUp();
			Root = MakeRoot();
			ASSERT_NE(Root, nullptr);
			Show(Root);
			Settings = Root->SettingsOverlay;
			ASSERT_NE(Settings, nullptr);
			// Signed in before the window opens, because several categories exist only for a
			// signed-in user.
			Settings->SetSignedIn(true);
			Settings->Open(ECategory::General);
			TickSlate();
			ASSERT_NE(Settings->PageSwitcher, nullptr);
			// The recorders are bound after opening and ticking, so whatever the window raises
			// while it starts up is not in the lists and a test begins with all four empty.
			Settings->OnSettingChanged.AddLambda([this](const FString& Name, const FString& Value) { Events.emplace_back(Name, Value); });
			Settings->OnEnterpriseKeysApplied.AddLambda([this](const TArray<FVornicNewPortalKeyValue>& Rows) { KeyLists.Add(Rows); });
			Settings->OnDeviceAttributesApplied.AddLambda([this](const TArray<FVornicNewPortalKeyValue>& Rows) { AttributeLists.Add(Rows); });
			Settings->OnGeneralSettingsApplied.AddLambda([this](const FVornicNewPortalGeneralSettings& Record) { Records.Add(Record); });
		}
		void TearDown() override
		{
			// Both flags are static style state that outlives the widgets. TearDown also runs
			// after a failed ASSERT, so a test that turns one on can't change the shell for the
			// tests after it.
			FVornicNewPortalStyle::SetVRShell(false);
			FVornicNewPortalStyle::SetCompactShell(false);
			FPortalScreenTest::TearDown();
		}
		// Only puts the text in the box. The tests that use it then call the matching handler, or
		// broadcast the change, themselves; typing through the keyboard is covered by the tests
		// that use FWidgetAutomation.
		static void Type(UEditableTextBox* Field, const TCHAR* Text) { Field->SetText(FText::FromString(Text)); }
		// The remove button of a key or attribute row: the icon button inside the row's frame.
		UVornicNewPortalIconButton* RemoveIn(const UWidget* Row) const
		{
			TArray<UWidget*> Found;
			Settings->WidgetTree->GetAllWidgets(Found);
			UVornicNewPortalIconButton* Remove = nullptr;
			for (UWidget* Widget : Found)
			{
				UVornicNewPortalIconButton* Button = Cast<UVornicNewPortalIconButton>(Widget);
				// Button is part of the loop condition, so a widget that is not an icon button is
				// passed over without climbing.
				for (const UWidget* Up = Widget; Button && Up; Up = Up->GetParent())
				{
					// The climb goes on after a match and a later button overwrites an earlier
					// one. With two icon buttons in a row, the one that comes last in the tree's
					// order is returned.
					Remove = Up == Row ? Button : Remove;
				}
			}
			return Remove;
		}

		UVornicNewPortalDesktopRoot* Root = nullptr;
		UVornicNewPortalDesktopSettings* Settings = nullptr;
		// Name and value of the raised settings in the order they came. Tests compare the whole
		// vector where the order matters and clear it between steps.
		std::vector<std::pair<FString, FString>> Events;
		// One entry for each send, holding the complete list of rows and not a difference. Num()
		// therefore counts the sends and Last() is the state sent most recently.
		TArray<TArray<FVornicNewPortalKeyValue>> KeyLists;
		TArray<TArray<FVornicNewPortalKeyValue>> AttributeLists;
		// A changed General setting sends a whole record, so tests also look here at the fields
		// that should not have changed.
		TArray<FVornicNewPortalGeneralSettings> Records;
	};
}

// Walks the window through sign-out, sign-in and the VR shell, checking after each step which
// categories may be opened and which one is current.
TEST_F(SettingsWindow, CategoriesFollowTheSignInAndTheShell)
{
	Settings->Open(ECategory::Pairing);
	EXPECT_EQ(Settings->CurrentCategory, ECategory::Pairing);
	// The switcher is checked as well as CurrentCategory, since the page drawn and the category
	// remembered are separate state that must agree.
	EXPECT_EQ(Settings->PageSwitcher->GetActiveWidgetIndex(), 6);

	// Signing out while a signed-in page shows falls back to General.
	Settings->SetSignedIn(false);
	EXPECT_EQ(Settings->CurrentCategory, ECategory::General);
	for (ECategory Category : {ECategory::User, ECategory::Avatar, ECategory::OpenAI, ECategory::Pairing})
	{
		// Availability and opening are checked together: a category reported as unavailable must
		// also not open, and General stays the current one.
		EXPECT_FALSE(Settings->IsCategoryAvailable(Category)) << int(Category);
		Settings->Open(Category);
		EXPECT_EQ(Settings->CurrentCategory, ECategory::General);
	}
	// Device attributes need no sign-in, so this page opens although the user is signed out.
	Settings->Open(ECategory::DeviceAttributes);
	EXPECT_EQ(Settings->CurrentCategory, ECategory::DeviceAttributes);

	Settings->SetSignedIn(true);
	// Signing in again first shows that it is the VR shell that takes Pairing away. The AI key
	// page, which also needs the sign-in, stays available there.
	FVornicNewPortalStyle::SetVRShell(true);
	EXPECT_FALSE(Settings->IsCategoryAvailable(ECategory::Pairing));
	EXPECT_TRUE(Settings->IsCategoryAvailable(ECategory::OpenAI));
	// A value outside the enum, such as 42 from a bad cast, gets General's label.
	EXPECT_EQ(UVornicNewPortalDesktopSettings::CategoryLabel(static_cast<ECategory>(42)), TEXT("General"));
}

// Fills the code box by box through HandlePinChanged, first with bad input and then whole, and
// follows the button, the placeholders and the raised event. The boxes end up holding 4, 1, 2 and
// 3.
TEST_F(SettingsWindow, PairingDigitsAndThePairButton)
{
	ASSERT_EQ(Settings->PinInputs.Num(), 4);
	Type(Settings->PinInputs[0], TEXT("a74"));
	// A box holds one digit. From "a74" the letter is dropped and the later of the two digits
	// stays, so the box shows 4.
	Settings->HandlePinChanged(0, TEXT("a74"));
	EXPECT_EQ(Settings->PinInputs[0]->GetText().ToString(), TEXT("4"));
	Type(Settings->PinInputs[1], TEXT("x"));
	// Input without any digit empties the box, and an empty box keeps the code from being ready.
	Settings->HandlePinChanged(1, TEXT("x"));
	EXPECT_TRUE(Settings->PinInputs[1]->GetText().IsEmpty());
	EXPECT_FALSE(Settings->IsPairReady());

	// An incomplete code raises nothing.
	Settings->HandlePairClicked();
	EXPECT_TRUE(Events.empty());

	// Boxes 1 and 2 get their own index as digit. With the 4 in box 0 that makes three of four, so
	// the checks that follow still see the incomplete look.
	for (int32 Index = 1; Index < 3; ++Index)
	{
		const FString Digit = FString::FromInt(Index);
		Type(Settings->PinInputs[Index], *Digit);
		Settings->HandlePinChanged(Index, Digit);
	}
	// The button takes the primary look and its ink turns from muted to on-accent once the code is whole.
	EXPECT_EQ(Settings->PairButtonLabel->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Text7());
	// Incomplete, the button is one flat fill that neither hover nor press changes.
	for (const FSlateBrush* Brush : {&Settings->PairButton->WidgetStyle.Normal, &Settings->PairButton->WidgetStyle.Hovered, &Settings->PairButton->WidgetStyle.Pressed})
	{
		EXPECT_EQ(Brush->TintColor.GetSpecifiedColor(), FVornicNewPortalStyle::Surface4());
		EXPECT_EQ(Brush->OutlineSettings.Width, 0.f);
	}
	// The fourth digit is what completes the code: readiness and the label's ink both change
	// within this one HandlePinChanged call.
	Type(Settings->PinInputs[3], TEXT("3"));
	Settings->HandlePinChanged(3, TEXT("3"));
	EXPECT_TRUE(Settings->IsPairReady());
	EXPECT_EQ(Settings->PairButtonLabel->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::OnAccent());
	// A placeholder repeats the digit of its box, here 2, and goes back to 0 once the box is
	// emptied, as the checks after the pairing show.
	EXPECT_EQ(Settings->PinPlaceholders[2]->GetText().ToString(), TEXT("2"));
	Settings->HandlePairClicked();
	ASSERT_EQ(Events.size(), 1u);
	// The digits are joined from the first box to the last into one value: 4, 1, 2, 3 become
	// "4123".
	EXPECT_EQ(Events[0], std::make_pair(FString(TEXT("Pairing.Pair")), FString(TEXT("4123"))));

	// Backspace in an empty box empties the one before it.
	Settings->HandlePinStepBack(3);
	EXPECT_TRUE(Settings->PinInputs[2]->GetText().IsEmpty());
	// Nothing lies before box 0, so stepping back from it must leave the boxes alone; its 4 is
	// still there.
	Settings->HandlePinStepBack(0);
	EXPECT_FALSE(Settings->PinInputs[0]->GetText().IsEmpty());

	// The Pair click left the digits in place. It is this success notice that empties the boxes,
	// resets the placeholders and shows the row, so a failed pairing would not cost the user the
	// typed code.
	Settings->NotifyPairSucceeded();
	for (UEditableTextBox* Box : Settings->PinInputs)
	{
		EXPECT_TRUE(Box->GetText().IsEmpty());
	}
	EXPECT_EQ(Settings->PairSuccessRow->GetVisibility(), ESlateVisibility::HitTestInvisible);
	EXPECT_EQ(Settings->PinPlaceholders[0]->GetText().ToString(), TEXT("0"));
	EXPECT_FALSE(Settings->IsPairReady());
	// The next digit hides the notice again.
	Type(Settings->PinInputs[0], TEXT("9"));
	Settings->HandlePinChanged(0, TEXT("9"));
	EXPECT_EQ(Settings->PairSuccessRow->GetVisibility(), ESlateVisibility::Collapsed);
}

// Follows one device through an empty list, three ways of ending a rename, and removal.
// RenamingIndex is the row being renamed, or -1 when there is none.
TEST_F(SettingsWindow, PairedDevicesRenameAndRemove)
{
	FVornicNewPortalPairedDevice Quest;
	Quest.Name = TEXT("Quest");
	Quest.DeviceId = TEXT("g-1");
	Quest.Detail = TEXT("Paired device");
	Quest.bIsHeadset = true;
	// No device: only the empty-state card.
	Settings->SetPairedDevices({});
	// The empty-state card is itself a child of the list box, so a count of 1 fits both no device
	// and one device. The child's name tells them apart.
	ASSERT_EQ(Settings->PairedListBox->GetChildrenCount(), 1);
	EXPECT_EQ(Settings->PairedListBox->GetChildAt(0)->GetFName(), FName(TEXT("SettingsPairedEmpty")));
	Settings->SetPairedDevices({Quest});
	EXPECT_NE(Settings->PairedListBox->GetChildAt(0)->GetFName(), FName(TEXT("SettingsPairedEmpty")));
	Settings->BeginRename(0);
	ASSERT_NE(Settings->PairRenameInput, nullptr);
	// Commit kinds other than Enter and focus loss leave the rename open.
	Settings->HandlePairRenameCommitted(FText::FromString(TEXT("Lab")), ETextCommit::Default);
	EXPECT_EQ(Settings->RenamingIndex, 0);
	// A name made of spaces is empty once trimmed. Enter then ends the rename without raising an
	// event, so the device keeps its name.
	Settings->HandlePairRenameCommitted(FText::FromString(TEXT("  ")), ETextCommit::OnEnter);
	EXPECT_TRUE(Events.empty());
	EXPECT_EQ(Settings->RenamingIndex, -1);
	// A Pair click leaves rename mode without rebuilding the list: the row stays as it is until the
	// service's list comes back.
	Settings->BeginRename(0);
	// The row's pointer is kept because a rebuilt list would hold a new widget. Finding the same
	// pointer after the click shows that the row was left alone.
	const UWidget* RowBefore = Settings->PairedListBox->GetChildAt(0);
	for (int32 Index = 0; Index < 4; ++Index)
	{
		Type(Settings->PinInputs[Index], TEXT("7"));
		Settings->HandlePinChanged(Index, TEXT("7"));
	}
	Settings->HandlePairClicked();
	ASSERT_EQ(Events.size(), 1u);
	EXPECT_EQ(Events[0].first, TEXT("Pairing.Pair"));
	EXPECT_EQ(Settings->RenamingIndex, -1);
	EXPECT_EQ(Settings->PairedListBox->GetChildAt(0), RowBefore);
	Events.clear();
	Settings->BeginRename(0);
	// Losing focus commits like Enter. The name is trimmed at both ends but keeps its inner space,
	// and the event joins id and name with a bar: "g-1|Lab headset".
	Settings->HandlePairRenameCommitted(FText::FromString(TEXT(" Lab headset ")), ETextCommit::OnUserMovedFocus);
	// Removal comes after the rename because it takes the device out of the list; the rename event
	// needs the device's id.
	Settings->RemovePairedDevice(0);
	ASSERT_EQ(Events.size(), 2u);
	EXPECT_EQ(Events[0], std::make_pair(FString(TEXT("Pairing.Rename")), FString(TEXT("g-1|Lab headset"))));
	EXPECT_EQ(Events[1], std::make_pair(FString(TEXT("Pairing.Remove")), FString(TEXT("g-1"))));
	// The window drops the device from its own list straight away and does not wait for a new list
	// to be pushed.
	EXPECT_TRUE(Settings->PairedDevices.IsEmpty());
	// Removing the only device shows the empty state at once.
	ASSERT_EQ(Settings->PairedListBox->GetChildrenCount(), 1);
	EXPECT_EQ(Settings->PairedListBox->GetChildAt(0)->GetFName(), FName(TEXT("SettingsPairedEmpty")));
}

// Rows with an id other than 0 came from a push; id 0 marks a row typed here. The test types a
// third key, lets pushes arrive before and after it is stored, then removes a stored one, watching
// the ids on the page and the lists sent.
TEST_F(SettingsWindow, TypedKeysWaitForBothFieldsAndSurviveARefresh)
{
	Settings->SetEnterpriseKeys({{3, TEXT("alpha"), TEXT("a-secret")}, {5, TEXT("beta"), TEXT("b-secret")}});
	ASSERT_EQ(Settings->KeyRowFrames.Num(), 2);
	EXPECT_TRUE(Settings->KeySecretInputs[0]->IsPassword);
	// A default record gives an empty row with id 0. It is appended after the two stored rows,
	// hence index 2 below.
	Settings->AddEnterpriseKeyRow(FVornicNewPortalKeyValue());
	Type(Settings->KeyNameInputs[2], TEXT(" gamma "));
	// One half-filled row holds back the whole send: the two stored rows are complete, yet no list
	// goes out while gamma has no secret.
	Settings->HandleEnterpriseKeyCommitted(FText(), ETextCommit::OnEnter);
	EXPECT_TRUE(KeyLists.IsEmpty());
	Type(Settings->KeySecretInputs[2], TEXT("g-secret"));
	// The row is complete now, but a commit of kind Default doesn't count as the user finishing,
	// so it still sends nothing.
	Settings->HandleEnterpriseKeyCommitted(FText(), ETextCommit::Default);
	EXPECT_TRUE(KeyLists.IsEmpty());
	Settings->HandleEnterpriseKeyCommitted(FText(), ETextCommit::OnEnter);
	ASSERT_EQ(KeyLists.Num(), 1);
	// The list holds the stored rows as well as the new one. The new row goes out with id 0 and
	// its name trimmed from " gamma " to "gamma".
	ASSERT_EQ(KeyLists[0].Num(), 3);
	EXPECT_EQ(KeyLists[0][2].Id, 0);
	EXPECT_EQ(KeyLists[0][2].Key, TEXT("gamma"));

	// A push without the typed key keeps it as a typed row; one that stored it shows it once.
	Settings->SetEnterpriseKeys({{3, TEXT("alpha"), TEXT("a-secret")}, {5, TEXT("beta"), TEXT("b-secret")}});
	ASSERT_EQ(Settings->KeyRowFrames.Num(), 3);
	EXPECT_EQ(Settings->KeyRowIds[2], 0);
	// The pushed key has the typed name, but its secret comes back in capitals. It must still be
	// recognised as the typed row, or gamma would show twice, once with id 6 and once with id 0.
	Settings->SetEnterpriseKeys({{3, TEXT("alpha"), TEXT("a-secret")}, {5, TEXT("beta"), TEXT("b-secret")}, {6, TEXT("gamma"), TEXT("G-SECRET")}});
	EXPECT_EQ(Settings->KeyRowIds, (TArray<int32>{3, 5, 6}));

	// An empty new row is left out.
	Settings->AddEnterpriseKeyRow(FVornicNewPortalKeyValue());
	Settings->ApplyEnterpriseKeys();
	EXPECT_EQ(KeyLists.Last().Num(), 3);

	// Removing stored key 5 sends the others at once, without asking.
	UVornicNewPortalIconButton* RemoveFive = RemoveIn(Settings->KeyRowFrames[1]);
	ASSERT_NE(RemoveFive, nullptr);
	RemoveFive->OnClicked.Broadcast();
	ASSERT_EQ(KeyLists.Last().Num(), 2);
	EXPECT_EQ(KeyLists.Last()[0].Id, 3);
	EXPECT_EQ(KeyLists.Last()[1].Id, 6);
	// The blank row is still on the page after the removal although the list sent has no entry for
	// it: three rows are shown and two were sent.
	EXPECT_EQ(Settings->KeyRowIds, (TArray<int32>{3, 6, 0}));
}

// Goes from empty lists to the preview's sample rows and on to real attributes, then checks which
// half-filled attribute rows are sent.
TEST_F(SettingsWindow, AttributeRowsStartEmptyAndSampleRowsAreThePreviews)
{
	// The stored lists start empty; the preview's placeholder rows raise the row kind's remove.
	EXPECT_EQ(Settings->AttributesRowsBox->GetChildrenCount(), 0);
	EXPECT_EQ(Settings->KeysRowsBox->GetChildrenCount(), 0);
	Settings->AddSampleRows();
	// The second call must add nothing: the counts below are still two attribute rows and one key
	// row.
	Settings->AddSampleRows();
	ASSERT_EQ(Settings->AttributesRowsBox->GetChildrenCount(), 2);
	EXPECT_EQ(Settings->KeysRowsBox->GetChildrenCount(), 1);
	// Pushed attributes replace the sample rows and do not join them, so one row remains of the
	// former two.
	Settings->SetDeviceAttributes({{0, TEXT("floor"), TEXT("3")}});
	EXPECT_EQ(Settings->AttributesRowsBox->GetChildrenCount(), 1);

	Settings->AddDeviceAttributeRow(FVornicNewPortalKeyValue());
	Settings->AddDeviceAttributeRow(FVornicNewPortalKeyValue());
	// Row 1 gets a name without a value and row 2 a value without a name, the two ways in which an
	// attribute can be half filled.
	Type(Settings->AttrNameInputs[1], TEXT(" room "));
	Type(Settings->AttrValueInputs[2], TEXT("orphan"));
	// A cleared commit sends nothing, while the loss of focus that follows sends the list.
	Settings->HandleDeviceAttributeCommitted(FText(), ETextCommit::OnCleared);
	EXPECT_TRUE(AttributeLists.IsEmpty());
	Settings->HandleDeviceAttributeCommitted(FText(), ETextCommit::OnUserMovedFocus);
	ASSERT_EQ(AttributeLists.Num(), 1);
	// Sent are floor and room. An attribute may have an empty value but not an empty name, so
	// "orphan" is left out. This differs from the keys, where a row missing one half stops the
	// send.
	ASSERT_EQ(AttributeLists[0].Num(), 2);
	EXPECT_EQ(AttributeLists[0][1].Key, TEXT("room"));
	EXPECT_TRUE(AttributeLists[0][1].Value.IsEmpty());
}

// A sample row stands for no stored entry, so removing it raises an event named after its kind
// where a stored key's removal sends the remaining list.
TEST_F(SettingsWindow, ARemovedSampleRowRaisesItsKindsRemove)
{
	Settings->AddSampleRows();
	ASSERT_EQ(Settings->KeysRowsBox->GetChildrenCount(), 1);
	// Both buttons are looked up before either is clicked, so the second search doesn't depend on
	// what the first removal does to the tree.
	UVornicNewPortalIconButton* RemoveAttribute = RemoveIn(Settings->AttributesRowsBox->GetChildAt(0));
	UVornicNewPortalIconButton* RemoveKey = RemoveIn(Settings->KeysRowsBox->GetChildAt(0));
	ASSERT_TRUE(RemoveAttribute && RemoveKey);
	RemoveAttribute->OnClicked.Broadcast();
	RemoveKey->OnClicked.Broadcast();
	const std::vector<std::pair<FString, FString>> Want = {{TEXT("DeviceAttribute.Remove"), TEXT("")}, {TEXT("EnterpriseKey.Remove"), TEXT("")}};
	EXPECT_EQ(Events, Want);
	// The row also leaves the page: attributes go from two rows to one and keys from one to none.
	EXPECT_EQ(Settings->AttributesRowsBox->GetChildrenCount(), 1);
	EXPECT_EQ(Settings->KeysRowsBox->GetChildrenCount(), 0);
	// Nothing else changed: no list was sent.
	EXPECT_TRUE(KeyLists.IsEmpty());
	EXPECT_TRUE(AttributeLists.IsEmpty());
}

// Clears three times in all: once with no key set, then twice after one was pushed. Only the first
// Clear that finds a key may raise an event.
TEST_F(SettingsWindow, ClearForgetsTheKeyWithoutSendingIt)
{
	Settings->HandleOpenAIClear();
	EXPECT_TRUE(Events.empty());
	Settings->SetOpenAIKey(TEXT("sk-test-1234"));
	ASSERT_NE(Settings->OpenAIKeyInput, nullptr);
	EXPECT_TRUE(Settings->OpenAIKeyInput->IsPassword);
	EXPECT_EQ(Settings->OpenAIClearBtn->GetVisibility(), ESlateVisibility::Visible);
	Settings->HandleOpenAIClear();
	// The key is already gone, so this repeated Clear must be silent and the count below stays at
	// one.
	Settings->HandleOpenAIClear();
	ASSERT_EQ(Events.size(), 1u);
	// The event says that the key is to be removed and carries an empty value; the key itself is
	// not in it.
	EXPECT_EQ(Events[0], std::make_pair(FString(TEXT("OpenAI.RemoveApiKey")), FString()));
	EXPECT_TRUE(Settings->OpenAIKeyInput->GetText().IsEmpty());
	// The Clear button is shown while there is something to clear, so it collapses together with
	// the emptied box.
	EXPECT_EQ(Settings->OpenAIClearBtn->GetVisibility(), ESlateVisibility::Collapsed);
}

// A record repeats the branding id that was last pushed or applied, not the text in the box.
// bApplyBranding marks the one record that asks for a new id to be applied.
TEST_F(SettingsWindow, ABrandingIdIsSentOnlyByApply)
{
	FVornicNewPortalGeneralSettings Pushed;
	Pushed.BrandingId = TEXT("1111");
	Settings->SetGeneralSettings(Pushed);
	ASSERT_NE(Settings->BrandingInput, nullptr);
	Type(Settings->BrandingInput, TEXT(" 4271 "));
	// Sends a record while an unapplied id is in the box. It still carries 1111, and the position
	// 9 is clamped to 3, the last corner.
	Settings->HandleFpsPositionSelected(9);
	// Apply reads the box, trims " 4271 " to "4271" and sends it with the flag set.
	Settings->HandleBrandingApply();
	ASSERT_EQ(Records.Num(), 2);
	EXPECT_EQ(Records[0].BrandingId, TEXT("1111"));
	EXPECT_FALSE(Records[0].bApplyBranding);
	EXPECT_EQ(Records[0].FpsPosition, 3);
	EXPECT_EQ(Records[1].BrandingId, TEXT("4271"));
	EXPECT_TRUE(Records[1].bApplyBranding);
	// The applied id is the one later records carry.
	Settings->HandleFpsPositionSelected(-2);
	EXPECT_EQ(Records.Last().BrandingId, TEXT("4271"));
	EXPECT_EQ(Records.Last().FpsPosition, 0);
}

// Tries the eye buttons, then a table of refused inputs, then one accepted input and a reopened
// dialog. Submitted collects what gets past the checks.
TEST_F(SettingsWindow, APasswordChangeNeedsAllThreeFieldsAndAnExactConfirmation)
{
	UVornicNewPortalDesktopChangePasswordModal* Modal = Root->ChangePasswordModal;
	ASSERT_NE(Modal, nullptr);
	Modal->Open();
	// The dialog's boxes and cards are looked at after Open and a tick.
	TickSlate();
	ASSERT_NE(Modal->ConfirmInput, nullptr);
	TArray<TPair<FString, FString>> Submitted;
	Modal->OnPasswordSubmitted.AddLambda([&Submitted](const FString& Current, const FString& New) { Submitted.Emplace(Current, New); });
	EXPECT_TRUE(Modal->NewInput->IsPassword);
	// Each card's eye shows its own box only, and masks it again.
	ASSERT_EQ(Modal->Cards.Num(), 3);
	// The cards stand in the order current, new, confirm, so card 1 belongs to NewInput.
	ASSERT_NE(Modal->Cards[1]->EyeButton, nullptr);
	Modal->Cards[1]->EyeButton->OnClicked.Broadcast();
	EXPECT_FALSE(Modal->NewInput->IsPassword);
	EXPECT_TRUE(Modal->CurrentInput->IsPassword && Modal->ConfirmInput->IsPassword);
	// The glyph follows the state of its own box: "eye-off" while the text is shown, "eye" while
	// it is masked.
	EXPECT_EQ(Modal->Cards[1]->EyeButton->GetGlyph(), FName(TEXT("eye-off")));
	EXPECT_EQ(Modal->Cards[0]->EyeButton->GetGlyph(), FName(TEXT("eye")));
	Modal->Cards[1]->EyeButton->OnClicked.Broadcast();
	EXPECT_TRUE(Modal->NewInput->IsPassword);
	EXPECT_EQ(Modal->Cards[1]->EyeButton->GetGlyph(), FName(TEXT("eye")));

	struct FCase
	{
		const TCHAR* Current;
		const TCHAR* New;
		const TCHAR* Confirm;
		const TCHAR* Error;
	};
	// Inputs that must be refused, with the message for each. The last two show that the
	// confirmation is compared exactly: "secret1" differs in letter case alone, and "Secret12"
	// merely begins with the new password.
	const FCase Refused[] = {
		{TEXT(""), TEXT(""), TEXT(""), TEXT("Please fill in all three fields.")},
		{TEXT("old"), TEXT("Secret1"), TEXT(""), TEXT("Please fill in all three fields.")},
		{TEXT("old"), TEXT("Secret1"), TEXT("secret1"), TEXT("The new passwords don't match.")},
		{TEXT("old"), TEXT("Secret1"), TEXT("Secret12"), TEXT("The new passwords don't match.")},
	};
	for (const FCase& Case : Refused)
	{
		Type(Modal->CurrentInput, Case.Current);
		Type(Modal->NewInput, Case.New);
		Type(Modal->ConfirmInput, Case.Confirm);
		Modal->Submit();
		EXPECT_EQ(Modal->ErrorText->GetText().ToString(), Case.Error) << TCHAR_TO_UTF8(Case.Confirm);
		// A refusal leaves the dialog open with its message, so the user can correct the boxes.
		EXPECT_TRUE(Modal->IsOpen());
	}
	EXPECT_TRUE(Submitted.IsEmpty());

	// NewInput still holds "Secret1" from the last refused case, so the two boxes set here
	// complete the form. A single space counts as a filled-in current password and is passed on
	// untrimmed, since spaces may be part of one.
	Type(Modal->CurrentInput, TEXT(" "));
	Type(Modal->ConfirmInput, TEXT("Secret1"));
	Modal->Submit();
	ASSERT_EQ(Submitted.Num(), 1);
	EXPECT_EQ(Submitted[0].Key, TEXT(" "));
	EXPECT_EQ(Submitted[0].Value, TEXT("Secret1"));
	EXPECT_FALSE(Modal->IsOpen());
	// Reopening starts afresh: the passwords typed before are gone and the old message is hidden.
	Modal->Open();
	EXPECT_TRUE(Modal->NewInput->GetText().IsEmpty());
	EXPECT_EQ(Modal->ErrorText->GetVisibility(), ESlateVisibility::Collapsed);
}

// ---- General page ----

TEST_F(SettingsWindow, FillingThePageClampsItsValuesAndRaisesNothing)
{
	struct FCase
	{
		int32 Graphics;
		int32 Splat;
		int32 Corner;
		int32 Stereo;
		int32 WantGraphics;
		int32 WantSplat;
		int32 WantCorner;
		int32 WantStereo;
	};
	// The first four numbers are pushed, the last four expected. The first row shows the upper
	// limits (7, 5, 9, 2 become 3, 2, 3, 1) and the second shows that negative values end at 0.
	const FCase Cases[] = {
		{7, 5, 9, 2, 3, 2, 3, 1},
		{-2, -1, -4, 0, 0, 0, 0, 0},
		{1, 1, 1, 1, 1, 1, 1, 1},
	};
	for (const FCase& Case : Cases)
	{
		FVornicNewPortalGeneralSettings Pushed;
		Pushed.GraphicsLevel = Case.Graphics;
		Pushed.SplatQuality = Case.Splat;
		Pushed.FpsPosition = Case.Corner;
		Pushed.StereoscopicOutput = Case.Stereo;
		Pushed.bStereoscopicAvailable = true;
		Settings->SetGeneralSettings(Pushed);
		// Filling the page from a push must not count as the user's edit, or each push would be
		// answered with a record. Nothing resets Records between the cases, so one stray send
		// fails the rest as well.
		EXPECT_TRUE(Records.IsEmpty()) << Case.Graphics;
		// Without device graphics there is no Auto segment: the index is the level.
		EXPECT_EQ(Settings->SelectedSegmentIndex(Settings->GraphicsSegments), Case.WantGraphics);
		EXPECT_EQ(Settings->SelectedSegmentIndex(Settings->SplatSegments), Case.WantSplat);
		EXPECT_EQ(Settings->SelectedSegmentIndex(Settings->StereoscopicOutputSegments), Case.WantStereo);
		// The window keeps the clamped values, so the next edit would send 3 for a pushed graphics
		// level of 7.
		const FVornicNewPortalGeneralSettings Built = Settings->BuildAppliedSettings();
		EXPECT_EQ(Built.GraphicsLevel, Case.WantGraphics);
		EXPECT_EQ(Built.SplatQuality, Case.WantSplat);
		EXPECT_EQ(Built.FpsPosition, Case.WantCorner);
		EXPECT_EQ(Built.StereoscopicOutput, Case.WantStereo);
	}
	// The last case left corner 1 chosen, which is the second option.
	EXPECT_EQ(Settings->FpsPositionSelect->GetOptions()[Settings->FpsPositionSelect->GetSelectedIndex()], TEXT("Top left"));
}

// With device graphics the row gains an Auto segment at index 0 and each level moves up by one.
// The test clicks both forms of the row and counts the records to see which clicks are real
// changes.
TEST_F(SettingsWindow, GraphicsSegmentsOfferAutoOnlyWithDeviceGraphics)
{
	FVornicNewPortalGeneralSettings Pushed;
	Pushed.GraphicsLevel = 2;
	Pushed.bGraphicsAutomatic = false;
	Settings->SetGeneralSettings(Pushed);
	EXPECT_EQ(Settings->GraphicsSegments->GetChildrenCount(), 4);
	EXPECT_EQ(Settings->DeviceGraphicsInfo->GetVisibility(), ESlateVisibility::Collapsed);
	// The selected level raises nothing; another one raises once.
	Settings->ClickSegment(Settings->GraphicsSegments, 2);
	EXPECT_TRUE(Records.IsEmpty());
	Settings->ClickSegment(Settings->GraphicsSegments, 3);
	ASSERT_EQ(Records.Num(), 1);
	EXPECT_EQ(Records[0].GraphicsLevel, 3);

	// Pushed still says level 2, so this push overrides the 3 clicked before. With Auto in front,
	// level 2 is now found at index 3.
	Pushed.bDeviceGraphicsAvailable = true;
	Pushed.AutomaticGraphicsLevel = 1;
	Pushed.BaseMSAASamples = 4;
	Pushed.NextLaunchMSAASamples = 2;
	Settings->SetGeneralSettings(Pushed);
	ASSERT_EQ(Settings->GraphicsSegments->GetChildrenCount(), 5);
	EXPECT_EQ(Settings->SelectedSegmentIndex(Settings->GraphicsSegments), 3);
	// Choosing Auto sends the automatic level 1 in place of the selected level 2, and the sample
	// count for the next launch becomes the base value 4 in place of the pushed 2.
	Settings->ClickSegment(Settings->GraphicsSegments, 0);
	ASSERT_EQ(Records.Num(), 2);
	EXPECT_TRUE(Records[1].bGraphicsAutomatic);
	EXPECT_EQ(Records[1].GraphicsLevel, 1);
	EXPECT_EQ(Records[1].NextLaunchMSAASamples, 4);
	EXPECT_EQ(Settings->SelectedSegmentIndex(Settings->GraphicsSegments), 0);
	// Auto is already chosen, so a second click on it sends nothing.
	Settings->ClickSegment(Settings->GraphicsSegments, 0);
	EXPECT_EQ(Records.Num(), 2);
	// A level equal to the automatic one still leaves Auto.
	Settings->ClickSegment(Settings->GraphicsSegments, 2);
	ASSERT_EQ(Records.Num(), 3);
	EXPECT_FALSE(Records[2].bGraphicsAutomatic);
	EXPECT_EQ(Records[2].GraphicsLevel, 1);
	// Restart now asks the controller to restart, with nothing else.
	const USizeBox* RestartBox = Cast<USizeBox>(Settings->DeviceGraphicsRestartButton);
	UVornicNewPortalTextButton* Restart = RestartBox ? Cast<UVornicNewPortalTextButton>(RestartBox->GetContent()) : nullptr;
	ASSERT_NE(Restart, nullptr);
	Restart->OnClicked.Broadcast();
	EXPECT_EQ(Events, (std::vector<std::pair<FString, FString>>{{TEXT("App.Restart"), TEXT("")}}));
	EXPECT_EQ(Records.Num(), 3);
}

// The note depends on two things: whether the running sample count differs from the one for the
// next launch, and whether the app can restart itself. The three pushes change one of them at a
// time.
TEST_F(SettingsWindow, TheAntiAliasingNoteShowsWhenTheSamplesChange)
{
	FVornicNewPortalGeneralSettings Pushed;
	Pushed.bDeviceGraphicsAvailable = true;
	Pushed.bGraphicsAutomatic = true;
	// Equal counts mean that a restart would change nothing, so there is no note. The next push
	// asks for 4 while 2 are in use, which brings it up.
	Pushed.CurrentMSAASamples = 2;
	Pushed.NextLaunchMSAASamples = 2;
	Settings->SetGeneralSettings(Pushed);
	EXPECT_EQ(Settings->DeviceGraphicsAANote->GetVisibility(), ESlateVisibility::Collapsed);
	Pushed.NextLaunchMSAASamples = 4;
	Settings->SetGeneralSettings(Pushed);
	EXPECT_EQ(Settings->DeviceGraphicsInfo->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Settings->DeviceGraphicsRestartButton->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Settings->DeviceGraphicsAANote->GetText().ToString(), TEXT("To finish applying this quality level, close the viewer completely and open it again."));
	// When the app can restart itself the button appears and the note gets the shorter wording;
	// without that, the user is told to close and reopen the viewer.
	Pushed.bCanRestartApp = true;
	Settings->SetGeneralSettings(Pushed);
	EXPECT_EQ(Settings->DeviceGraphicsRestartButton->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Settings->DeviceGraphicsAANote->GetText().ToString(), TEXT("Anti-aliasing changes apply the next time the viewer starts."));
}

// First pushes stereo as switched on but unavailable, then as available, and finally uses the
// switch and the mirror segments. Availability outranks the switch.
TEST_F(SettingsWindow, StereoscopicGroupsFollowAvailabilityAndTheSwitch)
{
	FVornicNewPortalGeneralSettings Pushed;
	Pushed.bStereoscopicEnabled = true;
	Settings->SetGeneralSettings(Pushed);
	for (UWidget* Row : {Settings->StereoscopicRow, Settings->StereoscopicOutputRow, Settings->StereoscopicMirrorRow, Settings->StereoscopicPanelRow})
	{
		EXPECT_EQ(Row->GetVisibility(), ESlateVisibility::Collapsed);
	}
	// The pushed record had stereo enabled. With no stereo output available the window reports it
	// as off, in line with its hidden rows.
	EXPECT_FALSE(Settings->BuildAppliedSettings().bStereoscopicEnabled);

	Pushed.bStereoscopicAvailable = true;
	Pushed.StereoscopicNote = TEXT("One 3D screen found");
	Settings->SetGeneralSettings(Pushed);
	EXPECT_EQ(Settings->StereoscopicPanelRow->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Settings->StereoscopicSubtitle->GetText().ToString(), TEXT("One 3D screen found"));
	// The first output segment is the one the controller stores as the stereo camera.
	const UVornicNewPortalTextButton* FirstOutput = Cast<UVornicNewPortalTextButton>(Settings->StereoscopicOutputSegments->GetChildAt(0));
	ASSERT_NE(FirstOutput, nullptr);
	EXPECT_EQ(FirstOutput->LabelText, FVornicStereoscopicMode::DescribeOutput(EVornicStereoOutput::StereoCamera).ToString());
	// Turning stereo off hides the rows that depend on it and sends one record.
	Settings->StereoscopicToggle->Flip();
	EXPECT_EQ(Settings->StereoscopicOutputRow->GetVisibility(), ESlateVisibility::Collapsed);
	ASSERT_EQ(Records.Num(), 1);
	EXPECT_FALSE(Records[0].bStereoscopicEnabled);
	Settings->ClickSegment(Settings->StereoscopicMirrorSegments, 1);
	// The same segment again is no change, so the two clicks together add one record. Index 1
	// stands for mirroring done by the viewer.
	Settings->ClickSegment(Settings->StereoscopicMirrorSegments, 1);
	ASSERT_EQ(Records.Num(), 2);
	EXPECT_TRUE(Records[1].bStereoMirrorDoneByViewer);
}

// Runs the same two clicks on five segment rows: the selected segment, which must be silent, and
// another one, which must send one record with the new value.
TEST_F(SettingsWindow, EverySegmentRowRaisesOnlyForANewValueAndSendsIt)
{
	// Each field named here matches the Current column below. Fields that are not named keep their
	// defaults, and designated initializers have to follow the order in which the struct declares
	// them.
	Settings->SetGeneralSettings(
		{.SplatQuality = 1, .MobileShadow = 2, .bMobileShadowAvailable = true, .bStereoscopicAvailable = true, .StereoscopicOutput = 0, .StereoMirroredPanel = 1});
	// Read picks from a record the field that its row controls. In these rows the segment's index
	// equals the stored value; the mirror flag is a bool and is turned into 0 or 1 to fit.
	struct FCase
	{
		UHorizontalBox* Row;
		int32 Current;
		int32 Other;
		TFunction<int32(const FVornicNewPortalGeneralSettings&)> Read;
	};
	const FCase Cases[] = {
		{Settings->SplatSegments, 1, 0, [](const FVornicNewPortalGeneralSettings& R) { return R.SplatQuality; }},
		{Settings->StereoscopicOutputSegments, 0, 1, [](const FVornicNewPortalGeneralSettings& R) { return R.StereoscopicOutput; }},
		{Settings->StereoscopicMirrorSegments, 0, 1, [](const FVornicNewPortalGeneralSettings& R) { return R.bStereoMirrorDoneByViewer ? 1 : 0; }},
		{Settings->StereoscopicPanelSegments, 1, 0, [](const FVornicNewPortalGeneralSettings& R) { return R.StereoMirroredPanel; }},
		{Settings->MobileShadowSegments, 2, 1, [](const FVornicNewPortalGeneralSettings& R) { return R.MobileShadow; }},
	};
	for (const FCase& Case : Cases)
	{
		ASSERT_NE(Case.Row, nullptr);
		// Emptied for each row, so the single record counted below belongs to this row's click.
		Records.Reset();
		Settings->ClickSegment(Case.Row, Case.Current);
		EXPECT_TRUE(Records.IsEmpty()) << TCHAR_TO_UTF8(*Case.Row->GetName());
		Settings->ClickSegment(Case.Row, Case.Other);
		ASSERT_EQ(Records.Num(), 1) << TCHAR_TO_UTF8(*Case.Row->GetName());
		EXPECT_EQ(Case.Read(Records[0]), Case.Other) << TCHAR_TO_UTF8(*Case.Row->GetName());
		// The row is rebuilt with the new value drawn selected.
		EXPECT_EQ(Settings->SelectedSegmentIndex(Case.Row), Case.Other) << TCHAR_TO_UTF8(*Case.Row->GetName());
	}
}

// Flips the statistics on, picks a corner and flips them off again. That makes three records, and
// each is checked for the one field its step changed.
TEST_F(SettingsWindow, ShowStatsShowsTheCornerSelect)
{
	FVornicNewPortalGeneralSettings Pushed;
	Pushed.FpsPosition = 2;
	Settings->SetGeneralSettings(Pushed);
	// The pushed corner is not lost while the select is hidden: once the statistics are on, the
	// chip reads "Bottom right" for the pushed 2.
	EXPECT_EQ(Settings->FpsPositionSelect->GetVisibility(), ESlateVisibility::Collapsed);
	Settings->ShowFPSToggle->Flip();
	EXPECT_EQ(Settings->FpsPositionSelect->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Settings->FpsPositionSelect->ChipText->GetText().ToString(), TEXT("Bottom right"));
	// A pick in the select's menu is what reaches the setting.
	Settings->FpsPositionSelect->PickIndex(1);
	Settings->ShowFPSToggle->Flip();
	EXPECT_EQ(Settings->FpsPositionSelect->GetVisibility(), ESlateVisibility::Collapsed);
	ASSERT_EQ(Records.Num(), 3);
	EXPECT_TRUE(Records[0].bShowFPS);
	EXPECT_EQ(Records[1].FpsPosition, 1);
	EXPECT_FALSE(Records[2].bShowFPS);
}

// Types an id and then does four things in turn: changes another setting, leaves the field,
// presses Enter and changes a setting once more. Only Enter makes the typed id count.
TEST_F(SettingsWindow, OnlyEnterOrApplySendATypedBrandingId)
{
	FVornicNewPortalGeneralSettings Pushed;
	Pushed.BrandingId = TEXT("1111");
	Pushed.bBrandingAvailable = true;
	Settings->SetGeneralSettings(Pushed);
	EXPECT_EQ(Settings->BrandingRow->GetVisibility(), ESlateVisibility::Visible);
	Type(Settings->BrandingInput, TEXT(" 4271 "));
	// Sends a record for the walking switch alone. It carries the pushed id 1111 although the box
	// already shows another one.
	Settings->VRWalkingToggle->Flip();
	// Leaving the field sends nothing. The two records counted below are the walking switch and
	// Enter.
	Settings->HandleBrandingIdCommitted(Settings->BrandingInput->GetText(), ETextCommit::OnUserMovedFocus);
	Settings->HandleBrandingIdCommitted(Settings->BrandingInput->GetText(), ETextCommit::OnEnter);
	ASSERT_EQ(Records.Num(), 2);
	EXPECT_EQ(Records[0].BrandingId, TEXT("1111"));
	EXPECT_FALSE(Records[0].bApplyBranding);
	EXPECT_FALSE(Records[0].bVRWalkEnabled);
	EXPECT_EQ(Records[1].BrandingId, TEXT("4271"));
	EXPECT_TRUE(Records[1].bApplyBranding);
	Settings->TouchToggle->Flip();
	EXPECT_EQ(Records.Last().BrandingId, TEXT("4271"));
	// The flag belongs to the one record that applies an id. Later records repeat the id 4271
	// without asking for it to be applied again.
	EXPECT_FALSE(Records.Last().bApplyBranding);
}

// Goes through both menus: the text on the chip, the rows in the menu, and the record sent when a
// row is picked. Records runs on through the test, so the microphone's record is the second.
TEST_F(SettingsWindow, LanguageAndMicrophoneMenus)
{
	// The current language is given as "EO" while the list says "eo"; codes are matched without
	// regard to letter case.
	Settings->SetLanguages({{TEXT("en"), TEXT("English")}, {TEXT("eo"), TEXT("Esperanto")}}, TEXT("EO"));
	EXPECT_EQ(Settings->LanguageChipText->GetText().ToString(), TEXT("Esperanto"));
	// A code without a flag asset shows no flag.
	EXPECT_EQ(Settings->LanguageFlagImage->GetVisibility(), ESlateVisibility::Collapsed);
	Settings->HandleLanguageChipClicked();
	ASSERT_TRUE(Settings->IsLanguageMenuOpen());
	ASSERT_EQ(Settings->LanguageMenuRows.Num(), 2);
	// Picking a row does three things at once: it closes the menu, renames the chip and sends the
	// code, not the display name.
	Settings->LanguageMenuRows[0]->OnClicked.Broadcast();
	EXPECT_FALSE(Settings->IsLanguageMenuOpen());
	EXPECT_EQ(Settings->LanguageChipText->GetText().ToString(), TEXT("English"));
	ASSERT_EQ(Records.Num(), 1);
	EXPECT_EQ(Records[0].UILanguage, TEXT("en"));

	// Only plain codes may name a flag asset.
	for (const TCHAR* Code : {TEXT("pt_BR"), TEXT("sr-Latn"), TEXT("zh")})
	{
		// Letters may be joined by an underscore or a hyphen. The refused codes below show that a
		// slash, a dot or a space is not accepted.
		EXPECT_TRUE(UVornicNewPortalDesktopSettings::IsFlagCode(Code)) << TCHAR_TO_UTF8(Code);
	}
	for (const TCHAR* Code : {TEXT(""), TEXT("../en"), TEXT("en/x"), TEXT("en.en"), TEXT("de de")})
	{
		EXPECT_FALSE(UVornicNewPortalDesktopSettings::IsFlagCode(Code)) << TCHAR_TO_UTF8(Code);
	}

	// With no device and no chosen name the chip reads "Default".
	Settings->SetMicDevices({}, FString());
	EXPECT_EQ(Settings->MicChip->Label->GetText().ToString(), TEXT("Default"));
	// The chip opens its menu under a real click.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("SettingsMicChip")));
	TickSlate();
	EXPECT_TRUE(Settings->IsMicMenuOpen());
	EXPECT_TRUE(Settings->MicMenuRows.IsEmpty());
	EXPECT_TRUE(FWidgetAutomation::FindWidget(TEXT("SettingsNoMicrophones")).IsValid()) << "the open menu shows the note";
	Settings->HandleMicChipClicked();
	// The chosen device is given in lower case and the list has it capitalised. Picking the other
	// one, below, is thus a real change.
	Settings->SetMicDevices({TEXT("USB Mic (2)"), TEXT("Headset")}, TEXT("headset"));
	Settings->HandleMicChipClicked();
	ASSERT_EQ(Settings->MicMenuRows.Num(), 2);
	Settings->MicMenuRows[0]->OnClicked.Broadcast();
	ASSERT_EQ(Records.Num(), 2);
	// The device name is sent whole, including the "(2)" at its end, since it has to match the
	// name in the list.
	EXPECT_EQ(Records[1].DefaultMic, TEXT("USB Mic (2)"));
	EXPECT_EQ(Settings->MicChip->Label->GetText().ToString(), TEXT("USB Mic (2)"));
}

// ---- User interface, AI key, user and About pages ----

TEST_F(SettingsWindow, FontScaleThemeAndQuickActions)
{
	// The percentage is rounded to a whole number: 0.625 is 62.5 percent and shows as "63%".
	for (const auto& Case : {std::make_pair(1.f, TEXT("100%")), std::make_pair(0.85f, TEXT("85%")), std::make_pair(0.625f, TEXT("63%"))})
	{
		EXPECT_EQ(UVornicNewPortalDesktopSettings::FontScalePercent(Case.first), Case.second);
	}
	// Whole numbers keep one decimal, so 1 is written "1.0", while 0.85 keeps both of its digits.
	for (const auto& Case : {std::make_pair(1.f, TEXT("1.0")), std::make_pair(0.85f, TEXT("0.85")), std::make_pair(1.15f, TEXT("1.15"))})
	{
		EXPECT_EQ(UVornicNewPortalDesktopSettings::FormatFontScale(Case.first), Case.second);
	}
	// The slider clamps what it is given to the range from 0.6 to 1.3. It is left at 0.6, which
	// the commit below relies on.
	Settings->FontScaleSlider->SetValue(2.f);
	EXPECT_FLOAT_EQ(Settings->FontScaleSlider->GetValue(), 1.3f);
	Settings->FontScaleSlider->SetValue(0.1f);
	EXPECT_FLOAT_EQ(Settings->FontScaleSlider->GetValue(), 0.6f);
	// Dragging updates the label alone. The event waits for the commit, so a drag doesn't send a
	// setting for every step.
	Settings->HandleFontScaleChanged(0.9f);
	EXPECT_EQ(Settings->FontScaleValueText->GetText().ToString(), TEXT("90%"));
	EXPECT_TRUE(Events.empty());
	// The commit takes its value from the slider, which still stands at 0.6, and not from the 0.9
	// passed to the change handler.
	Settings->HandleFontScaleCommitted();

	// The first button pressed is that of the theme already in use and must raise nothing; the
	// second switches over. Reading the mode first makes this work whichever theme the test starts
	// in.
	const bool bLight = FVornicNewPortalStyle::IsLightMode();
	(bLight ? Settings->LightThemeButton : Settings->DarkThemeButton)->OnClicked.Broadcast();
	(bLight ? Settings->DarkThemeButton : Settings->LightThemeButton)->OnClicked.Broadcast();
	// Sets the toggle on without raising an event, so the flip has a known start and must report
	// "0".
	Settings->QuickActionsToggle->SetChecked(true, false);
	Settings->QuickActionsToggle->Flip();
	ASSERT_EQ(Events.size(), 3u);
	EXPECT_EQ(Events[0], std::make_pair(FString(TEXT("UI.FontScale")), FString(TEXT("0.6"))));
	EXPECT_EQ(Events[1], std::make_pair(FString(TEXT("UI.LightMode")), FString(bLight ? TEXT("0") : TEXT("1"))));
	EXPECT_EQ(Events[2], std::make_pair(FString(TEXT("UI.QuickActions")), FString(TEXT("0"))));
}

// Commits one text after another against the stored key. Each case starts from the key that the
// case before it left, so their order matters.
TEST_F(SettingsWindow, AKeyCommitSendsOnlyARealChange)
{
	Settings->SetOpenAIKey(TEXT("sk-abc"));
	struct FCase
	{
		const TCHAR* Typed;
		ETextCommit::Type How;
		const TCHAR* Event;
	};
	// Event is null where nothing may be sent. The first text is the stored key once trimmed; the
	// second is a new key but was cancelled. The text of three spaces trims to nothing and so
	// removes the key stored by the case above it.
	const FCase Cases[] = {
		{TEXT("  sk-abc "), ETextCommit::OnEnter, nullptr},
		{TEXT("sk-new"), ETextCommit::OnCleared, nullptr},
		// Keys are compared exactly: a change of letter case is a new key.
		{TEXT("SK-ABC"), ETextCommit::OnUserMovedFocus, TEXT("OpenAI.ApiKey")},
		{TEXT("   "), ETextCommit::OnEnter, TEXT("OpenAI.RemoveApiKey")},
		{TEXT(""), ETextCommit::OnEnter, nullptr},
	};
	for (const FCase& Case : Cases)
	{
		const size_t Before = Events.size();
		Settings->HandleOpenAIKeyCommitted(FText::FromString(Case.Typed), Case.How);
		ASSERT_EQ(Events.size(), Before + (Case.Event ? 1u : 0u)) << TCHAR_TO_UTF8(Case.Typed);
		if (Case.Event)
		{
			EXPECT_EQ(Events.back().first, Case.Event);
		}
	}
	EXPECT_EQ(Events[0].second, TEXT("SK-ABC"));
	EXPECT_TRUE(Events[1].second.IsEmpty());
	Settings->SetOpenAIKey(FString());
	EXPECT_EQ(Settings->OpenAIClearBtn->GetVisibility(), ESlateVisibility::Collapsed);
	// The first typed character shows the clear button.
	Type(Settings->OpenAIKeyInput, TEXT("s"));
	Settings->OpenAIKeyInput->OnTextChanged.Broadcast(Settings->OpenAIKeyInput->GetText());
	EXPECT_EQ(Settings->OpenAIClearBtn->GetVisibility(), ESlateVisibility::Visible);
	// The box holds a typed "s" that was never committed. Clearing it removes no stored key, so
	// the number of events stays at two.
	Settings->HandleOpenAIClear();
	EXPECT_EQ(Events.size(), 2u);
}

// First checks what the pages show for a pushed account, photo and avatar list, then presses their
// controls. Events of the two embedded panels have to come out through the window's own
// OnSettingChanged.
TEST_F(SettingsWindow, UserAndAvatarPagesShowPushedDataAndForwardPanelEvents)
{
	UTexture2D* Photo = UTexture2D::CreateTransient(4, 4);
	Settings->SetAccount(TEXT("nova"));
	Settings->SetAccountEmail(TEXT("nova@example.test"));
	Settings->SetUserPhoto(Photo);
	// The initial is the first letter of the account name in upper case. It stands in for the
	// photo, so exactly one of the two is shown once a photo is set.
	EXPECT_EQ(Settings->UserPhotoInitial->GetText().ToString(), TEXT("N"));
	EXPECT_EQ(Settings->EmailLabel->GetText().ToString(), TEXT("nova@example.test"));
	// Hit-test invisible means drawn but not catching the mouse, so this is the shown state of the
	// image.
	EXPECT_EQ(Settings->UserPhotoImage->GetVisibility(), ESlateVisibility::HitTestInvisible);
	EXPECT_EQ(Settings->UserPhotoInitial->GetVisibility(), ESlateVisibility::Collapsed);
	Settings->SetUserPhoto(nullptr);
	EXPECT_EQ(Settings->UserPhotoImage->GetVisibility(), ESlateVisibility::Collapsed);
	// With the account name gone, the initial and the name field are emptied as well.
	Settings->SetAccount(FString());
	EXPECT_TRUE(Settings->UserPhotoInitial->GetText().IsEmpty());
	EXPECT_TRUE(Settings->ProfilePanel->NameInput->GetText().IsEmpty());

	// Only the name section on the user page; option lists reach the avatar page's panel only.
	FVornicNewPortalAvatarOption Default;
	FVornicNewPortalAvatarOption Robot;
	Robot.Id = TEXT("m-7");
	Robot.bSelected = true;
	Settings->SetAvatars({Default, Robot});
	EXPECT_EQ(Settings->ProfilePanel->AvatarSection->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Settings->ProfilePanel->PhotoSection->GetVisibility(), ESlateVisibility::Collapsed);
	// The one child is the Custom tile. The avatar page's panel has it too, which is why two
	// avatars give three children there.
	EXPECT_EQ(Settings->ProfilePanel->AvatarBox->GetChildrenCount(), 1);
	ASSERT_EQ(Settings->AvatarPanel->AvatarBox->GetChildrenCount(), 3);
	const TArray<UVornicNewPortalTextButton*>* Tiles = Settings->AvatarPanel->TileButtons(TEXT("Avatar"));
	ASSERT_TRUE(Tiles && Tiles->Num() == 3);
	// A real press on the shown page lands on the tile's button, through the glyph drawn over it.
	Settings->Open(ECategory::Avatar);
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click((*Tiles)[1]->Button->GetName()));
	ASSERT_EQ(Events.size(), 1u);
	EXPECT_EQ(Events[0], std::make_pair(FString(TEXT("Avatar")), FString(TEXT("m-7"))));
	Events.clear();
	(*Tiles)[0]->OnClicked.Broadcast();
	(*Tiles)[1]->OnClicked.Broadcast();
	(*Tiles)[2]->OnClicked.Broadcast();
	Settings->HandleAboutMeCommitted(FText::FromString(TEXT("Same text")), ETextCommit::OnUserMovedFocus);
	// A cleared commit must leave no trace: the expected list below has a single about-me entry,
	// the one from the loss of focus.
	Settings->HandleAboutMeCommitted(FText::FromString(TEXT("Cleared")), ETextCommit::OnCleared);
	Settings->ChangePasswordButton->OnClicked.Broadcast();
	Settings->UserSaveButton->OnClicked.Broadcast();
	Settings->PhotoUploadButton->OnClicked.Broadcast();
	Settings->PhotoRemoveButton->OnClicked.Broadcast();
	Settings->ProfilePanel->HandleNameCommitted(FText::FromString(TEXT("Nova")), ETextCommit::OnEnter);
	const std::vector<std::pair<FString, FString>> Want = {{TEXT("Avatar"), TEXT("")}, {TEXT("Avatar"), TEXT("m-7")}, {TEXT("Avatar.AddCustom"), TEXT("")},
		{TEXT("User.AboutMe"), TEXT("Same text")}, {TEXT("User.ChangePassword"), TEXT("")}, {TEXT("User.Save"), TEXT("")},
		{TEXT("Profile.Photo.Upload"), TEXT("")}, {TEXT("Profile.Photo.Remove"), TEXT("")}, {TEXT("Profile.DisplayName"), TEXT("Nova")}};
	// Comparing the whole vector checks the names, the values and the order, and also that no
	// control raised a second event.
	EXPECT_EQ(Events, Want);
}

// Pushes lists into a window that has no layout yet, builds it, and checks that the panels were
// filled from what the window had kept. A click on a tile is then checked to report without
// changing the selection.
TEST_F(SettingsWindow, TheAvatarPageShowsListsPushedBeforeItWasBuiltAndOnlyItsChoices)
{
	// A fresh window gets its lists before its pages exist.
	UVornicNewPortalDesktopSettings* Fresh = CreateWidget<UVornicNewPortalDesktopSettings>(Root, UVornicNewPortalDesktopSettings::StaticClass());
	ASSERT_NE(Fresh, nullptr);
	FVornicNewPortalAvatarOption Glove;
	Glove.Id = TEXT("glove-l");
	FVornicNewPortalAvatarOption Mitten;
	Mitten.Id = TEXT("mitten-l");
	Mitten.bSelected = true;
	FVornicNewPortalAvatarOption Claw;
	Claw.Id = TEXT("claw-r");
	// All four pushes come before EnsureLayoutBuilt, so the window has to remember them and apply
	// them when it creates its panels.
	Fresh->SetAvatars({FVornicNewPortalAvatarOption()});
	Fresh->SetLeftHands({Glove, Mitten});
	Fresh->SetRightHands({Claw});
	Fresh->SetAccount(TEXT("ola"));
	ASSERT_TRUE(Fresh->EnsureLayoutBuilt());
	// The fixture's recorders are bound to the portal's own window, so this second window needs a
	// list of its own.
	std::vector<std::pair<FString, FString>> Seen;
	Fresh->OnSettingChanged.AddLambda([&Seen](const FString& Name, const FString& Value) { Seen.emplace_back(Name, Value); });

	UVornicNewPortalProfilePanel* Panel = Fresh->AvatarPanel;
	ASSERT_NE(Panel, nullptr);
	EXPECT_EQ(Panel->PhotoSection->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Panel->NameSection->GetVisibility(), ESlateVisibility::Collapsed);
	EXPECT_EQ(Panel->AvatarSection->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Fresh->ProfilePanel->NameSection->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Fresh->ProfilePanel->NameInput->GetText().ToString(), TEXT("ola"));
	EXPECT_EQ(Fresh->UserPhotoInitial->GetText().ToString(), TEXT("O"));
	// Each row holds its choices and the Custom tile; the user page's panel shows none of them.
	EXPECT_EQ(Panel->AvatarBox->GetChildrenCount(), 2);
	EXPECT_EQ(Panel->LeftHandBox->GetChildrenCount(), 3);
	EXPECT_EQ(Panel->RightHandBox->GetChildrenCount(), 2);
	EXPECT_EQ(Fresh->ProfilePanel->LeftHandBox->GetChildrenCount(), 1);

	// The selected glove is outlined in the accent; a click only reports, the outline stays put.
	const TArray<UVornicNewPortalTextButton*>* Left = Panel->TileButtons(TEXT("HandsLeft"));
	ASSERT_TRUE(Left && Left->Num() == 3);
	// Finds a tile's frame two levels above its button and returns the outline's width. If the
	// tree is shaped differently the result is -1, which fails the comparison where a null pointer
	// would crash.
	auto OutlineOf = [](UWidget* Tile)
	{
		const UBorder* Frame = Tile && Tile->GetParent() ? Cast<UBorder>(Tile->GetParent()->GetParent()) : nullptr;
		return Frame ? Frame->Background.OutlineSettings.Width : -1.f;
	};
	// Width 1 is the plain outline and width 2 the selected one. Mitten, at index 1, was pushed as
	// selected.
	EXPECT_FLOAT_EQ(OutlineOf((*Left)[0]), 1.f);
	EXPECT_FLOAT_EQ(OutlineOf((*Left)[1]), 2.f);
	(*Left)[0]->OnClicked.Broadcast();
	// Still 2 after the click on the other glove: the selection changes with a new push, not with
	// the click.
	EXPECT_FLOAT_EQ(OutlineOf((*Left)[1]), 2.f);
	(*Left)[2]->OnClicked.Broadcast();
	const TArray<UVornicNewPortalTextButton*>* Right = Panel->TileButtons(TEXT("HandsRight"));
	ASSERT_TRUE(Right && Right->Num() == 2);
	(*Right)[0]->OnClicked.Broadcast();
	(*Right)[1]->OnClicked.Broadcast();
	const std::vector<std::pair<FString, FString>> Want = {{TEXT("HandsLeft"), TEXT("glove-l")}, {TEXT("HandsLeft.AddCustom"), TEXT("")},
		{TEXT("HandsRight"), TEXT("claw-r")}, {TEXT("HandsRight.AddCustom"), TEXT("")}};
	EXPECT_EQ(Seen, Want);
}

// Both ways of closing are tried with a guard that notes the call and doesn't run the function it
// receives. A window that consults this guard therefore stays open.
TEST_F(SettingsWindow, ReplayClosesWithoutTheGuardBeforeAskingForTheTour)
{
	bool bGuardAsked = false;
	Settings->CloseGuard = [&bGuardAsked](TFunction<void()>) { bGuardAsked = true; };
	// Both delegates write to one list, so it shows that the window had closed before the tour was
	// asked for. The tour needs the window out of its way.
	std::vector<FString> Order;
	Settings->OnClosed.AddLambda([&Order]() { Order.push_back(TEXT("closed")); });
	Settings->OnSettingChanged.AddLambda([&Order](const FString& Name, const FString&) { Order.push_back(Name); });
	Settings->Open(ECategory::About);
	Settings->ReplayTourButton->OnClicked.Broadcast();
	EXPECT_FALSE(bGuardAsked);
	EXPECT_FALSE(Settings->IsOpen());
	EXPECT_EQ(Order, (std::vector<FString>{TEXT("closed"), TEXT("Help.ReplayTour")}));
	// The close button asks the guard.
	Settings->Open(ECategory::About);
	Settings->RequestClose();
	EXPECT_TRUE(bGuardAsked);
	// The guard was asked and did not continue, so the window must still be open.
	EXPECT_TRUE(Settings->IsOpen());
	EXPECT_EQ(Settings->AboutLinkButtons.Num(), 7);
	EXPECT_FALSE(UVornicNewPortalDesktopSettings::ViewerVersion().IsEmpty());
	// The version is searched for inside the label, which may hold other text around it.
	EXPECT_NE(Settings->VersionText->GetText().ToString().Find(UVornicNewPortalDesktopSettings::ViewerVersion()), INDEX_NONE);
}

// Compares a page that needs the sign-in with one that doesn't. Signing out moves the first to
// General and leaves the second open.
TEST_F(SettingsWindow, SigningOutKeepsOnlyPagesThatNeedNoSignIn)
{
	Settings->Open(ECategory::Avatar);
	Settings->SetSignedIn(false);
	EXPECT_EQ(Settings->CurrentCategory, ECategory::General);
	Settings->SetSignedIn(true);
	Settings->Open(ECategory::About);
	Settings->SetSignedIn(false);
	EXPECT_EQ(Settings->CurrentCategory, ECategory::About);
	// General, User Interface, Device Attributes and About.
	EXPECT_EQ(Settings->CategoryButtons.Num(), 4);
	// Names are matched without regard to letter case, a number is taken as the category's index,
	// and anything unknown gives General.
	EXPECT_EQ(UVornicNewPortalDesktopSettings::CategoryFromName(TEXT("userinterface")), ECategory::UserInterface);
	EXPECT_EQ(UVornicNewPortalDesktopSettings::CategoryFromName(TEXT("7")), ECategory::About);
	EXPECT_EQ(UVornicNewPortalDesktopSettings::CategoryFromName(TEXT("nothing")), ECategory::General);
}

// Uses simulated clicks at real positions, since the point is which widget receives the press. The
// counter shows that closing is reported once.
TEST_F(SettingsWindow, APressInsideTheFrameKeepsItAndOneOnTheScrimClosesIt)
{
	int32 Closed = 0;
	Settings->OnClosed.AddLambda([&Closed]() { ++Closed; });
	Settings->Open(ECategory::General);
	// The clicks need laid-out widgets, so Slate ticks after the window opens.
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("SettingsPageTitle")));
	EXPECT_TRUE(Settings->IsOpen());
	// The top bar's logo lies under the scrim: the press lands on the window, outside its frame.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("TopBarLogo")));
	EXPECT_FALSE(Settings->IsOpen());
	EXPECT_EQ(Closed, 1);
}

// Builds two more windows with the compact layout, one under the current culture and one under
// Arabic, and looks at their back buttons.
TEST_F(SettingsWindow, TheCompactLayoutFillsTheScreenAndItsBackButtonSkipsTheGuard)
{
	UVornicNewPortalDesktopSettings* Compact = CreateWidget<UVornicNewPortalDesktopSettings>(Root, UVornicNewPortalDesktopSettings::StaticClass());
	// Set before EnsureLayoutBuilt because the layout is chosen while it is built. The fixture's
	// window was built without the flag and so has no back button.
	Compact->bCompactOverlays = true;
	ASSERT_TRUE(Compact->EnsureLayoutBuilt());
	ASSERT_NE(Compact->BackButton, nullptr);
	EXPECT_EQ(Settings->BackButton, nullptr);
	bool bGuardAsked = false;
	// As in the replay test, this guard doesn't continue, so a back button that asked it would
	// leave the window open.
	Compact->CloseGuard = [&bGuardAsked](TFunction<void()>) { bGuardAsked = true; };
	int32 Closed = 0;
	Compact->OnClosed.AddLambda([&Closed]() { ++Closed; });
	Compact->Open(ECategory::About);
	Compact->BackButton->OnClicked.Broadcast();
	EXPECT_FALSE(bGuardAsked);
	EXPECT_FALSE(Compact->IsOpen());
	EXPECT_EQ(Closed, 1);
	EXPECT_EQ(Compact->BackButton->GetGlyph(), FName(TEXT("chevron-left")));

	// Under a right-to-left culture the back arrow points the other way.
	const FString Saved = FInternationalization::Get().GetCurrentCulture()->GetName();
	ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(TEXT("ar")));
	UVornicNewPortalDesktopSettings* Mirrored = CreateWidget<UVornicNewPortalDesktopSettings>(Root, UVornicNewPortalDesktopSettings::StaticClass());
	Mirrored->bCompactOverlays = true;
	// The result is kept so that the culture can be restored before the ASSERTs. A failing ASSERT
	// returns at once and would leave Arabic set for later tests.
	const bool bBuilt = Mirrored->EnsureLayoutBuilt();
	FInternationalization::Get().SetCurrentCulture(Saved);
	ASSERT_TRUE(bBuilt);
	ASSERT_NE(Mirrored->BackButton, nullptr);
	EXPECT_EQ(Mirrored->BackButton->GetGlyph(), FName(TEXT("chevron-right")));
}

// Checks three text fields of a compact window for the guard that lies over them. The shell flag
// is set before the window is created, and TearDown takes it back.
TEST_F(SettingsWindow, OnTheCompactShellTheNameAndAboutFieldsLieUnderATouchGuard)
{
	FVornicNewPortalStyle::SetCompactShell(true);
	UVornicNewPortalDesktopSettings* Compact = CreateWidget<UVornicNewPortalDesktopSettings>(Root, UVornicNewPortalDesktopSettings::StaticClass());
	Compact->bCompactOverlays = true;
	ASSERT_TRUE(Compact->EnsureLayoutBuilt());
	// A drag that starts on the field scrolls the page: the field shares an overlay with its guard.
	// A second window builds its own four digit boxes, none of the first window's.
	ASSERT_EQ(Compact->PinInputs.Num(), 4);
	EXPECT_FALSE(Settings->PinInputs.Contains(Compact->PinInputs[0]));
	// The attribute list starts empty, so a row has to be added before it has a name field to
	// check.
	Compact->AddDeviceAttributeRow(FVornicNewPortalKeyValue());
	ASSERT_EQ(Compact->AttrNameInputs.Num(), 1);
	const UWidget* Fields[] = {Compact->ProfilePanel->NameInput, Compact->AboutMeInput, Compact->AttrNameInputs[0]};
	for (const UWidget* Field : Fields)
	{
		// Two children are the field and its guard; a field placed directly in another kind of
		// panel fails the cast.
		const UOverlay* Holder = Cast<UOverlay>(Field->GetParent());
		ASSERT_NE(Holder, nullptr) << TCHAR_TO_UTF8(*Field->GetName());
		EXPECT_EQ(Holder->GetChildrenCount(), 2);
	}
}

// Types through the focused widgets, so it also covers what the direct handler calls can't show:
// the keyboard moving from box to box and the Backspace key itself.
TEST_F(SettingsWindow, TypedPinDigitsAndBackspaceThroughTheKeyboard)
{
	Settings->Open(ECategory::Pairing);
	TickSlate();
	// Joins the boxes from left to right. An empty box adds nothing, so a gap doesn't show: 1, 2,
	// empty, 4 reads "124".
	auto Digits = [this]()
	{
		FString Code;
		for (const UVornicNewPortalPinBox* Box : Settings->PinInputs)
		{
			Code += Box->GetText().ToString();
		}
		return Code;
	};
	// "12a4": the letter leaves its box empty, so Pair sends nothing.
	const TCHAR* const Keys[] = {TEXT("1"), TEXT("2"), TEXT("a"), TEXT("4")};
	for (int32 Index = 0; Index < 4; ++Index)
	{
		ASSERT_TRUE(FWidgetAutomation::Type(FString::Printf(TEXT("SettingsPin%d"), Index), Keys[Index]));
		TickSlate();
	}
	EXPECT_EQ(Digits(), TEXT("124"));
	EXPECT_FALSE(Settings->IsPairReady());
	Settings->HandlePairClicked();
	EXPECT_TRUE(Events.empty());

	// A digit moves the keyboard on: the second key lands in the last box, which keeps only it.
	ASSERT_TRUE(FWidgetAutomation::Type(TEXT("SettingsPin2"), TEXT("93")));
	TickSlate();
	EXPECT_EQ(Digits(), TEXT("1293"));
	ASSERT_TRUE(Settings->IsPairReady());
	Settings->HandlePairClicked();
	EXPECT_EQ(Events, (std::vector<std::pair<FString, FString>>{{TEXT("Pairing.Pair"), TEXT("1293")}}));

	// Backspace deletes a box's digit; in the emptied box it steps back and empties the one before.
	ASSERT_TRUE(FWidgetAutomation::PressKey(TEXT("SettingsPin3"), EKeys::BackSpace));
	TickSlate();
	EXPECT_EQ(Digits(), TEXT("129"));
	// Box 3 is already empty, so this press clears the 9 in box 2 and the code shrinks from "129"
	// to "12".
	ASSERT_TRUE(FWidgetAutomation::PressKey(TEXT("SettingsPin3"), EKeys::BackSpace));
	TickSlate();
	EXPECT_EQ(Digits(), TEXT("12"));
	EXPECT_EQ(Settings->PinPlaceholders[2]->GetText().ToString(), TEXT("0"));
}

// Opens the corner select with a simulated click, then picks through PickIndex and checks the
// menu, the chip and the record.
TEST_F(SettingsWindow, TheCornerSelectOpensFromItsChipAndItsPickIsApplied)
{
	FVornicNewPortalGeneralSettings Pushed;
	Pushed.bShowFPS = true;
	Settings->SetGeneralSettings(Pushed);
	TickSlate();
	UVornicNewPortalSelect* Select = Settings->FpsPositionSelect;
	ASSERT_NE(Select, nullptr);
	// The order matters beyond the display: an option's index is the value stored as FpsPosition,
	// so moving an entry would change the meaning of saved settings.
	EXPECT_EQ(Select->GetOptions(), (TArray<FString>{TEXT("Top right"), TEXT("Top left"), TEXT("Bottom right"), TEXT("Bottom left")}));
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("SettingsFpsPositionChip")));
	TickSlate();
	ASSERT_NE(Select->MenuAnchor, nullptr);
	EXPECT_TRUE(Select->MenuAnchor->IsOpen());
	Select->PickIndex(3);
	TickSlate();
	EXPECT_FALSE(Select->MenuAnchor->IsOpen());
	ASSERT_EQ(Records.Num(), 1);
	EXPECT_EQ(Records[0].FpsPosition, 3);
	EXPECT_EQ(Select->ChipText->GetText().ToString(), TEXT("Bottom left"));
	// Picking the chosen corner again changes nothing.
	Select->PickIndex(3);
	EXPECT_EQ(Records.Num(), 1);
}

// Changes the configured addresses in memory and records what the window would open. The values
// are read when a link is clicked, so one open page serves all the cases.
TEST_F(SettingsWindow, AboutLinksOpenTheConfiguredAddresses)
{
	// The shipped settings hold an address for every link.
	for (int32 Link = 0; Link <= UVornicNewPortalDesktopSettings::HelpGuideLink; ++Link)
	{
		EXPECT_TRUE(UVornicNewPortalDesktopSettings::AboutLinkAddress(Link).StartsWith(TEXT("https://"))) << Link;
	}
	// An index on either side of the valid range gives an empty address.
	EXPECT_TRUE(UVornicNewPortalDesktopSettings::AboutLinkAddress(-1).IsEmpty());
	EXPECT_TRUE(UVornicNewPortalDesktopSettings::AboutLinkAddress(UVornicNewPortalDesktopSettings::HelpGuideLink + 1).IsEmpty());

	const TCHAR* const Section = TEXT("VornicNewPortal");
	FString SavedSite;
	FString SavedWebsite;
	FString SavedX;
	// GConfig is shared by the whole process, so the three values this test overwrites are saved
	// first.
	GConfig->GetString(Section, TEXT("HelpSiteUrl"), SavedSite, GGameIni);
	GConfig->GetString(Section, TEXT("WebsiteUrl"), SavedWebsite, GGameIni);
	GConfig->GetString(Section, TEXT("XUrl"), SavedX, GGameIni);
	// Puts the saved values back when the test leaves by any path, a failed ASSERT included. The
	// lambda captures by reference, so the saved strings must be declared before Restore; they are
	// then destroyed after it.
	struct FRestore
	{
		TFunction<void()> Run;
		~FRestore() { Run(); }
	} Restore{[&]()
	{
		GConfig->SetString(Section, TEXT("HelpSiteUrl"), *SavedSite, GGameIni);
		GConfig->SetString(Section, TEXT("WebsiteUrl"), *SavedWebsite, GGameIni);
		GConfig->SetString(Section, TEXT("XUrl"), *SavedX, GGameIni);
	}};

	TArray<FString> Opened;
	// Replaces the call that would open a browser, so the clicks below only add to this list.
	Settings->OpenAddress = [&Opened](const FString& Address) { Opened.Add(Address); };
	Settings->Open(ECategory::About);
	ASSERT_EQ(Settings->AboutLinkButtons.Num(), UVornicNewPortalDesktopSettings::NumAboutLinks);
	// The link buttons are of two types, icon and text, with separate click delegates, so the cast
	// decides which one to broadcast.
	auto ClickLink = [this](int32 Link)
	{
		if (UVornicNewPortalIconButton* Icon = Cast<UVornicNewPortalIconButton>(Settings->AboutLinkButtons[Link]))
		{
			Icon->OnClicked.Broadcast();
		}
		else if (UVornicNewPortalTextButton* Picture = Cast<UVornicNewPortalTextButton>(Settings->AboutLinkButtons[Link]))
		{
			Picture->OnClicked.Broadcast();
		}
	};
	struct FCase
	{
		const TCHAR* Configured;
		const TCHAR* Opens;
	};
	// Each address goes to the browser call as it is configured (trimmed), an empty one too; the
	// platform's call is what refuses anything but a web address.
	const FCase Cases[] = {
		{TEXT(" https://site.example/about "), TEXT("https://site.example/about")},
		{TEXT("HTTP://Site.Example"), TEXT("HTTP://Site.Example")},
		{TEXT("javascript:alert(1)"), TEXT("javascript:alert(1)")},
		{TEXT(""), TEXT("")},
	};
	for (const FCase& Case : Cases)
	{
		Opened.Reset();
		GConfig->SetString(Section, TEXT("WebsiteUrl"), Case.Configured, GGameIni);
		// Read at the click: a changed setting needs no rebuilt page.
		ClickLink(0);
		EXPECT_EQ(Opened, TArray<FString>{Case.Opens}) << TCHAR_TO_UTF8(Case.Configured);
	}
	FString Refusal;
	// Calls the platform directly, past the replaced OpenAddress. The last argument receives the
	// reason when an address is not opened.
	FPlatformProcess::LaunchURL(TEXT("javascript:alert(1)"), nullptr, &Refusal);
	EXPECT_FALSE(Refusal.IsEmpty()) << "the browser call opens web addresses only";
	Opened.Reset();
	GConfig->SetString(Section, TEXT("XUrl"), TEXT("https://x.example/team"), GGameIni);
	// Link 4 reads XUrl, as link 0 read WebsiteUrl in the cases above.
	ClickLink(4);
	GConfig->SetString(Section, TEXT("HelpSiteUrl"), TEXT("https://help.example/"), GGameIni);
	// The help button adds the guide's path to the configured site. The site ends in a slash here,
	// and the result must not have two.
	Settings->HelpButton->OnClicked.Broadcast();
	EXPECT_EQ(Opened, (TArray<FString>{TEXT("https://x.example/team"), TEXT("https://help.example/books/vornic-vr-viewer-for-creators")}));
}

namespace
{
	// The interface culture for one test, the previous one restored after it.
	struct FSettingsCultureScope
	{
		explicit FSettingsCultureScope(const TCHAR* Culture) : Saved(FInternationalization::Get().GetCurrentCulture()->GetName())
		{
			bSet = FInternationalization::Get().SetCurrentCulture(Culture);
		}
		~FSettingsCultureScope() { FInternationalization::Get().SetCurrentCulture(Saved); }
		FString Saved;
		bool bSet = false;
	};
}

// Measures the same window twice, built under the starting culture and then under Arabic. The
// sidebar has to change sides and the row of digits must not, since a code is read from left to
// right in both.
TEST_F(SettingsWindow, ARightToLeftCultureMirrorsTheWindowButNotThePinRow)
{
	auto Centre = [](const TCHAR* Name)
	{
		// Starts at -1 so that a widget that isn't found can be told from one at the screen's left
		// edge.
		FVector2D At(-1.0, -1.0);
		FWidgetAutomation::GetWidgetCentre(Name, At);
		return At;
	};
	// The radii run clockwise from the top left: top left, top right, bottom right, bottom left.
	// So (21, 0, 0, 21) rounds the left side and (0, 21, 21, 0) the right.
	auto SidebarRadii = [](UVornicNewPortalDesktopSettings* Window)
	{
		const UBorder* Fill = Cast<UBorder>(Window->WidgetTree->FindWidget(TEXT("SettingsSidebarFill")));
		return Fill ? Fill->Background.OutlineSettings.CornerRadii : FVector4(-1.0, -1.0, -1.0, -1.0);
	};
	// Left to right: the sidebar's left corners are round and it sits left of the page.
	Settings->Open(ECategory::Pairing);
	TickSlate();
	EXPECT_EQ(SidebarRadii(Settings), FVector4(21.0, 0.0, 0.0, 21.0));
	EXPECT_LT(Centre(TEXT("SettingsSidebar")).X, Centre(TEXT("SettingsPageTitle")).X);
	Settings->CloseNow();
	// The first root leaves the screen before the second is shown. Both have widgets of the same
	// names, and Centre looks them up by name.
	Root->RemoveFromParent();

	// The culture has to change before MakeRoot, because the direction is settled while the layout
	// is built.
	FSettingsCultureScope Arabic(TEXT("ar"));
	ASSERT_TRUE(Arabic.bSet);
	UVornicNewPortalDesktopRoot* Mirrored = MakeRoot();
	ASSERT_NE(Mirrored, nullptr);
	Show(Mirrored);
	UVornicNewPortalDesktopSettings* Window = Mirrored->SettingsOverlay;
	ASSERT_NE(Window, nullptr);
	Window->SetSignedIn(true);
	Window->Open(ECategory::Pairing);
	TickSlate();
	EXPECT_EQ(SidebarRadii(Window), FVector4(0.0, 21.0, 21.0, 0.0));
	const FVector2D Sidebar = Centre(TEXT("SettingsSidebar"));
	const FVector2D Title = Centre(TEXT("SettingsPageTitle"));
	// Rules out the -1 of a missing sidebar before the two positions are compared.
	ASSERT_GE(Sidebar.X, 0.0);
	EXPECT_GT(Sidebar.X, Title.X) << "the sidebar moves to the right";
	// The code's boxes still run left to right.
	EXPECT_LT(Centre(TEXT("SettingsPin0")).X, Centre(TEXT("SettingsPin3")).X);
	Window->CloseNow();
	Mirrored->RemoveFromParent();
}

// Checks the dialog's look by its measured geometry, with a small tolerance for rounding, and then
// that the corner button closes it.
TEST_F(SettingsWindow, ThePasswordDialogHasACentredAccentHeadingACornerCloseAndANarrowSaveButton)
{
	UVornicNewPortalDesktopChangePasswordModal* Modal = Root->ChangePasswordModal;
	ASSERT_NE(Modal, nullptr);
	Modal->Open();
	// Cached geometry is that of the last layout pass, so the dialog has to be ticked before any
	// position is read.
	TickSlate();
	TickSlate();
	UTextBlock* Heading = Modal->GetTitleBlock();
	ASSERT_NE(Heading, nullptr);
	EXPECT_EQ(Heading->GetText().ToString(), TEXT("Change password"));
	EXPECT_EQ(Heading->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Accent());
	const FGeometry Card = Modal->DialogFrame->GetCachedGeometry();
	const FGeometry Title = Heading->GetCachedGeometry();
	// Positions and sizes are absolute here, so the heading, the card and the button can be
	// compared although they lie at different depths of the tree. A centre is the left edge plus
	// half the width.
	const float CardCentre = Card.GetAbsolutePosition().X + Card.GetAbsoluteSize().X / 2.f;
	EXPECT_NEAR(Title.GetAbsolutePosition().X + Title.GetAbsoluteSize().X / 2.f, CardCentre, 2.f);

	UVornicNewPortalIconButton* Close = Modal->CornerCloseButton;
	ASSERT_NE(Close, nullptr);
	EXPECT_EQ(Close->Variant, EVornicNewPortalIconButtonVariant::Ghost);
	EXPECT_EQ(Close->GetGlyph(), FName(TEXT("x")));
	EXPECT_EQ(Close->GlyphColor(), FVornicNewPortalStyle::Accent());
	EXPECT_EQ(Close->GetTooltip(), TEXT("Close"));
	const FGeometry CloseGeometry = Close->GetCachedGeometry();
	EXPECT_NEAR(CloseGeometry.GetAbsolutePosition().Y - Card.GetAbsolutePosition().Y, 12.f, 1.f);
	// The card's right edge minus the button's right edge. With the check above, the button sits
	// 12 units from the top and 12 from the right.
	EXPECT_NEAR(Card.GetAbsolutePosition().X + Card.GetAbsoluteSize().X - (CloseGeometry.GetAbsolutePosition().X + CloseGeometry.GetAbsoluteSize().X), 12.f, 1.f);

	UVornicNewPortalTextButton* Save = Modal->SaveButton;
	ASSERT_NE(Save, nullptr);
	EXPECT_EQ(Save->Variant, EVornicNewPortalTextButtonVariant::Primary);
	EXPECT_EQ(Save->FontSize, 14);
	EXPECT_NEAR(Save->GetCachedGeometry().GetAbsoluteSize().X, 250.f, 1.f);
	const FGeometry SaveGeometry = Save->GetCachedGeometry();
	// The narrow button has to be centred on the card, so its middle is measured the same way as
	// the heading's.
	EXPECT_NEAR(SaveGeometry.GetAbsolutePosition().X + SaveGeometry.GetAbsoluteSize().X / 2.f, CardCentre, 2.f);

	// The close button closes without a submit.
	TArray<FString> Submitted;
	Modal->OnPasswordSubmitted.AddLambda([&Submitted](const FString& Current, const FString&) { Submitted.Add(Current); });
	Close->OnClicked.Broadcast();
	EXPECT_FALSE(Modal->IsOpen());
	// Closing from the corner passes no password on; the list stays empty.
	EXPECT_TRUE(Submitted.IsEmpty());
}
