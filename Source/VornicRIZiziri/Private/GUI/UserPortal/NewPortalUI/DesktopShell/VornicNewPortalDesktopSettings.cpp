#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

namespace VornicNewPortalDesktopSettingsImpl
{
	using FStyle = FVornicNewPortalStyle;

	struct FCategoryEntry
	{
		const TCHAR* Key;
		const TCHAR* Label;
		bool bNeedsSignIn;
	};
	// In category order.
	const FCategoryEntry Categories[UVornicNewPortalDesktopSettings::NumCategories] = {
		{TEXT("General"), TEXT("General"), false},
		{TEXT("User"), TEXT("User"), true},
		{TEXT("Avatar"), TEXT("Avatar"), true},
		{TEXT("UserInterface"), TEXT("User Interface"), false},
		{TEXT("OpenAI"), TEXT("Open AI"), true},
		{TEXT("DeviceAttributes"), TEXT("Device Attributes"), false},
		{TEXT("Pairing"), TEXT("Pairing"), true},
		{TEXT("About"), TEXT("About"), false},
	};

	void SetFieldTooltip(UWidget* Widget, const FString& Text)
	{
		if (Widget)
		{
			Widget->SetToolTipText(FText::FromString(Text));
		}
	}

	bool IsEnterOrFocusLoss(ETextCommit::Type CommitType)
	{
		return CommitType == ETextCommit::OnEnter || CommitType == ETextCommit::OnUserMovedFocus;
	}

	FString Trimmed(const UEditableTextBox* Field)
	{
		return Field ? Field->GetText().ToString().TrimStartAndEnd() : FString();
	}
}

FString UVornicNewPortalDesktopSettings::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("Settings"), TEXT("Settings"));
}

FString UVornicNewPortalDesktopSettings::CategoryLabel(EVornicNewPortalSettingsCategory Category)
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	const int32 Index = static_cast<int32>(Category);
	const FCategoryEntry& Entry = Categories[Index >= 0 && Index < NumCategories ? Index : 0];
	return VornicNewPortalLoc(Entry.Key, Entry.Label);
}

bool UVornicNewPortalDesktopSettings::IsCategoryAvailable(EVornicNewPortalSettingsCategory Category) const
{
	const int32 Index = static_cast<int32>(Category);
	if (Index < 0 || Index >= NumCategories)
	{
		return false;
	}
	if (Category == EVornicNewPortalSettingsCategory::Pairing && (FVornicNewPortalStyle::IsMobilePlatform() || FVornicNewPortalStyle::IsVRShell()))
	{
		return false;
	}
	return bSignedIn || !VornicNewPortalDesktopSettingsImpl::Categories[Index].bNeedsSignIn;
}

EVornicNewPortalSettingsCategory UVornicNewPortalDesktopSettings::ResolveCategory(EVornicNewPortalSettingsCategory Category) const
{
	return IsCategoryAvailable(Category) ? Category : EVornicNewPortalSettingsCategory::General;
}

void UVornicNewPortalDesktopSettings::Open(EVornicNewPortalSettingsCategory Category)
{
	OpenDialog();
	SelectCategory(ResolveCategory(Category));
	SetVisibility(ESlateVisibility::Visible);
}

void UVornicNewPortalDesktopSettings::SelectCategory(EVornicNewPortalSettingsCategory Category)
{
	CurrentCategory = Category;
	if (PageTitleText)
	{
		PageTitleText->SetText(FText::FromString(CategoryLabel(Category)));
	}
	if (PageSwitcher)
	{
		PageSwitcher->SetActiveWidgetIndex(static_cast<int32>(Category));
	}
	RebuildCategoryButtons();
}

void UVornicNewPortalDesktopSettings::SetSignedIn(bool bInSignedIn)
{
	bSignedIn = bInSignedIn;
	if (!IsCategoryAvailable(CurrentCategory))
	{
		SelectCategory(EVornicNewPortalSettingsCategory::General);
	}
	else
	{
		RebuildCategoryButtons();
	}
}

void UVornicNewPortalDesktopSettings::RebuildCategoryButtons()
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	if (!CategoryButtonsBox)
	{
		return;
	}
	CategoryButtonsBox->ClearChildren();
	for (int32 Index = 0; Index < NumCategories; ++Index)
	{
		const EVornicNewPortalSettingsCategory Category = static_cast<EVornicNewPortalSettingsCategory>(Index);
		if (!IsCategoryAvailable(Category))
		{
			continue;
		}
		const bool bCurrent = Category == CurrentCategory;
		UTextBlock* Label = nullptr;
		UButton* Button = MakeTextButton(*UniqueName(), CategoryLabel(Category), Label);
		if (!Button)
		{
			continue;
		}
		StyleButton(Button, bCurrent ? FStyle::Surface3() : FLinearColor::Transparent, 9.f);
		if (Label)
		{
			Label->SetColorAndOpacity(FSlateColor(bCurrent ? FStyle::Text1() : FStyle::Text3()));
		}
		UVornicNewPortalClickProxy::Bind(this, Button, [this, Category]() { SelectCategory(Category); });
		AddTo(CategoryButtonsBox, Button, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 4.f));
	}
}

void UVornicNewPortalDesktopSettings::RequestClose()
{
	if (CloseGuard)
	{
		TWeakObjectPtr<UVornicNewPortalDesktopSettings> Weak(this);
		CloseGuard([Weak]()
		{
			if (UVornicNewPortalDesktopSettings* Self = Weak.Get())
			{
				Self->Close();
			}
		});
		return;
	}
	Close();
}

