// The settings window: a sidebar of categories and one page per category in a switcher. It never
// talks to services: the root pushes data through the setters and the window reports changes as
// named settings (OnSettingChanged), the General page's record and the two name/value lists.
#pragma once

#include "CoreMinimal.h"
// Complete types for the reflected widget fields.
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "Types/SlateEnums.h"
#include "VornicNewPortalDesktopSettings.generated.h"

class UButton;
class UEditableTextBox;
class UHorizontalBox;
class UTextBlock;
class UTexture2D;
class UVerticalBox;
class UWidget;
class UWidgetSwitcher;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicSettingsChanged, const FString&, const FString&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSettingsGeneralApplied, const FVornicNewPortalGeneralSettings&);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSettingsListApplied, const TArray<FVornicNewPortalKeyValue>&);

// The window's categories, in sidebar and page order.
enum class EVornicNewPortalSettingsCategory : uint8
{
	General = 0,
	User = 1,
	Avatar = 2,
	UserInterface = 3,
	OpenAI = 4,
	DeviceAttributes = 5,
	Pairing = 6,
	About = 7,
};

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopSettings : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	static constexpr int32 NumCategories = 8;
	static FString CategoryLabel(EVornicNewPortalSettingsCategory Category);
	// Offered to this user: signed-in categories need a sign-in; pairing never on a phone or in VR.
	bool IsCategoryAvailable(EVornicNewPortalSettingsCategory Category) const;
	// The category Open shows for a request (General for one that is not offered).
	EVornicNewPortalSettingsCategory ResolveCategory(EVornicNewPortalSettingsCategory Category) const;

	void Open(EVornicNewPortalSettingsCategory Category);
	// Category 0 is General, 3 the user interface.
	void Open(int32 InCategory) { Open(static_cast<EVornicNewPortalSettingsCategory>(FMath::Clamp(InCategory, 0, NumCategories - 1))); }
	void SelectCategory(EVornicNewPortalSettingsCategory Category);
	void RebuildCategoryButtons();
	// Collapses the window and raises OnClosed (through the close guard when one is set).
	void RequestClose();
	TFunction<void(TFunction<void()>)> CloseGuard;

	void SetAccount(const FString& Name) { AccountName = Name; }
	void SetAccountEmail(const FString& Text) { AccountEmail = Text; }
	void SetAboutMe(const FString& Text) { AboutMe = Text; }
	void SetUserPhoto(UTexture2D* Texture) { UserPhoto = Texture; }
	void SetAvatars(const TArray<FVornicNewPortalAvatarOption>& List) { Avatars = List; }
	void SetLeftHands(const TArray<FVornicNewPortalAvatarOption>& List) { LeftHands = List; }
	void SetRightHands(const TArray<FVornicNewPortalAvatarOption>& List) { RightHands = List; }
	void SetLanguages(const TArray<FVornicNewPortalLanguageOption>& Options, const FString& Current) { Languages = Options; CurrentLanguage = Current; }
	void SetMicDevices(const TArray<FString>& Names, const FString& Current) { MicDevices = Names; CurrentMic = Current; }
	// Keeps the record (its branding id is the last applied one) and the page state taken from it.
	void SetGeneralSettings(const FVornicNewPortalGeneralSettings& Settings);
	// The General page's record from its state, with the trimmed branding field and no apply request.
	FVornicNewPortalGeneralSettings BuildAppliedSettings() const;
	// The record with the last applied branding id and no apply request, raised on OnGeneralSettingsApplied.
	void RaiseGeneralSettings();
	// The branding Apply button (and Enter in its field): the typed id, with the apply request.
	void HandleBrandingApply();
	void HandleFpsPositionSelected(int32 Index);
	// Kept for the key field only (a password field); never written to a log or an event.
	void SetOpenAIKey(const FString& Key);
	void HandleOpenAIClear();
	void SetPairedDevices(const TArray<FVornicNewPortalPairedDevice>& List);
	void SetSignedIn(bool bInSignedIn);
	// The setting a control changed (raises OnSettingChanged).
	void ChangeSetting(const FString& Name, const FString& Value) { OnSettingChanged.Broadcast(Name, Value); }
	int32 GetCategory() const { return static_cast<int32>(CurrentCategory); }
	bool HasOpenAIKey() const { return !OpenAIKey.IsEmpty(); }

	// Enterprise keys and device attributes: one editable row per entry.
	void SetEnterpriseKeys(const TArray<FVornicNewPortalKeyValue>& List);
	void AddEnterpriseKeyRow(const FVornicNewPortalKeyValue& Row);
	UFUNCTION()
	void HandleEnterpriseKeyCommitted(const FText& Text, ETextCommit::Type CommitType);
	void ApplyEnterpriseKeys();
	void SetDeviceAttributes(const TArray<FVornicNewPortalKeyValue>& List);
	void AddDeviceAttributeRow(const FVornicNewPortalKeyValue& Row);
	UFUNCTION()
	void HandleDeviceAttributeCommitted(const FText& Text, ETextCommit::Type CommitType);
	void ApplyDeviceAttributes();
	// A sample row (no hint, no commit handler, in no row array); its remove raises "<Prefix>.Remove".
	void AddKeyValueRow(UVerticalBox* Box, const FString& Prefix, const FString& Name, const FString& Value);

	// Pairing: four one-digit boxes, the pair button and the paired devices.
	void HandlePinChanged(int32 Index, const FString& Text);
	UFUNCTION()
	void HandlePin0Changed(const FText& Text);
	UFUNCTION()
	void HandlePin1Changed(const FText& Text);
	UFUNCTION()
	void HandlePin2Changed(const FText& Text);
	UFUNCTION()
	void HandlePin3Changed(const FText& Text);
	// Backspace in an empty box: the previous box is emptied.
	void HandlePinStepBack(int32 Index);
	void ApplyPinPlaceholders();
	void UpdatePairButton();
	bool IsPairReady() const;
	UFUNCTION()
	void HandlePairClicked();
	void NotifyPairSucceeded();
	void RebuildPairedList();
	void BeginRename(int32 Index);
	UFUNCTION()
	void HandlePairRenameCommitted(const FText& Text, ETextCommit::Type CommitType);
	void RemovePairedDevice(int32 Index);

	FVornicSettingsChanged OnSettingChanged;
	FVornicSettingsGeneralApplied OnGeneralSettingsApplied;
	FVornicSettingsListApplied OnEnterpriseKeysApplied;
	FVornicSettingsListApplied OnDeviceAttributesApplied;

	bool bCompactLayout = false;
	bool bSignedIn = true;
	EVornicNewPortalSettingsCategory CurrentCategory = EVornicNewPortalSettingsCategory::General;
	FString AccountName;
	FString AccountEmail;
	FString AboutMe;
	UPROPERTY(Transient)
	UTexture2D* UserPhoto = nullptr;
	TArray<FVornicNewPortalAvatarOption> Avatars;
	TArray<FVornicNewPortalAvatarOption> LeftHands;
	TArray<FVornicNewPortalAvatarOption> RightHands;
	TArray<FVornicNewPortalLanguageOption> Languages;
	FString CurrentLanguage;
	TArray<FString> MicDevices;
	FString CurrentMic;
	// The last record the controller pushed; its BrandingId is the last applied one.
	FVornicNewPortalGeneralSettings GeneralSettings;
	int32 FpsCorner = 0;
	TArray<FVornicNewPortalPairedDevice> PairedDevices;
	int32 RenamingIndex = -1;
	TArray<FVornicNewPortalKeyValue> EnterpriseKeys;
	TArray<FVornicNewPortalKeyValue> DeviceAttributes;
	int32 PairSucceededCount = 0;

	UPROPERTY(Transient)
	UVerticalBox* CategoryButtonsBox = nullptr;
	UPROPERTY(Transient)
	UTextBlock* PageTitleText = nullptr;
	UPROPERTY(Transient)
	UWidgetSwitcher* PageSwitcher = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* BrandingInput = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* OpenAIKeyInput = nullptr;
	UPROPERTY(Transient)
	UButton* OpenAIClearButton = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* KeysRowsBox = nullptr;
	UPROPERTY(Transient)
	TArray<UEditableTextBox*> KeyNameInputs;
	UPROPERTY(Transient)
	TArray<UEditableTextBox*> KeySecretInputs;
	UPROPERTY(Transient)
	TArray<UWidget*> KeyRowFrames;
	TArray<int32> KeyRowIds;
	UPROPERTY(Transient)
	UVerticalBox* AttributesRowsBox = nullptr;
	UPROPERTY(Transient)
	TArray<UEditableTextBox*> AttrNameInputs;
	UPROPERTY(Transient)
	TArray<UEditableTextBox*> AttrValueInputs;
	UPROPERTY(Transient)
	TArray<UWidget*> AttrRowFrames;
	UPROPERTY(Transient)
	TArray<UEditableTextBox*> PinInputs;
	UPROPERTY(Transient)
	TArray<UTextBlock*> PinPlaceholders;
	UPROPERTY(Transient)
	UButton* PairButton = nullptr;
	UPROPERTY(Transient)
	UTextBlock* PairButtonLabel = nullptr;
	UPROPERTY(Transient)
	UWidget* PairSuccessRow = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* PairedListBox = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* PairRenameInput = nullptr;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 760.f; }
	void BuildContent() override;

private:
	FString UniqueName();
	UEditableTextBox* NewField(const FString& Hint, const FLinearColor& Color, const FString& Text, const TCHAR* Name = nullptr);
	// The frame of a name/value row: a rounded border around a horizontal box; the box is returned too.
	UWidget* NewRowFrame(UHorizontalBox*& OutRow);
	UButton* NewRemoveButton(UHorizontalBox* Row, TFunction<void()> OnRemove);
	UVerticalBox* BuildGeneralPage();
	UVerticalBox* BuildOpenAIPage();
	UVerticalBox* BuildDeviceAttributesPage();
	UVerticalBox* BuildPairingPage();
	UVerticalBox* BuildAboutPage();
	UVerticalBox* BuildPlainPage(const FString& Text);
	void ApplyOpenAIClearVisibility();

	FString OpenAIKey;
	// Set while the window changes a digit box itself (its changed event then does nothing).
	bool bPinGuard = false;
	int32 ButtonSerial = 0;
};
