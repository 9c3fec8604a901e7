// The settings window on a laid-out portal: which categories it offers, the pairing digits, the
// enterprise-key and attribute rows it sends back, the AI key's Clear and the branding field; and
// the change-password dialog's checks.
#include "PortalScreenFixture.h"

#include "Components/EditableTextBox.h"
#include "Components/TextBlock.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopChangePasswordModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"

#include <utility>
#include <vector>

namespace
{
	using ECategory = EVornicNewPortalSettingsCategory;

	class SettingsWindow : public VornicNewPortalTests::FPortalScreenTest
	{
	protected:
		void SetUp() override
		{
			FPortalScreenTest::SetUp();
			Root = MakeRoot();
			ASSERT_NE(Root, nullptr);
			Show(Root);
			Settings = Root->SettingsOverlay;
			ASSERT_NE(Settings, nullptr);
			Settings->SetSignedIn(true);
			Settings->Open(ECategory::General);
			TickSlate();
			ASSERT_NE(Settings->PageSwitcher, nullptr);
			Settings->OnSettingChanged.AddLambda([this](const FString& Name, const FString& Value) { Events.emplace_back(Name, Value); });
			Settings->OnEnterpriseKeysApplied.AddLambda([this](const TArray<FVornicNewPortalKeyValue>& Rows) { KeyLists.Add(Rows); });
			Settings->OnDeviceAttributesApplied.AddLambda([this](const TArray<FVornicNewPortalKeyValue>& Rows) { AttributeLists.Add(Rows); });
			Settings->OnGeneralSettingsApplied.AddLambda([this](const FVornicNewPortalGeneralSettings& Record) { Records.Add(Record); });
		}
		void TearDown() override
		{
			FVornicNewPortalStyle::SetVRShell(false);
			FPortalScreenTest::TearDown();
		}
		static void Type(UEditableTextBox* Field, const TCHAR* Text) { Field->SetText(FText::FromString(Text)); }

		UVornicNewPortalDesktopRoot* Root = nullptr;
		UVornicNewPortalDesktopSettings* Settings = nullptr;
		std::vector<std::pair<FString, FString>> Events;
		TArray<TArray<FVornicNewPortalKeyValue>> KeyLists;
		TArray<TArray<FVornicNewPortalKeyValue>> AttributeLists;
		TArray<FVornicNewPortalGeneralSettings> Records;
	};
}

TEST_F(SettingsWindow, CategoriesFollowTheSignInAndTheShell)
{
	Settings->Open(ECategory::Pairing);
	EXPECT_EQ(Settings->CurrentCategory, ECategory::Pairing);
	EXPECT_EQ(Settings->PageSwitcher->GetActiveWidgetIndex(), 6);

	// Signing out while a signed-in page shows falls back to General.
	Settings->SetSignedIn(false);
	EXPECT_EQ(Settings->CurrentCategory, ECategory::General);
	for (ECategory Category : {ECategory::User, ECategory::Avatar, ECategory::OpenAI, ECategory::Pairing})
	{
		EXPECT_FALSE(Settings->IsCategoryAvailable(Category)) << int(Category);
		Settings->Open(Category);
		EXPECT_EQ(Settings->CurrentCategory, ECategory::General);
	}
	Settings->Open(ECategory::DeviceAttributes);
	EXPECT_EQ(Settings->CurrentCategory, ECategory::DeviceAttributes);

	Settings->SetSignedIn(true);
	FVornicNewPortalStyle::SetVRShell(true);
	EXPECT_FALSE(Settings->IsCategoryAvailable(ECategory::Pairing));
	EXPECT_TRUE(Settings->IsCategoryAvailable(ECategory::OpenAI));
	EXPECT_EQ(UVornicNewPortalDesktopSettings::CategoryLabel(static_cast<ECategory>(42)), TEXT("General"));
}