FString UVornicNewPortalDesktopSettings::UniqueName()
{
	// Buttons made in loops need names of their own: their labels are named after them.
	return FString::Printf(TEXT("SettingsButton%d"), ++ButtonSerial);
}

UEditableTextBox* UVornicNewPortalDesktopSettings::NewField(const FString& Hint, const FLinearColor& Color, const FString& Text, const TCHAR* Name)
{
	UEditableTextBox* Field = NewWidget<UEditableTextBox>(Name);
	if (Field)
	{
		(void)Color;
		Field->SetHintText(FText::FromString(Hint));
		Field->SetText(FText::FromString(Text));
	}
	return Field;
}

UWidget* UVornicNewPortalDesktopSettings::NewRowFrame(UHorizontalBox*& OutRow)
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	OutRow = NewWidget<UHorizontalBox>();
	UBorder* Frame = NewRoundedBorder(FStyle::Bg(), 11.f, FStyle::Border(0.07f), 1.f, FMargin(10.f, 9.f, 10.f, 9.f));
	if (!Frame || !OutRow)
	{
		return nullptr;
	}
	Frame->SetContent(OutRow);
	return Frame;
}

UButton* UVornicNewPortalDesktopSettings::NewRemoveButton(UHorizontalBox* Row, TFunction<void()> OnRemove)
{
	UTextBlock* Label = nullptr;
	UButton* Remove = MakeTextButton(*UniqueName(), TEXT("x"), Label);
	if (Remove)
	{
		StyleButton(Remove, FVornicNewPortalStyle::Red(), 8.f);
		VornicNewPortalDesktopSettingsImpl::SetFieldTooltip(Remove, VornicNewPortalLoc(TEXT("Remove"), TEXT("Remove")));
		UVornicNewPortalClickProxy::Bind(this, Remove, MoveTemp(OnRemove));
		AddTo(Row, Remove, HAlign_Left, VAlign_Center);
	}
	return Remove;
}

// ---- General page ----

void UVornicNewPortalDesktopSettings::SetGeneralSettings(const FVornicNewPortalGeneralSettings& Settings)
{
	GeneralSettings = Settings;
	FpsCorner = FMath::Clamp(Settings.FpsPosition, 0, 3);
	if (BrandingInput)
	{
		BrandingInput->SetText(FText::FromString(Settings.BrandingId));
	}
}

FVornicNewPortalGeneralSettings UVornicNewPortalDesktopSettings::BuildAppliedSettings() const
{
	FVornicNewPortalGeneralSettings Record;
	const FVornicNewPortalGeneralSettings& Pushed = GeneralSettings;
	Record.GraphicsLevel = FMath::Clamp(Pushed.GraphicsLevel, 0, 3);
	Record.SplatQuality = FMath::Clamp(Pushed.SplatQuality, 0, 2);
	Record.bVRWalkEnabled = Pushed.bVRWalkEnabled;
	Record.bTouchscreenEnabled = Pushed.bTouchscreenEnabled;
	Record.bShowFPS = Pushed.bShowFPS;
	Record.FpsPosition = FpsCorner;
	Record.MobileShadow = FMath::Clamp(Pushed.MobileShadow, 0, 2);
	Record.bDeviceGraphicsAvailable = Pushed.bDeviceGraphicsAvailable;
	Record.bGraphicsAutomatic = Pushed.bGraphicsAutomatic;
	Record.AutomaticGraphicsLevel = Pushed.AutomaticGraphicsLevel;
	Record.AutomaticGraphicsReason = Pushed.AutomaticGraphicsReason;
	Record.CurrentMSAASamples = Pushed.CurrentMSAASamples;
	Record.BaseMSAASamples = Pushed.BaseMSAASamples;
	Record.NextLaunchMSAASamples = Pushed.NextLaunchMSAASamples;
	Record.bCanRestartApp = Pushed.bCanRestartApp;
	Record.UILanguage = Pushed.UILanguage;
	Record.DefaultMic = CurrentMic.IsEmpty() ? Pushed.DefaultMic : CurrentMic;
	Record.BrandingId = BrandingInput ? VornicNewPortalDesktopSettingsImpl::Trimmed(BrandingInput) : Pushed.BrandingId;
	Record.bApplyBranding = false;
	Record.bStereoscopicEnabled = Pushed.bStereoscopicEnabled;
	Record.bStereoscopicAvailable = Pushed.bStereoscopicAvailable;
	Record.StereoscopicOutput = Pushed.StereoscopicOutput;
	Record.bStereoMirrorDoneByViewer = Pushed.bStereoMirrorDoneByViewer;
	Record.StereoMirroredPanel = Pushed.StereoMirroredPanel;
	return Record;
}

void UVornicNewPortalDesktopSettings::RaiseGeneralSettings()
{
	FVornicNewPortalGeneralSettings Record = BuildAppliedSettings();
	// Typing in the branding field alone sends nothing: only Apply and Enter send a new id.
	Record.BrandingId = GeneralSettings.BrandingId;
	Record.bApplyBranding = false;
	OnGeneralSettingsApplied.Broadcast(Record);
}

void UVornicNewPortalDesktopSettings::HandleBrandingApply()
{
	FVornicNewPortalGeneralSettings Record = BuildAppliedSettings();
	Record.bApplyBranding = true;
	GeneralSettings.BrandingId = Record.BrandingId;
	OnGeneralSettingsApplied.Broadcast(Record);
}

void UVornicNewPortalDesktopSettings::HandleFpsPositionSelected(int32 Index)
{
	FpsCorner = FMath::Clamp(Index, 0, 3);
	RaiseGeneralSettings();
}


UVerticalBox* UVornicNewPortalDesktopSettings::BuildGeneralPage()
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("SettingsGeneralPage"));
	if (!Page)
	{
		return nullptr;
	}
	AddTo(Page, NewText(VornicNewPortalLoc(TEXT("BrandID"), TEXT("Branding ID")), 12.f, FStyle::Text2(), TEXT("Bold")));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	BrandingInput = NewField(FString(), FStyle::Text1(), GeneralSettings.BrandingId, TEXT("SettingsBrandingInput"));
	UTextBlock* ApplyLabel = nullptr;
	UButton* Apply = MakeTextButton(TEXT("SettingsBrandingApply"), VornicNewPortalLoc(TEXT("Apply"), TEXT("Apply")), ApplyLabel);
	if (Row && BrandingInput && Apply)
	{
		AddTo(Row, BrandingInput, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f), 1.f);
		StyleButton(Apply, FStyle::Accent(), 9.f);
		UVornicNewPortalClickProxy::Bind(this, Apply, [this]() { HandleBrandingApply(); });
		AddTo(Row, Apply, HAlign_Left, VAlign_Center);
		AddTo(Page, Row, HAlign_Fill, VAlign_Top, FMargin(0.f, 6.f, 0.f, 14.f));
	}
	if (GeneralSettings.bCanRestartApp)
	{
		UTextBlock* RestartLabel = nullptr;
		if (UButton* Restart = MakeTextButton(TEXT("SettingsRestart"), VornicNewPortalLoc(TEXT("RestartNow"), TEXT("Restart now")), RestartLabel))
		{
			UVornicNewPortalClickProxy::Bind(this, Restart, [this]() { ChangeSetting(TEXT("App.Restart"), FString()); });
			AddTo(Page, Restart, HAlign_Left, VAlign_Top);
		}
	}
	return Page;
}

// ---- AI key page ----

void UVornicNewPortalDesktopSettings::SetOpenAIKey(const FString& Key)
{
	OpenAIKey = Key;
	if (OpenAIKeyInput)
	{
		OpenAIKeyInput->SetText(FText::FromString(Key));
	}
	ApplyOpenAIClearVisibility();
}

void UVornicNewPortalDesktopSettings::ApplyOpenAIClearVisibility()
{
	if (OpenAIClearButton)
	{
		const bool bHasText = OpenAIKeyInput && !OpenAIKeyInput->GetText().IsEmpty();
		OpenAIClearButton->SetVisibility(bHasText ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

void UVornicNewPortalDesktopSettings::HandleOpenAIClear()
{
	if (OpenAIKeyInput)
	{
		OpenAIKeyInput->SetText(FText::GetEmpty());
	}
	if (!OpenAIKey.IsEmpty())
	{
		// The key itself never travels in the event.
		OpenAIKey.Reset();
		ChangeSetting(TEXT("OpenAI.RemoveApiKey"), FString());
	}
	ApplyOpenAIClearVisibility();
}

UVerticalBox* UVornicNewPortalDesktopSettings::BuildOpenAIPage()
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("SettingsOpenAIPage"));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	OpenAIKeyInput = NewField(VornicNewPortalLoc(TEXT("OpenAIKey"), TEXT("API key")), FStyle::Text1(), OpenAIKey, TEXT("SettingsOpenAIKey"));
	UTextBlock* ClearLabel = nullptr;
	OpenAIClearButton = MakeTextButton(TEXT("SettingsOpenAIClear"), TEXT("x"), ClearLabel);
	if (!Page || !Row || !OpenAIKeyInput || !OpenAIClearButton)
	{
		return Page;
	}
	OpenAIKeyInput->SetIsPassword(true);
	SetFieldTooltip(OpenAIClearButton, VornicNewPortalLoc(TEXT("Clear"), TEXT("Clear")));
	UVornicNewPortalClickProxy::Bind(this, OpenAIClearButton, [this]() { HandleOpenAIClear(); });
	AddTo(Row, OpenAIKeyInput, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f), 1.f);
	AddTo(Row, OpenAIClearButton, HAlign_Left, VAlign_Center);
	AddTo(Page, Row);
	ApplyOpenAIClearVisibility();
	return Page;
}

// ---- Enterprise keys and device attributes ----

void UVornicNewPortalDesktopSettings::AddKeyValueRow(UVerticalBox* Box, const FString& Prefix, const FString& Name, const FString& Value)
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	UHorizontalBox* Row = nullptr;
	UWidget* Frame = Box ? NewRowFrame(Row) : nullptr;
	if (!Frame)
	{
		return;
	}
	USizeBox* NameBox = NewWidget<USizeBox>();
	UEditableTextBox* NameField = NewField(FString(), FStyle::Text1(), Name);
	UEditableTextBox* ValueField = NewField(FString(), FStyle::Text3(), Value);
	if (NameBox && NameField && ValueField)
	{
		NameBox->SetWidthOverride(130.f);
		NameBox->SetContent(NameField);
		AddTo(Row, NameBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
		AddTo(Row, ValueField, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f), 1.f);
	}
	TWeakObjectPtr<UWidget> WeakFrame(Frame);
	const FString Action = Prefix + TEXT(".Remove");
	NewRemoveButton(Row, [this, WeakFrame, Action]()
	{
		if (UWidget* Alive = WeakFrame.Get())
		{
			Alive->RemoveFromParent();
		}
		ChangeSetting(Action, FString());
	});
	AddTo(Box, Frame, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
}