TEST_F(SettingsWindow, PairingDigitsAndThePairButton)
{
	ASSERT_EQ(Settings->PinInputs.Num(), 4);
	Type(Settings->PinInputs[0], TEXT("a74"));
	Settings->HandlePinChanged(0, TEXT("a74"));
	EXPECT_EQ(Settings->PinInputs[0]->GetText().ToString(), TEXT("4"));
	Type(Settings->PinInputs[1], TEXT("x"));
	Settings->HandlePinChanged(1, TEXT("x"));
	EXPECT_TRUE(Settings->PinInputs[1]->GetText().IsEmpty());
	EXPECT_FALSE(Settings->IsPairReady());

	// An incomplete code raises nothing.
	Settings->HandlePairClicked();
	EXPECT_TRUE(Events.empty());

	for (int32 Index = 1; Index < 4; ++Index)
	{
		const FString Digit = FString::FromInt(Index);
		Type(Settings->PinInputs[Index], *Digit);
		Settings->HandlePinChanged(Index, Digit);
	}
	EXPECT_TRUE(Settings->IsPairReady());
	EXPECT_EQ(Settings->PinPlaceholders[2]->GetText().ToString(), TEXT("2"));
	Settings->HandlePairClicked();
	ASSERT_EQ(Events.size(), 1u);
	EXPECT_EQ(Events[0], std::make_pair(FString(TEXT("Pairing.Pair")), FString(TEXT("4123"))));

	// Backspace in an empty box empties the one before it.
	Settings->HandlePinStepBack(3);
	EXPECT_TRUE(Settings->PinInputs[2]->GetText().IsEmpty());
	Settings->HandlePinStepBack(0);
	EXPECT_FALSE(Settings->PinInputs[0]->GetText().IsEmpty());

	Settings->NotifyPairSucceeded();
	for (UEditableTextBox* Box : Settings->PinInputs)
	{
		EXPECT_TRUE(Box->GetText().IsEmpty());
	}
	EXPECT_EQ(Settings->PairSuccessRow->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Settings->PinPlaceholders[0]->GetText().ToString(), TEXT("0"));
}

TEST_F(SettingsWindow, PairedDevicesRenameAndRemove)
{
	FVornicNewPortalPairedDevice Quest;
	Quest.Name = TEXT("Quest");
	Quest.Id = TEXT("g-1");
	Quest.KindLabel = TEXT("Paired device");
	Quest.bIsHeadset = true;
	Settings->SetPairedDevices({Quest});
	Settings->BeginRename(0);
	ASSERT_NE(Settings->PairRenameInput, nullptr);
	// Commit kinds other than Enter and focus loss leave the rename open.
	Settings->HandlePairRenameCommitted(FText::FromString(TEXT("Lab")), ETextCommit::Default);
	EXPECT_EQ(Settings->RenamingIndex, 0);
	Settings->HandlePairRenameCommitted(FText::FromString(TEXT("  ")), ETextCommit::OnEnter);
	EXPECT_TRUE(Events.empty());
	EXPECT_EQ(Settings->RenamingIndex, -1);
	Settings->BeginRename(0);
	Settings->HandlePairRenameCommitted(FText::FromString(TEXT(" Lab headset ")), ETextCommit::OnUserMovedFocus);
	Settings->RemovePairedDevice(0);
	ASSERT_EQ(Events.size(), 2u);
	EXPECT_EQ(Events[0], std::make_pair(FString(TEXT("Pairing.Rename")), FString(TEXT("g-1|Lab headset"))));
	EXPECT_EQ(Events[1], std::make_pair(FString(TEXT("Pairing.Remove")), FString(TEXT("g-1"))));
	EXPECT_TRUE(Settings->PairedDevices.IsEmpty());
}

TEST_F(SettingsWindow, TypedKeysWaitForBothFieldsAndSurviveARefresh)
{
	Settings->SetEnterpriseKeys({{3, TEXT("alpha"), TEXT("a-secret")}, {5, TEXT("beta"), TEXT("b-secret")}});
	ASSERT_EQ(Settings->KeyRowFrames.Num(), 2);
	EXPECT_TRUE(Settings->KeySecretInputs[0]->IsPassword);
	Settings->AddEnterpriseKeyRow(FVornicNewPortalKeyValue());
	Type(Settings->KeyNameInputs[2], TEXT(" gamma "));
	Settings->HandleEnterpriseKeyCommitted(FText(), ETextCommit::OnEnter);
	EXPECT_TRUE(KeyLists.IsEmpty());
	Type(Settings->KeySecretInputs[2], TEXT("g-secret"));
	Settings->HandleEnterpriseKeyCommitted(FText(), ETextCommit::Default);
	EXPECT_TRUE(KeyLists.IsEmpty());
	Settings->HandleEnterpriseKeyCommitted(FText(), ETextCommit::OnEnter);
	ASSERT_EQ(KeyLists.Num(), 1);
	ASSERT_EQ(KeyLists[0].Num(), 3);
	EXPECT_EQ(KeyLists[0][2].Id, 0);
	EXPECT_EQ(KeyLists[0][2].Key, TEXT("gamma"));

	// A push without the typed key keeps it as a typed row; one that stored it shows it once.
	Settings->SetEnterpriseKeys({{3, TEXT("alpha"), TEXT("a-secret")}, {5, TEXT("beta"), TEXT("b-secret")}});
	ASSERT_EQ(Settings->KeyRowFrames.Num(), 3);
	EXPECT_EQ(Settings->KeyRowIds[2], 0);
	Settings->SetEnterpriseKeys({{3, TEXT("alpha"), TEXT("a-secret")}, {5, TEXT("beta"), TEXT("b-secret")}, {6, TEXT("gamma"), TEXT("G-SECRET")}});
	EXPECT_EQ(Settings->KeyRowIds, (TArray<int32>{3, 5, 6}));

	// An empty new row is left out.
	Settings->AddEnterpriseKeyRow(FVornicNewPortalKeyValue());
	Settings->ApplyEnterpriseKeys();
	EXPECT_EQ(KeyLists.Last().Num(), 3);
}