void UVornicNewPortalDesktopSettings::AddEnterpriseKeyRow(const FVornicNewPortalKeyValue& Record)
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	UHorizontalBox* Row = nullptr;
	UWidget* Frame = KeysRowsBox ? NewRowFrame(Row) : nullptr;
	USizeBox* NameBox = Frame ? NewWidget<USizeBox>() : nullptr;
	UEditableTextBox* NameField = NameBox ? NewField(VornicNewPortalLoc(TEXT("KeyName"), TEXT("Key name")), FStyle::Text1(), Record.Key) : nullptr;
	UEditableTextBox* SecretField = NameField ? NewField(VornicNewPortalLoc(TEXT("Secret"), TEXT("Secret")), FStyle::Text3(), Record.Value) : nullptr;
	if (!SecretField)
	{
		return;
	}
	SecretField->SetIsPassword(true);
	NameBox->SetWidthOverride(150.f);
	NameBox->SetContent(NameField);
	AddTo(Row, NameBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	AddTo(Row, SecretField, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f), 1.f);
	NameField->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandleEnterpriseKeyCommitted);
	SecretField->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandleEnterpriseKeyCommitted);
	TWeakObjectPtr<UWidget> WeakFrame(Frame);
	NewRemoveButton(Row, [this, WeakFrame]()
	{
		UWidget* Alive = WeakFrame.Get();
		const int32 Index = Alive ? KeyRowFrames.IndexOfByKey(Alive) : INDEX_NONE;
		if (Index == INDEX_NONE)
		{
			return;
		}
		Alive->RemoveFromParent();
		KeyNameInputs.RemoveAt(Index);
		KeySecretInputs.RemoveAt(Index);
		KeyRowFrames.RemoveAt(Index);
		if (KeyRowIds.IsValidIndex(Index))
		{
			KeyRowIds.RemoveAt(Index);
		}
		ApplyEnterpriseKeys();
	});
	AddTo(KeysRowsBox, Frame, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	KeyNameInputs.Add(NameField);
	KeySecretInputs.Add(SecretField);
	KeyRowFrames.Add(Frame);
	KeyRowIds.Add(Record.Id);
}

void UVornicNewPortalDesktopSettings::SetEnterpriseKeys(const TArray<FVornicNewPortalKeyValue>& List)
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	EnterpriseKeys = List;
	if (!KeysRowsBox)
	{
		return;
	}
	// Rows typed but not stored yet survive the refresh until the stored list holds them.
	TArray<FVornicNewPortalKeyValue> Typed;
	for (int32 Index = 0; Index < KeyRowFrames.Num(); ++Index)
	{
		const bool bNew = !KeyRowIds.IsValidIndex(Index) || KeyRowIds[Index] == 0;
		if (!bNew || !KeyNameInputs.IsValidIndex(Index) || !KeySecretInputs.IsValidIndex(Index) || !KeyNameInputs[Index] || !KeySecretInputs[Index])
		{
			continue;
		}
		const FString Name = Trimmed(KeyNameInputs[Index]);
		const FString Secret = Trimmed(KeySecretInputs[Index]);
		const bool bStored = List.ContainsByPredicate([&](const FVornicNewPortalKeyValue& Entry)
		{
			return Entry.Key.Equals(Name, ESearchCase::IgnoreCase) && Entry.Value.Equals(Secret, ESearchCase::IgnoreCase);
		});
		if ((!Name.IsEmpty() || !Secret.IsEmpty()) && !bStored)
		{
			Typed.Add(FVornicNewPortalKeyValue{0, Name, Secret});
		}
	}
	KeysRowsBox->ClearChildren();
	KeyNameInputs.Reset();
	KeySecretInputs.Reset();
	KeyRowFrames.Reset();
	KeyRowIds.Reset();
	for (const FVornicNewPortalKeyValue& Entry : List)
	{
		AddEnterpriseKeyRow(Entry);
	}
	for (const FVornicNewPortalKeyValue& Entry : Typed)
	{
		AddEnterpriseKeyRow(Entry);
	}
}

void UVornicNewPortalDesktopSettings::HandleEnterpriseKeyCommitted(const FText& /*Text*/, ETextCommit::Type CommitType)
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	if (!IsEnterOrFocusLoss(CommitType))
	{
		return;
	}
	for (int32 Index = 0; Index < KeyRowFrames.Num(); ++Index)
	{
		const bool bNew = !KeyRowIds.IsValidIndex(Index) || KeyRowIds[Index] == 0;
		if (!bNew || !KeyNameInputs.IsValidIndex(Index) || !KeySecretInputs.IsValidIndex(Index) || !KeyNameInputs[Index] || !KeySecretInputs[Index])
		{
			continue;
		}
		// A new key with only one of its two fields typed waits for the other.
		if (Trimmed(KeyNameInputs[Index]).IsEmpty() != Trimmed(KeySecretInputs[Index]).IsEmpty())
		{
			return;
		}
	}
	ApplyEnterpriseKeys();
}

void UVornicNewPortalDesktopSettings::ApplyEnterpriseKeys()
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	TArray<FVornicNewPortalKeyValue> Rows;
	for (int32 Index = 0; Index < KeyRowFrames.Num(); ++Index)
	{
		if (!KeyNameInputs.IsValidIndex(Index) || !KeySecretInputs.IsValidIndex(Index) || !KeyNameInputs[Index] || !KeySecretInputs[Index])
		{
			continue;
		}
		const int32 Id = KeyRowIds.IsValidIndex(Index) ? KeyRowIds[Index] : 0;
		FVornicNewPortalKeyValue Row{Id, Trimmed(KeyNameInputs[Index]), Trimmed(KeySecretInputs[Index])};
		if (Id == 0 && Row.Key.IsEmpty() && Row.Value.IsEmpty())
		{
			continue;
		}
		Rows.Add(MoveTemp(Row));
	}
	OnEnterpriseKeysApplied.Broadcast(Rows);
}

void UVornicNewPortalDesktopSettings::AddDeviceAttributeRow(const FVornicNewPortalKeyValue& Record)
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	UHorizontalBox* Row = nullptr;
	UWidget* Frame = AttributesRowsBox ? NewRowFrame(Row) : nullptr;
	USizeBox* NameBox = Frame ? NewWidget<USizeBox>() : nullptr;
	UEditableTextBox* NameField = NameBox ? NewField(VornicNewPortalLoc(TEXT("AttributeName"), TEXT("Attribute name")), FStyle::Text1(), Record.Key) : nullptr;
	UEditableTextBox* ValueField = NameField ? NewField(VornicNewPortalLoc(TEXT("Value"), TEXT("Value")), FStyle::Text3(), Record.Value) : nullptr;
	if (!ValueField)
	{
		return;
	}
	NameBox->SetWidthOverride(150.f);
	NameBox->SetContent(NameField);
	AddTo(Row, NameBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	AddTo(Row, ValueField, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f), 1.f);
	NameField->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandleDeviceAttributeCommitted);
	ValueField->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandleDeviceAttributeCommitted);
	TWeakObjectPtr<UWidget> WeakFrame(Frame);
	NewRemoveButton(Row, [this, WeakFrame]()
	{
		UWidget* Alive = WeakFrame.Get();
		const int32 Index = Alive ? AttrRowFrames.IndexOfByKey(Alive) : INDEX_NONE;
		if (Index == INDEX_NONE)
		{
			return;
		}
		Alive->RemoveFromParent();
		AttrNameInputs.RemoveAt(Index);
		AttrValueInputs.RemoveAt(Index);
		AttrRowFrames.RemoveAt(Index);
		ApplyDeviceAttributes();
	});
	AddTo(AttributesRowsBox, Frame, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	AttrNameInputs.Add(NameField);
	AttrValueInputs.Add(ValueField);
	AttrRowFrames.Add(Frame);
}

void UVornicNewPortalDesktopSettings::SetDeviceAttributes(const TArray<FVornicNewPortalKeyValue>& List)
{
	DeviceAttributes = List;
	if (!AttributesRowsBox)
	{
		return;
	}
	AttributesRowsBox->ClearChildren();
	AttrNameInputs.Reset();
	AttrValueInputs.Reset();
	AttrRowFrames.Reset();
	for (const FVornicNewPortalKeyValue& Entry : List)
	{
		AddDeviceAttributeRow(Entry);
	}
}

void UVornicNewPortalDesktopSettings::HandleDeviceAttributeCommitted(const FText& /*Text*/, ETextCommit::Type CommitType)
{
	if (VornicNewPortalDesktopSettingsImpl::IsEnterOrFocusLoss(CommitType))
	{
		ApplyDeviceAttributes();
	}
}

void UVornicNewPortalDesktopSettings::ApplyDeviceAttributes()
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	TArray<FVornicNewPortalKeyValue> Rows;
	for (int32 Index = 0; Index < AttrRowFrames.Num(); ++Index)
	{
		if (!AttrNameInputs.IsValidIndex(Index) || !AttrValueInputs.IsValidIndex(Index) || !AttrNameInputs[Index] || !AttrValueInputs[Index])
		{
			continue;
		}
		const FString Name = Trimmed(AttrNameInputs[Index]);
		if (!Name.IsEmpty())
		{
			Rows.Add(FVornicNewPortalKeyValue{0, Name, Trimmed(AttrValueInputs[Index])});
		}
	}
	OnDeviceAttributesApplied.Broadcast(Rows);
}

UVerticalBox* UVornicNewPortalDesktopSettings::BuildDeviceAttributesPage()
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("SettingsDeviceAttributesPage"));
	if (!Page)
	{
		return nullptr;
	}
	auto Section = [this, Page](const FString& Title, const TCHAR* BoxName, const FString& AddText, TFunction<void()> OnAdd) -> UVerticalBox*
	{
		AddTo(Page, NewText(Title, 13.f, FStyle::Text1(), TEXT("Bold")), HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
		UVerticalBox* Box = NewWidget<UVerticalBox>(BoxName);
		AddTo(Page, Box);
		UTextBlock* AddLabel = nullptr;
		if (UButton* Add = MakeTextButton(*UniqueName(), AddText, AddLabel))
		{
			UVornicNewPortalClickProxy::Bind(this, Add, MoveTemp(OnAdd));
			AddTo(Page, Add, HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 0.f, 18.f));
		}
		return Box;
	};
	KeysRowsBox = Section(VornicNewPortalLoc(TEXT("EnterpriseKeys"), TEXT("Enterprise keys")), TEXT("SettingsKeysRows"),
		VornicNewPortalLoc(TEXT("AddKey"), TEXT("Add key")), [this]() { AddEnterpriseKeyRow(FVornicNewPortalKeyValue()); });
	AttributesRowsBox = Section(CategoryLabel(EVornicNewPortalSettingsCategory::DeviceAttributes), TEXT("SettingsAttributeRows"),
		VornicNewPortalLoc(TEXT("AddAttribute"), TEXT("Add attribute")), [this]() { AddDeviceAttributeRow(FVornicNewPortalKeyValue()); });
	// Sample rows until the controller pushes the stored lists.
	AddKeyValueRow(KeysRowsBox, TEXT("EnterpriseKey"), TEXT("key"), TEXT("secret"));
	AddKeyValueRow(AttributesRowsBox, TEXT("DeviceAttribute"), TEXT("name"), TEXT("value"));
	AddKeyValueRow(AttributesRowsBox, TEXT("DeviceAttribute"), TEXT("name"), TEXT("value"));
	return Page;
}