TEST_F(SettingsWindow, AttributeRowsAndSampleRows)
{
	// The sample rows raise their own remove names and are cleared by the first push.
	ASSERT_NE(Settings->KeysRowsBox, nullptr);
	ASSERT_GT(Settings->KeysRowsBox->GetChildrenCount(), 0);
	EXPECT_EQ(Settings->AttributesRowsBox->GetChildrenCount(), 2);
	Settings->SetDeviceAttributes({{0, TEXT("floor"), TEXT("3")}});
	EXPECT_EQ(Settings->AttributesRowsBox->GetChildrenCount(), 1);

	Settings->AddDeviceAttributeRow(FVornicNewPortalKeyValue());
	Settings->AddDeviceAttributeRow(FVornicNewPortalKeyValue());
	Type(Settings->AttrNameInputs[1], TEXT(" room "));
	Type(Settings->AttrValueInputs[2], TEXT("orphan"));
	Settings->HandleDeviceAttributeCommitted(FText(), ETextCommit::OnCleared);
	EXPECT_TRUE(AttributeLists.IsEmpty());
	Settings->HandleDeviceAttributeCommitted(FText(), ETextCommit::OnUserMovedFocus);
	ASSERT_EQ(AttributeLists.Num(), 1);
	ASSERT_EQ(AttributeLists[0].Num(), 2);
	EXPECT_EQ(AttributeLists[0][1].Key, TEXT("room"));
	EXPECT_TRUE(AttributeLists[0][1].Value.IsEmpty());
}

TEST_F(SettingsWindow, ClearForgetsTheKeyWithoutSendingIt)
{
	Settings->HandleOpenAIClear();
	EXPECT_TRUE(Events.empty());
	Settings->SetOpenAIKey(TEXT("sk-test-1234"));
	ASSERT_NE(Settings->OpenAIKeyInput, nullptr);
	EXPECT_TRUE(Settings->OpenAIKeyInput->IsPassword);
	EXPECT_EQ(Settings->OpenAIClearButton->GetVisibility(), ESlateVisibility::Visible);
	Settings->HandleOpenAIClear();
	Settings->HandleOpenAIClear();
	ASSERT_EQ(Events.size(), 1u);
	EXPECT_EQ(Events[0], std::make_pair(FString(TEXT("OpenAI.RemoveApiKey")), FString()));
	EXPECT_TRUE(Settings->OpenAIKeyInput->GetText().IsEmpty());
	EXPECT_EQ(Settings->OpenAIClearButton->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(SettingsWindow, ABrandingIdIsSentOnlyByApply)
{
	FVornicNewPortalGeneralSettings Pushed;
	Pushed.BrandingId = TEXT("1111");
	Settings->SetGeneralSettings(Pushed);
	ASSERT_NE(Settings->BrandingInput, nullptr);
	Type(Settings->BrandingInput, TEXT(" 4271 "));
	Settings->HandleFpsPositionSelected(9);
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

TEST_F(SettingsWindow, APasswordChangeNeedsAllThreeFieldsAndAnExactConfirmation)
{
	UVornicNewPortalDesktopChangePasswordModal* Modal = Root->ChangePasswordModal;
	ASSERT_NE(Modal, nullptr);
	Modal->Open();
	TickSlate();
	ASSERT_NE(Modal->ConfirmInput, nullptr);
	TArray<TPair<FString, FString>> Submitted;
	Modal->OnPasswordSubmitted.AddLambda([&Submitted](const FString& Current, const FString& New) { Submitted.Emplace(Current, New); });
	EXPECT_TRUE(Modal->NewInput->IsPassword);

	struct FCase
	{
		const TCHAR* Current;
		const TCHAR* New;
		const TCHAR* Confirm;
		const TCHAR* Error;
	};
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
		EXPECT_TRUE(Modal->IsOpen());
	}
	EXPECT_TRUE(Submitted.IsEmpty());

	Type(Modal->CurrentInput, TEXT(" "));
	Type(Modal->ConfirmInput, TEXT("Secret1"));
	Modal->Submit();
	ASSERT_EQ(Submitted.Num(), 1);
	EXPECT_EQ(Submitted[0].Key, TEXT(" "));
	EXPECT_EQ(Submitted[0].Value, TEXT("Secret1"));
	EXPECT_FALSE(Modal->IsOpen());
	Modal->Open();
	EXPECT_TRUE(Modal->NewInput->GetText().IsEmpty());
	EXPECT_EQ(Modal->ErrorText->GetVisibility(), ESlateVisibility::Collapsed);
}