// ---- Pairing ----

void UVornicNewPortalDesktopSettings::HandlePin0Changed(const FText& Text) { HandlePinChanged(0, Text.ToString()); }
void UVornicNewPortalDesktopSettings::HandlePin1Changed(const FText& Text) { HandlePinChanged(1, Text.ToString()); }
void UVornicNewPortalDesktopSettings::HandlePin2Changed(const FText& Text) { HandlePinChanged(2, Text.ToString()); }
void UVornicNewPortalDesktopSettings::HandlePin3Changed(const FText& Text) { HandlePinChanged(3, Text.ToString()); }

void UVornicNewPortalDesktopSettings::HandlePinChanged(int32 Index, const FString& Text)
{
	if (bPinGuard || !PinInputs.IsValidIndex(Index) || !PinInputs[Index])
	{
		return;
	}
	// Only the last decimal digit typed stays in the box.
	FString Digit;
	for (int32 Char = Text.Len() - 1; Char >= 0; --Char)
	{
		if (Text[Char] >= TEXT('0') && Text[Char] <= TEXT('9'))
		{
			Digit = FString::Chr(Text[Char]);
			break;
		}
	}
	if (Digit != Text)
	{
		TGuardValue<bool> Guard(bPinGuard, true);
		PinInputs[Index]->SetText(FText::FromString(Digit));
	}
	if (!Digit.IsEmpty() && PinInputs.IsValidIndex(Index + 1) && PinInputs[Index + 1])
	{
		PinInputs[Index + 1]->SetKeyboardFocus();
	}
	if (PairSuccessRow)
	{
		PairSuccessRow->SetVisibility(ESlateVisibility::Collapsed);
	}
	ApplyPinPlaceholders();
	UpdatePairButton();
}

void UVornicNewPortalDesktopSettings::HandlePinStepBack(int32 Index)
{
	if (Index <= 0 || !PinInputs.IsValidIndex(Index - 1) || !PinInputs[Index - 1])
	{
		return;
	}
	{
		TGuardValue<bool> Guard(bPinGuard, true);
		PinInputs[Index - 1]->SetText(FText::GetEmpty());
	}
	PinInputs[Index - 1]->SetKeyboardFocus();
	if (PairSuccessRow)
	{
		PairSuccessRow->SetVisibility(ESlateVisibility::Collapsed);
	}
	ApplyPinPlaceholders();
	UpdatePairButton();
}

void UVornicNewPortalDesktopSettings::ApplyPinPlaceholders()
{
	for (int32 Index = 0; Index < PinPlaceholders.Num(); ++Index)
	{
		UTextBlock* Placeholder = PinPlaceholders[Index];
		if (!Placeholder)
		{
			continue;
		}
		const FString Typed = PinInputs.IsValidIndex(Index) && PinInputs[Index] ? PinInputs[Index]->GetText().ToString() : FString();
		FLinearColor Colour = FVornicNewPortalStyle::Accent();
		if (Typed.IsEmpty())
		{
			Colour.A *= 0.45f;
		}
		Placeholder->SetText(FText::FromString(Typed.IsEmpty() ? FString(TEXT("0")) : Typed));
		Placeholder->SetColorAndOpacity(FSlateColor(Colour));
	}
}

bool UVornicNewPortalDesktopSettings::IsPairReady() const
{
	if (PinInputs.Num() != 4)
	{
		return false;
	}
	for (const UEditableTextBox* Box : PinInputs)
	{
		if (!Box || Box->GetText().IsEmpty())
		{
			return false;
		}
	}
	return true;
}

void UVornicNewPortalDesktopSettings::UpdatePairButton()
{
	if (!PairButton)
	{
		return;
	}
	const bool bReady = IsPairReady();
	StyleButton(PairButton, bReady ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Surface3(), 10.f);
	if (PairButtonLabel)
	{
		PairButtonLabel->SetColorAndOpacity(FSlateColor(bReady ? FVornicNewPortalStyle::OnAccent() : FVornicNewPortalStyle::Text5()));
	}
}

void UVornicNewPortalDesktopSettings::HandlePairClicked()
{
	FString Digits;
	for (const UEditableTextBox* Box : PinInputs)
	{
		const FString Text = Box ? Box->GetText().ToString() : FString();
		if (Text.IsEmpty())
		{
			return;
		}
		Digits += Text;
	}
	if (Digits.IsEmpty())
	{
		return;
	}
	ChangeSetting(TEXT("Pairing.Pair"), Digits);
	if (RenamingIndex != -1)
	{
		RenamingIndex = -1;
		RebuildPairedList();
	}
}

void UVornicNewPortalDesktopSettings::NotifyPairSucceeded()
{
	++PairSucceededCount;
	{
		TGuardValue<bool> Guard(bPinGuard, true);
		for (UEditableTextBox* Box : PinInputs)
		{
			if (Box)
			{
				Box->SetText(FText::GetEmpty());
			}
		}
	}
	if (PairSuccessRow)
	{
		PairSuccessRow->SetVisibility(ESlateVisibility::Visible);
	}
	ApplyPinPlaceholders();
	UpdatePairButton();
}

void UVornicNewPortalDesktopSettings::SetPairedDevices(const TArray<FVornicNewPortalPairedDevice>& List)
{
	PairedDevices = List;
	RenamingIndex = -1;
	if (PairedListBox)
	{
		RebuildPairedList();
	}
}

void UVornicNewPortalDesktopSettings::BeginRename(int32 Index)
{
	if (PairedDevices.IsValidIndex(Index))
	{
		RenamingIndex = Index;
		RebuildPairedList();
	}
}

void UVornicNewPortalDesktopSettings::RemovePairedDevice(int32 Index)
{
	if (!PairedDevices.IsValidIndex(Index))
	{
		return;
	}
	ChangeSetting(TEXT("Pairing.Remove"), PairedDevices[Index].Id);
	PairedDevices.RemoveAt(Index);
	RenamingIndex = -1;
	RebuildPairedList();
}

void UVornicNewPortalDesktopSettings::HandlePairRenameCommitted(const FText& Text, ETextCommit::Type CommitType)
{
	if (!VornicNewPortalDesktopSettingsImpl::IsEnterOrFocusLoss(CommitType) || RenamingIndex == -1)
	{
		return;
	}
	const FString NewName = Text.ToString().TrimStartAndEnd();
	if (PairedDevices.IsValidIndex(RenamingIndex) && !NewName.IsEmpty())
	{
		FVornicNewPortalPairedDevice& Device = PairedDevices[RenamingIndex];
		Device.Name = NewName;
		ChangeSetting(TEXT("Pairing.Rename"), FString::Printf(TEXT("%s|%s"), *Device.Id, *NewName));
	}
	RenamingIndex = -1;
	RebuildPairedList();
}

void UVornicNewPortalDesktopSettings::RebuildPairedList()
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	if (!PairedListBox)
	{
		return;
	}
	PairedListBox->ClearChildren();
	PairRenameInput = nullptr;
	if (PairedDevices.IsEmpty())
	{
		AddTo(PairedListBox, NewText(VornicNewPortalLoc(TEXT("NoPairedDevicesYet"), TEXT("No paired devices yet")), 12.f, FStyle::Text4()));
		return;
	}
	for (int32 Index = 0; Index < PairedDevices.Num(); ++Index)
	{
		const FVornicNewPortalPairedDevice& Device = PairedDevices[Index];
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		if (!Row)
		{
			continue;
		}
		AddTo(Row, NewIcon(Device.bIsHeadset ? FName(TEXT("rectangle-goggles")) : FName(TEXT("smartphone")), 18.f, FStyle::Accent()), HAlign_Left, VAlign_Center,
			FMargin(0.f, 0.f, 12.f, 0.f));
		if (Index == RenamingIndex)
		{
			PairRenameInput = NewField(FString(), FStyle::Text1(), Device.Name);
			if (PairRenameInput)
			{
				PairRenameInput->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandlePairRenameCommitted);
				AddTo(Row, PairRenameInput, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
			}
		}
		else if (UVerticalBox* Text = NewWidget<UVerticalBox>())
		{
			AddTo(Text, NewText(Device.Name, 12.f, FStyle::Text1(), TEXT("Bold")));
			AddTo(Text, NewText(VornicNewPortalLoc(TEXT("SignedInStatus"), TEXT("{0} \u00B7 Signed in")).Replace(TEXT("{0}"), *Device.KindLabel), 10.f,
				FStyle::Text5()));
			AddTo(Row, Text, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		}
		UTextBlock* RenameLabel = nullptr;
		if (UButton* Rename = MakeTextButton(*UniqueName(), VornicNewPortalLoc(TEXT("Rename"), TEXT("Rename")), RenameLabel))
		{
			UVornicNewPortalClickProxy::Bind(this, Rename, [this, Index]() { BeginRename(Index); });
			AddTo(Row, Rename, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
		}
		NewRemoveButton(Row, [this, Index]() { RemovePairedDevice(Index); });
		AddTo(PairedListBox, Row, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	}
}

UVerticalBox* UVornicNewPortalDesktopSettings::BuildPairingPage()
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("SettingsPairingPage"));
	UHorizontalBox* Boxes = NewWidget<UHorizontalBox>(TEXT("SettingsPinRow"));
	if (!Page || !Boxes)
	{
		return Page;
	}
	PinInputs.Reset();
	PinPlaceholders.Reset();
	for (int32 Index = 0; Index < 4; ++Index)
	{
		UOverlay* Cell = NewWidget<UOverlay>();
		UTextBlock* Placeholder = NewText(TEXT("0"), 22.f, FStyle::Accent(), TEXT("Bold"), *FString::Printf(TEXT("SettingsPinPlaceholder%d"), Index));
		UEditableTextBox* Box = NewField(FString(), FLinearColor::Transparent, FString(), *FString::Printf(TEXT("SettingsPin%d"), Index));
		if (!Cell || !Placeholder || !Box)
		{
			continue;
		}
		AddTo(Cell, Placeholder, HAlign_Center, VAlign_Center);
		AddTo(Cell, Box, HAlign_Fill, VAlign_Fill);
		AddTo(Boxes, Cell, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 8.f, 0.f));
		PinInputs.Add(Box);
		PinPlaceholders.Add(Placeholder);
	}
	if (PinInputs.Num() == 4)
	{
		PinInputs[0]->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandlePin0Changed);
		PinInputs[1]->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandlePin1Changed);
		PinInputs[2]->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandlePin2Changed);
		PinInputs[3]->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandlePin3Changed);
	}
	AddTo(Page, Boxes, HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 0.f, 12.f));
	PairButton = MakeTextButton(TEXT("SettingsPairButton"), VornicNewPortalLoc(TEXT("Pair"), TEXT("Pair")), PairButtonLabel);
	if (PairButton)
	{
		PairButton->OnClicked.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandlePairClicked);
		AddTo(Page, PairButton, HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	}
	PairSuccessRow = NewText(VornicNewPortalLoc(TEXT("DevicePaired"), TEXT("Device paired")), 12.f, FStyle::Green(), TEXT("Bold"), TEXT("SettingsPairSuccess"));
	if (PairSuccessRow)
	{
		PairSuccessRow->SetVisibility(ESlateVisibility::Collapsed);
		AddTo(Page, PairSuccessRow, HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 0.f, 12.f));
	}
	PairedListBox = NewWidget<UVerticalBox>(TEXT("SettingsPairedList"));
	AddTo(Page, PairedListBox);
	ApplyPinPlaceholders();
	UpdatePairButton();
	RebuildPairedList();
	return Page;
}

// ---- About and the remaining pages ----

UVerticalBox* UVornicNewPortalDesktopSettings::BuildAboutPage()
{
	UVerticalBox* Page = BuildPlainPage(VornicNewPortalLoc(TEXT("About"), TEXT("About")));
	UTextBlock* Label = nullptr;
	if (UButton* Replay = Page ? MakeTextButton(TEXT("SettingsReplayTour"), VornicNewPortalLoc(TEXT("ReplayTutorial"), TEXT("Replay tutorial")), Label) : nullptr)
	{
		UVornicNewPortalClickProxy::Bind(this, Replay, [this]() { ChangeSetting(TEXT("Help.ReplayTour"), FString()); });
		AddTo(Page, Replay, HAlign_Left, VAlign_Top, FMargin(0.f, 12.f, 0.f, 0.f));
	}
	return Page;
}

UVerticalBox* UVornicNewPortalDesktopSettings::BuildPlainPage(const FString& Text)
{
	UVerticalBox* Page = NewWidget<UVerticalBox>();
	if (Page)
	{
		AddTo(Page, NewText(Text, 12.f, VornicNewPortalDesktopSettingsImpl::FStyle::Text3()));
	}
	return Page;
}

void UVornicNewPortalDesktopSettings::BuildContent()
{
	using namespace VornicNewPortalDesktopSettingsImpl;
	UHorizontalBox* Body = NewWidget<UHorizontalBox>(TEXT("SettingsBody"));
	CategoryButtonsBox = NewWidget<UVerticalBox>(TEXT("SettingsCategories"));
	UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("SettingsColumn"));
	PageTitleText = NewHeading(CategoryLabel(CurrentCategory), 15.f, FStyle::Text1(), TEXT("SettingsPageTitle"));
	PageSwitcher = NewWidget<UWidgetSwitcher>(TEXT("SettingsPages"));
	if (!Body || !CategoryButtonsBox || !Column || !PageTitleText || !PageSwitcher)
	{
		return;
	}
	USizeBox* Sidebar = NewWidget<USizeBox>();
	if (Sidebar)
	{
		Sidebar->SetWidthOverride(180.f);
		Sidebar->SetContent(CategoryButtonsBox);
		AddTo(Body, Sidebar, HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 18.f, 0.f));
	}
	AddTo(Column, PageTitleText, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 12.f));
	AddTo(Column, PageSwitcher, HAlign_Fill, VAlign_Top);
	AddTo(Body, Column, HAlign_Fill, VAlign_Top, FMargin(0.f), 1.f);
	AddTo(ContentBox, Body);

	// One page per category, in category order.
	UWidget* Pages[NumCategories] = {
		BuildGeneralPage(),
		BuildPlainPage(AccountName),
		BuildPlainPage(CategoryLabel(EVornicNewPortalSettingsCategory::Avatar)),
		BuildPlainPage(CategoryLabel(EVornicNewPortalSettingsCategory::UserInterface)),
		BuildOpenAIPage(),
		BuildDeviceAttributesPage(),
		BuildPairingPage(),
		BuildAboutPage(),
	};
	for (UWidget* Page : Pages)
	{
		PageSwitcher->AddChild(Page ? Page : NewWidget<UVerticalBox>());
	}
	// Lists pushed before the window was built.
	if (!EnterpriseKeys.IsEmpty())
	{
		SetEnterpriseKeys(EnterpriseKeys);
	}
	if (!DeviceAttributes.IsEmpty())
	{
		SetDeviceAttributes(DeviceAttributes);
	}
	SelectCategory(CurrentCategory);
}
